// The simulated firmware's sense of time: calendar arithmetic from
// 2000-01-01, the packed event date, and the clock that stamps events (tick 0
// is the scenario's `clock`, each tick adds `tick_seconds`).
#include <algorithm>
#include <cstddef>

#include "sim/runtime.h"
#include "sim/sim_config.h"

namespace zv {
namespace sim {

namespace {

// Days since 2000-01-01 of a civil date, and back.
int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
    // Moves January and February to the end of the previous year, so that the leap day is the last
    // day of a year that starts in March.
    y -= m <= 2;
    // An era is a 400-year block of 146097 days, and subtracting 399 makes the division round down
    // for negative years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the year counted from March 1: for March (m=3) this gives (153*0+2)/5 = 0, so March 1
    // is day 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 moves the count from 0000-03-01 to 1970-01-01, and 10957 (30*365+7) moves it on to
    // 2000-01-01, so 2000-01-01 gives 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468 - 10957;
}

void CivilFromDays(int64_t z, int* y, unsigned* m, unsigned* d) {
    // Undoes the two offsets of DaysFromCivil, so z counts from 0000-03-01.
    z += 719468 + 10957;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Removes the leap days inside the era to find the year of the era, 0..399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month index counted from March: 0 is March and 11 is February.
    const unsigned mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (*m <= 2));
}

}  // namespace

namespace {
// lastYear sets the upper bound on the year. Day 31 passes for every month here; the round trip
// below rejects dates that do not exist.
bool CivilToSeconds(int year, int lastYear, int month, int day, int hour, int minute, int second, uint32_t* out) {
    if (year < 2000 || year > lastYear || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    int y;
    unsigned m, d;
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    CivilFromDays(days, &y, &m, &d);
    // An impossible date such as 2021-02-30 comes back as 2021-03-02 and is refused.
    if (y != year || static_cast<int>(m) != month || static_cast<int>(d) != day) return false;
    *out = static_cast<uint32_t>(days * 86400 + hour * 3600 + minute * 60 + second);
    return true;
}

// Packs two decimal digits into one byte, for example 59 becomes 0x59. v must be below 100.
uint8_t Bcd(unsigned v) { return static_cast<uint8_t>(((v / 10) << 4) | (v % 10)); }
}  // namespace

bool DateToSeconds(int year, int month, int day, int hour, int minute, int second, uint32_t* out) {
    // 2031 is the last year whose offset from 2000 fits the five year bits that PackEventTime
    // keeps.
    return CivilToSeconds(year, 2031, month, day, hour, minute, second, out);
}

bool RtcDateToSeconds(int year, int month, int day, int hour, int minute, int second, uint32_t* out) {
    return CivilToSeconds(year, 2099, month, day, hour, minute, second, out);
}

// t is seconds since 2000-01-01. Registers 0-6 get BCD seconds, minutes, hours, weekday, day,
// month and year, and registers 7-9 stay zero.
void RtcRegisters(uint32_t t, bool twelveHour, uint8_t (&out)[10]) {
    int y;
    unsigned m, d;
    const int64_t days = static_cast<int64_t>(t / 86400);
    CivilFromDays(days, &y, &m, &d);
    const unsigned s = t % 86400, hour = s / 3600;
    for (uint8_t& b : out) b = 0;
    out[0] = Bcd(s % 60);
    out[1] = Bcd((s / 60) % 60);
    if (twelveHour) {
        // Hour 0 reads as 12 and hour 13 as 1 with 0x20 set; 0x40 marks twelve-hour mode.
        const unsigned h12 = hour % 12 == 0 ? 12 : hour % 12;
        out[2] = static_cast<uint8_t>(0x40 | (hour >= 12 ? 0x20 : 0) | Bcd(h12));
    } else {
        out[2] = Bcd(hour);
    }
    out[3] = static_cast<uint8_t>((days + 6) % 7);   // 2000-01-01 was a Saturday; 0 = Sunday
    out[4] = Bcd(d);
    out[5] = Bcd(m);
    out[6] = Bcd(static_cast<unsigned>(y % 100));
}

// Bit 31 is set, month goes in bits 27-30, year minus 2000 in 22-26, day in 17-21, hour in 12-16,
// minute in 6-11 and second in 0-5. For example, 2021-03-02 10:00:00 packs month 3, year 21, day
// 2, hour 10.
uint32_t PackEventTime(uint64_t t) {
    int y;
    unsigned m, d;
    CivilFromDays(static_cast<int64_t>(t / 86400), &y, &m, &d);
    const uint32_t s = static_cast<uint32_t>(t % 86400);
    // Years after 2031 wrap modulo 32.
    const uint32_t year = static_cast<uint32_t>(y - 2000) & 0x1F;
    return 0x80000000u | (static_cast<uint32_t>(m) << 27) | (year << 22) | (d << 17) | ((s / 3600) << 12) |
           (((s / 60) % 60) << 6) | (s % 60);
}

SimRuntime::SimRuntime() { DateToSeconds(2021, 3, 2, 10, 0, 0, &clockBase); }

void AppendEvent(SimState& st, uint8_t category, uint8_t code, const std::string& name, uint8_t channel,
                 uint32_t elapsed, uint32_t errors) {
    SimRuntime& rt = st.runtime;
    SimEvent e;
    e.category = category;
    e.code = code;
    e.channel = channel;
    // The stamp is the base plus elapsed ticks times seconds per tick, computed in 64 bits.
    e.time = PackEventTime(static_cast<uint64_t>(rt.clockBase) + rt.ticks * rt.tickSeconds);
    e.elapsed = elapsed;
    e.errors = errors;
    e.name = name.substr(0, 16);
    st.events.push_back(e);
    ++rt.eventSerial;
    // The ring holds eventCapacity entries; older ones are gone.
    const size_t keep = std::max<size_t>(st.sys.eventCapacity.get(), 16);
    // Trimming waits until the list is more than 256 past keep and then cuts it to the newest keep
    // entries. With capacity 100, the list grows to 357 entries and drops back to 100.
    if (st.events.size() > keep + 256) st.events.erase(st.events.begin(), st.events.end() - static_cast<std::ptrdiff_t>(keep));
}

}  // namespace sim
}  // namespace zv
