// [network], [hostname] and [hostfilter] sections of scenario files.
#include "sim/scenario_net.h"

#include <cstring>

#include "kivlib/fibre_records.h"
#include "kivlib/setup_records.h"
#include "sim/scenario_values.h"

namespace zv {
namespace sim {

using namespace scn;

namespace {

// How a setting's value is read and turned into bytes: an IPv4 address as four bytes, a port as
// two bytes with the low byte first, a number from 0 to 255 as one byte, and a text zero-filled to
// the entry's width.
enum class Kind { kIp, kPort, kByte, kText };

// One [network] key: the setup field it goes to, the byte offset inside that field, how its value
// is read and how many bytes it takes. Several keys can share one field at different offsets, as
// each name and address pair does, with the name at 0 and the address at 20.
struct NetKey {
    const char* key;
    uint32_t field;
    uint32_t within;   // byte offset inside the field
    Kind kind;
    uint32_t width;    // texts: bytes, zero-filled
};

// Settings by name: where each lives in the setup data.
const NetKey kNetKeys[] = {
    {"dhcp", FLD_DHCP, 0, Kind::kByte, 1},
    {"local_ip", FLD_IP_ADDRESS, 0, Kind::kIp, 4},
    {"netmask", FLD_SUBNET_MASK, 0, Kind::kIp, 4},
    {"gateway", FLD_GATEWAY, 0, Kind::kIp, 4},
    {"http_port", FLD_HTTP_PORT, 0, Kind::kPort, 2},
    {"telnet_port", FLD_TELNET_PORT, 0, Kind::kPort, 2},
    {"smtp_port", FLD_SMTP_PORT, 0, Kind::kPort, 2},
    {"smtp_server", FLD_SMTP_SERVER, 0, Kind::kIp, 4},
    {"smtp_account", FLD_SMTP_ACCOUNT, 0, Kind::kText, 50},
    {"smtp_password", FLD_SMTP_PASSWORD, 0, Kind::kText, 20},
    {"sender_name", 66, 0, Kind::kText, 20},
    {"sender_address", 66, 20, Kind::kText, 50},
    {"mailto1_name", 67, 0, Kind::kText, 20},
    {"mailto1_address", 67, 20, Kind::kText, 50},
    {"mailto2_name", 68, 0, Kind::kText, 20},
    {"mailto2_address", 68, 20, Kind::kText, 50},
    {"mailto3_name", 69, 0, Kind::kText, 20},
    {"mailto3_address", 69, 20, Kind::kText, 50},
    {"mailto4_name", 70, 0, Kind::kText, 20},
    {"mailto4_address", 70, 20, Kind::kText, 50},
    {"mail_level1", FLD_MAIL_EVENT_LEVEL, 0, Kind::kByte, 1},
    {"mail_level2", FLD_MAIL_EVENT_LEVELS, 0, Kind::kByte, 1},
    {"mail_level3", FLD_MAIL_EVENT_LEVELS, 1, Kind::kByte, 1},
    {"mail_level4", FLD_MAIL_EVENT_LEVELS, 2, Kind::kByte, 1},
    {"mail_no_event1", FLD_MAIL_NO_EVENT_NOTICE, 0, Kind::kByte, 1},
    {"mail_no_event2", FLD_MAIL_NO_EVENT_NOTICES, 0, Kind::kByte, 1},
    {"mail_no_event3", FLD_MAIL_NO_EVENT_NOTICES, 1, Kind::kByte, 1},
    {"mail_no_event4", FLD_MAIL_NO_EVENT_NOTICES, 2, Kind::kByte, 1},
    {"trap1_ip", 46, 0, Kind::kIp, 4},
    {"trap2_ip", 47, 0, Kind::kIp, 4},
    {"trap3_ip", 48, 0, Kind::kIp, 4},
    {"trap1_port", 49, 0, Kind::kPort, 2},
    {"trap2_port", 50, 0, Kind::kPort, 2},
    {"trap3_port", 51, 0, Kind::kPort, 2},
    {"community", FLD_SNMP_COMMUNITY, 0, Kind::kText, 16},
    {"contact", FLD_SNMP_CONTACT, 0, Kind::kText, 32},
    {"location", FLD_SNMP_LOCATION, 0, Kind::kText, 32},
    {"snmp_name", FLD_SNMP_NAME, 0, Kind::kText, 32},
    {"snmp_level", FLD_SNMP_EVENT_LEVEL, 0, Kind::kByte, 1},
    {"snmp_path", FLD_SNMP_PATH, 0, Kind::kByte, 1},
    {"ntp_server1", FLD_NTP_SERVER1, 0, Kind::kIp, 4},
    {"ntp_server2", FLD_NTP_SERVER2, 0, Kind::kIp, 4},
    {"time_zone", FLD_NTP_TIME_ZONE, 0, Kind::kByte, 1},
    {"daylight_saving", FLD_DAYLIGHT_SAVING, 0, Kind::kByte, 1},
};

// Stores the message and returns false, so a caller can refuse a line with a single return
// statement.
bool Fail(std::string* msg, const std::string& text) {
    *msg = text;
    return false;
}

// Hex digits, optionally separated by ':', '-' or blanks, into n bytes.
bool ParseHexId(const std::string& text, uint8_t* out, size_t n) {
    // Separators are dropped first, so "00:11-22 33…" and "00112233…" read the same.
    std::string digits;
    for (char c : text)
        if (c != ':' && c != '-' && c != ' ') digits += c;
    // Exactly two digits per byte are required, for example 16 for an 8-byte wwn. Any other count,
    // including empty text, is refused before any byte is written.
    if (digits.size() != 2 * n) return false;
    for (size_t i = 0; i < n; ++i) {
        uint64_t v = 0;
        // Each pair is read as a 0x hexadecimal number, so one non-hex character fails the whole
        // id. Bytes already stored in out stay there.
        if (!ParseU64("0x" + digits.substr(2 * i, 2), 255, &v)) return false;
        out[i] = static_cast<uint8_t>(v);
    }
    return true;
}

// Reads a number from 0 to 255 into one byte. The error message names both the key and the refused
// value.
bool Byte(const std::string& value, const std::string& key, uint8_t* out, std::string* msg) {
    uint64_t v = 0;
    if (!ParseU64(value, 255, &v)) return Fail(msg, "'" + key + "' needs a number from 0 to 255, not '" + value + "'");
    *out = static_cast<uint8_t>(v);
    return true;
}

}  // namespace

// A hardware address is the 6-byte case of the same hex reader that reads the 8-byte wwn values.
bool ParseHardwareAddress(const std::string& text, uint8_t (&out)[6]) { return ParseHexId(text, out, 6); }

// Opens a new [hostname] entry. Later HostName calls fill the last entry, so this call must come
// first. The line is kept for the errors that Apply reports.
void NetScenario::BeginHostName(int line) {
    hosts_.emplace_back();
    hosts_.back().line = line;
}

// Opens a new [hostfilter] entry, in the same way as BeginHostName; HostFilter fills the last
// entry opened.
void NetScenario::BeginHostFilter(int line) {
    filters_.emplace_back();
    filters_.back().line = line;
}

// Looks the key up in kNetKeys and turns the value into the bytes stored for it. The setup data is
// not touched here. The write is queued, and Apply makes it once the whole file is read. A refused
// value queues nothing.
bool NetScenario::Network(const std::string& key, const std::string& value, int line, std::string* msg) {
    const NetKey* k = nullptr;
    for (const NetKey& n : kNetKeys)
        if (key == n.key) k = &n;
    if (!k) return Fail(msg, "unknown key '" + key + "' here");
    // The line is kept so that Apply can name it when the write does not fit this controller's
    // setup layout.
    Write w;
    w.line = line;
    w.key = k->key;
    w.field = k->field;
    w.within = k->within;
    switch (k->kind) {
        case Kind::kIp:
            w.bytes.resize(4);
            if (!ParseIpv4(value, w.bytes.data())) return Fail(msg, "bad IPv4 address '" + value + "'");
            break;
        case Kind::kPort: {
            uint64_t v = 0;
            if (!ParseU64(value, 0xFFFF, &v)) return Fail(msg, "'" + key + "' needs a port from 0 to 65535");
            // Low byte first: port 8080 (0x1F90) becomes {0x90, 0x1F}.
            w.bytes = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
            break;
        }
        case Kind::kByte: {
            uint8_t b = 0;
            if (!Byte(value, key, &b, msg)) return false;
            w.bytes = {b};
            break;
        }
        case Kind::kText: {
            std::string t;
            if (!ParseText(value, &t)) return Fail(msg, "unterminated quoted text");
            // The width is a maximum. A text of exactly width bytes is accepted and then has no
            // zero byte after it.
            if (t.size() > k->width)
                return Fail(msg, "'" + key + "' is longer than " + std::to_string(k->width) + " characters");
            // Zero fill: smtp_password = abc gives 'a', 'b', 'c' followed by 17 zero bytes.
            w.bytes.assign(k->width, 0);
            std::memcpy(w.bytes.data(), t.data(), t.size());
            break;
        }
    }
    writes_.push_back(w);
    return true;
}

// Fills the [hostname] entry opened last, so BeginHostName must have been called. A repeated key
// overwrites the earlier value. Whether the wwn is present is checked only in Apply.
bool NetScenario::HostName(const std::string& key, const std::string& value, std::string* msg) {
    Host& h = hosts_.back();
    if (key == "wwn") {
        if (!ParseHexId(value, h.wwn, 8)) return Fail(msg, "wwn needs 16 hex digits");
        h.haveWwn = true;
        return true;
    }
    if (key == "nickname") {
        if (!ParseText(value, &h.nickname)) return Fail(msg, "unterminated quoted text");
        // The limit keeps the nickname that Apply copies into the record within 23 bytes.
        if (h.nickname.size() > 23) return Fail(msg, "'nickname' is longer than 23 characters");
        return true;
    }
    if (key == "flags") return Byte(value, key, &h.flags, msg);
    return Fail(msg, "unknown key '" + key + "' here");
}

// Fills the [hostfilter] entry opened last. Volume and wwn are required, and Apply checks them.
// Type, mode and mask keep their zero defaults. The marker stays -1 unless it is given.
bool NetScenario::HostFilter(const std::string& key, const std::string& value, std::string* msg) {
    Filter& f = filters_.back();
    if (key == "volume") {
        uint64_t v = 0;
        // Indexes from 0 to 255 match the 256 per-volume counters in Apply.
        if (!ParseU64(value, 255, &v)) return Fail(msg, "'volume' needs a volume index from 0 to 255");
        f.volume = static_cast<int>(v);
        return true;
    }
    if (key == "wwn") {
        if (!ParseHexId(value, f.wwn, 8)) return Fail(msg, "wwn needs 16 hex digits");
        f.haveWwn = true;
        return true;
    }
    if (key == "mask") {
        // The mask is optional. Without this key the filter keeps the mask it was created with.
        if (!ParseHexId(value, f.mask, 8)) return Fail(msg, "mask needs 16 hex digits");
        return true;
    }
    if (key == "type") return Byte(value, key, &f.type, msg);
    if (key == "mode") return Byte(value, key, &f.mode, msg);
    if (key == "marker") {
        uint64_t v = 0;
        if (!ParseU64(value, 0xFFFF, &v)) return Fail(msg, "'marker' needs a number from 0 to 65535");
        f.marker = static_cast<int>(v);
        return true;
    }
    return Fail(msg, "unknown key '" + key + "' here");
}

namespace {

// Bytes at `within` inside a field, where the controller's layout has room.
bool PutInField(SimState& st, uint32_t field, uint64_t within, const uint8_t* bytes, size_t n,
                std::string* msg) {
    // Gets the field's offset and length from the controller's setup layout. A negative
    // setupLayout means the state has no layout, and then every write is refused.
    CFieldInfo f;
    if (st.setupLayout < 0 || !gettablefieldinfo(st.setupLayout, field, &f) || !f.Exists())
        return Fail(msg, "setup field " + std::to_string(field) + " is not in this controller's setup layout");
    // Two bounds apply: the bytes must fit inside the field, and the field's place must fit inside
    // the setup data. For example, sender_address writes 50 bytes at offset 20, so its field must
    // be at least 70 bytes long.
    if (within + n > static_cast<uint64_t>(f.length))
        return Fail(msg, "beyond setup field " + std::to_string(field) + " (" + std::to_string(f.length) + " bytes)");
    const uint64_t at = static_cast<uint64_t>(f.offset) + within;
    if (at + n > st.setup.size()) return Fail(msg, "beyond the setup data");
    std::memcpy(st.setup.data() + at, bytes, n);
    return true;
}

}  // namespace

// Works in three passes, in this order: the queued [network] writes, then the host names, then the
// host filters. badLine is set before each item, so a failure names the line it came from. The
// first failure stops the work, and anything already written stays in st.
bool NetScenario::Apply(SimState& st, std::string* msg, int* badLine) const {
    for (const Write& w : writes_) {
        *badLine = w.line;
        if (!PutInField(st, w.field, w.within, w.bytes.data(), w.bytes.size(), msg)) {
            *msg = std::string(w.key) + ": " + *msg;
            return false;
        }
    }
    // Host names sit one after another in a single field, in file order. The i-th [hostname] goes
    // at i * kFibreHostNameBytes. Once the list runs past the field's length, PutInField refuses
    // it.
    for (size_t i = 0; i < hosts_.size(); ++i) {
        const Host& h = hosts_[i];
        *badLine = h.line;
        if (!h.haveWwn) return Fail(msg, "a host name needs its wwn");
        _FIBRE_HOST_WWNAME e;
        // Zeroing the record first leaves the rest of the nickname zero, because only the
        // nickname's own size is copied.
        std::memset(&e, 0, sizeof e);
        std::memcpy(e.worldWideName, h.wwn, 8);
        e.flags = h.flags;
        std::memcpy(e.nickname, h.nickname.data(), h.nickname.size());
        uint8_t record[kFibreHostNameBytes];
        EncodeHostName(e, record);
        if (!PutInField(st, FLD_FIBRE_HOST_NAMES, i * kFibreHostNameBytes, record, sizeof record, msg)) return false;
    }
    // Counts the filters already placed for each volume index. The count gives the next filter its
    // slot.
    std::vector<int> perVolume(256, 0);
    for (const Filter& f : filters_) {
        *badLine = f.line;
        if (f.volume < 0) return Fail(msg, "a host filter needs its volume");
        if (!f.haveWwn) return Fail(msg, "a host filter needs its wwn");
        // The volume must already be defined in the state. A filter for any other index is
        // refused.
        auto v = st.volumes.find(static_cast<uint8_t>(f.volume));
        if (v == st.volumes.end()) return Fail(msg, "host filter of volume " + std::to_string(f.volume) + ", which is not defined");
        int& position = perVolume[static_cast<size_t>(f.volume)];
        if (position >= static_cast<int>(kFibreFiltersPerVolume)) return Fail(msg, "a volume holds at most 8 host filters");
        _FIBRE_VOL_HOST_FILTER e;
        std::memset(&e, 0, sizeof e);
        std::memcpy(e.worldWideName, f.wwn, 8);
        std::memcpy(e.mask, f.mask, 8);
        e.type = f.type;
        e.mode = f.mode;
        // The first filter of a volume carries its marker, as the tool
        // writes it (a volume on both channels counts as port 0).
        const SimVolume& vol = v->second;
        // A volume on channel 2 uses port 0. Any other channel is used as the port number.
        const uint8_t port = vol.channel == 2 ? 0 : vol.channel;
        // An explicit marker is used on any filter. Without one, the first filter of a volume gets
        // FibreFilterMarker of its port and id*8+lun, and later filters get 0. For example, id 1
        // and lun 3 give 11.
        const uint16_t marker = f.marker >= 0 ? static_cast<uint16_t>(f.marker)
                                : position == 0 ? FibreFilterMarker(port, static_cast<uint8_t>(vol.id * 8 + vol.lun))
                                                : 0;
        uint8_t record[kFibreFilterBytes];
        EncodeFilter(e, marker, record);
        // Slots are laid out by volume, then by position. Volume 2, position 1 goes at
        // (2*kFibreFiltersPerVolume + 1)*kFibreFilterBytes.
        const uint64_t within = (static_cast<uint64_t>(f.volume) * kFibreFiltersPerVolume + position) * kFibreFilterBytes;
        if (!PutInField(st, FLD_FIBRE_HOST_FILTERS, within, record, sizeof record, msg)) return false;
        // The position moves on only after the record has been written.
        ++position;
    }
    return true;
}

}  // namespace sim
}  // namespace zv
