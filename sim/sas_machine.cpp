/*
 * Models the SAS side of the controller, answering device, event, SCSI pass-through, ATA
 * pass-through and flash requests from one SimSasTopology, which every handler here reads and
 * changes: disks, enclosures, expanders, port multipliers, the event ring and its write position,
 * the fault list and counters. SasMachineRequest switches on the command code to Device, Events,
 * ScsiPass or AtaPass, each of which returns a finished reply frame, and sets *handled to false
 * for any code it does not take. SasMachineFault separately matches a request against the
 * topology's fault list and says whether to drop it or answer with a given status. Enclosure pages
 * and the control-page parser all walk the element list from Types, so they agree on element order
 * and offsets.
 */
#include "sim/sas_machine.h"

#include <algorithm>
#include <cstring>

#include "proto/sas_protocol.h"
#include "sim/firmware.h"
#include "sim/state.h"
#include "util/le.h"

namespace zv {
namespace sim {

namespace {

// Both wrappers return finished frames, so every handler below returns bytes ready to send rather
// than a SimReply.
std::vector<uint8_t> Status(char c) { return SimReply::Status(c).Frame(); }
std::vector<uint8_t> Data(std::vector<uint8_t> d) { return SimReply::Data(std::move(d)).Frame(); }

// Copies the in-memory bytes of a record, so the struct layout, padding included, is the wire
// layout; the callers here memset each record first so padding goes out as zeros.
template <class T>
std::vector<uint8_t> Bytes(const T& rec) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&rec);
    return std::vector<uint8_t>(p, p + sizeof rec);
}

// Space-fills all n bytes, then copies at most n characters with no terminator: "ABC" in 8 bytes
// gives "ABC" and five spaces; a longer string is cut.
void PutPadded(uint8_t* dst, size_t n, const std::string& s) {
    std::memset(dst, ' ', n);
    std::memcpy(dst, s.data(), std::min(n, s.size()));
}
// Writes the low 16 bits of v most significant first; higher bits are dropped, so 0x14000 is
// written as 40 00.
void PutBe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
uint32_t Be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
// ATA identify strings: two characters per word, the first in the high byte.
void PutAtaString(uint8_t* page, int word, int words, const std::string& s) {
    // Pads or cuts the text to exactly words*2 characters, then swaps each pair: "AB" at word 10
    // puts 'B' in byte 20 and 'A' in byte 21.
    std::string t = s;
    t.resize(static_cast<size_t>(words) * 2, ' ');
    for (int i = 0; i < words; ++i) {
        page[2 * (word + i)] = static_cast<uint8_t>(t[2 * i + 1]);
        page[2 * (word + i) + 1] = static_cast<uint8_t>(t[2 * i]);
    }
}

// Returns a pointer into the map, or nullptr for a target that is not a disk, so no map entry is
// ever created.
const SimSasDisk* FindDisk(const SimSasTopology& t, uint8_t target) {
    auto it = t.disks.find(target);
    return it == t.disks.end() ? nullptr : &it->second;
}

// The enclosure's element types in page order.
struct TypeGroup {
    uint8_t type;
    uint32_t count;
};
// Order is fixed: one enclosure element, the array slots (present even when slots is 0), then
// supplies, fans, temperatures and voltages only when the enclosure has any. Changing this order
// moves every element offset in the status, descriptor and control pages together.
std::vector<TypeGroup> Types(const SimSasEnclosure& e) {
    std::vector<TypeGroup> g = {{kSesTypeEnclosure, 1}, {kSesTypeArraySlot, e.slots}};
    if (!e.supplies.empty()) g.push_back({kSesTypePowerSupply, static_cast<uint32_t>(e.supplies.size())});
    if (!e.fans.empty()) g.push_back({kSesTypeCooling, static_cast<uint32_t>(e.fans.size())});
    if (!e.temperatures.empty()) g.push_back({kSesTypeTemperature, static_cast<uint32_t>(e.temperatures.size())});
    if (!e.voltages.empty()) g.push_back({kSesTypeVoltage, static_cast<uint32_t>(e.voltages.size())});
    return g;
}

// i must be below the count Types gave for the type, since the other lists are indexed unchecked.
// Slots without a name get a one-based default, so slot index 0 becomes "SLOT 01".
std::string ElementName(const SimSasEnclosure& e, uint8_t type, uint32_t i) {
    switch (type) {
        case kSesTypeEnclosure: return e.product;
        case kSesTypeArraySlot: {
            if (i < e.slotNames.size() && !e.slotNames[i].empty()) return e.slotNames[i];
            char b[16];
            std::snprintf(b, sizeof b, "SLOT %02u", i + 1);
            return b;
        }
        case kSesTypePowerSupply: return e.supplies[i].name;
        case kSesTypeCooling: return e.fans[i].name;
        case kSesTypeTemperature: return e.temperatures[i].name;
        case kSesTypeVoltage: return e.voltages[i].name;
        default: return "";
    }
}

// Fills one 4-byte status element, starting from 0x01 in byte 0 marked OK. Worked cases: a fan
// value of 3000 gives speed 300 = 0x12C, so byte 1 is 0x01 and byte 2 is 0x2C, and speeds above
// 2047 lose their high bits; a temperature of 35 gives byte 2 = 55, clamped to 1..255, and 0 when
// there is no reading; a voltage of 1200 gives 120 = 0x0078 in bytes 2 and 3.
void StatusElement(const SimSasEnclosure& e, uint8_t type, uint32_t i, uint8_t* el) {
    el[0] = 0x01;   // OK
    switch (type) {
        case kSesTypeEnclosure:
            if (e.ident) el[1] = 0x80;
            break;
        case kSesTypeArraySlot:
            if (i < e.slotIdent.size() && e.slotIdent[i]) el[2] = 0x02;
            break;
        case kSesTypePowerSupply:
            // A supply whose value is 0 is reported failed; any other value leaves it OK.
            if (!e.supplies[i].value) {
                el[0] = 0x02;   // critical
                el[3] = 0x40;   // failure
            }
            break;
        case kSesTypeCooling: {
            const uint32_t speed = static_cast<uint32_t>(std::max(0, e.fans[i].value)) / 10;
            el[1] = static_cast<uint8_t>((speed >> 8) & 0x07);
            el[2] = static_cast<uint8_t>(speed);
            el[3] = 0x03;
            break;
        }
        case kSesTypeTemperature: {
            const SimSesSensor& s = e.temperatures[i];
            el[2] = s.reading ? static_cast<uint8_t>(std::min(255, std::max(1, s.value + 20))) : 0;
            el[3] = s.flags;
            break;
        }
        case kSesTypeVoltage: PutBe16(el + 2, static_cast<uint32_t>(std::max(0, e.voltages[i].value)) / 10); break;
        default: break;
    }
}

}  // namespace

// Packs the date as year-2000 in bits 26-31, day in 21-25, hour in 16-20, month in 12-15, minute
// in 6-11 and second in 0-5. Each field is masked, so an out-of-range field wraps within its own
// bits (year 2032 becomes 0) instead of spilling into its neighbour.
uint32_t SasPackedTime(int year, int month, int day, int hour, int minute, int second) {
    return (static_cast<uint32_t>((year - 2000) & 0x1F) << 26) | (static_cast<uint32_t>(day & 0x1F) << 21) |
           (static_cast<uint32_t>(hour & 0x1F) << 16) | (static_cast<uint32_t>(month & 0x0F) << 12) |
           (static_cast<uint32_t>(minute & 0x3F) << 6) | static_cast<uint32_t>(second & 0x3F);
}

void SimSasTopology::AddEvent(const SimSasEvent& e) {
    // Writes at writePos modulo the ring size, so once the ring is full the oldest 32-byte entry
    // is overwritten; the ring must hold kSasEventRingSize*32 bytes.
    uint8_t* p = ring.data() + (writePos % kSasEventRingSize) * 32;
    std::memset(p, 0, 32);
    // An event with time 0 takes the topology clock and post-increments it, so undated events get
    // stamps that rise by one each.
    wr32(p, e.time ? e.time : clock++);
    wr16(p + 4, e.target);
    p[7] = e.kind;
    wr16(p + 8, e.type);
    wr16(p + 12, e.location);
    wr16(p + 14, e.hasError ? 1 : 0);
    wr64(p + 16, e.error);
    writePos = (writePos + 1) % kSasEventRingSize;
}

// The record is zeroed first, so an unknown target, or a disk lun past its list, comes back with
// only target and lun set. For a disk, lun 0 is the disk itself and lun k describes luns[k-1], so
// lun == luns.size() is still valid. Enclosures answer only at lun 0.
_HD_Info SasDeviceRecord(const SimSasTopology& t, uint8_t target, uint8_t lun) {
    _HD_Info r;
    std::memset(&r, 0, sizeof r);
    r.target = target;
    r.lun = lun;
    if (const SimSasDisk* d = FindDisk(t, target)) {
        if (lun > d->luns.size()) return r;
        r.attachment = d->attachment;
        if (d->attachment == kSasAttachPm) {
            r.parent = d->parent;
            r.pmPort = d->port;
        } else if (d->attachment == kSasAttachEnclosure) {
            r.encTarget = d->parent;
            r.slot = d->slot;
        }
        r.inMap = d->inMap ? 1 : 0;
        // The SAS address is the disk's address plus the lun, stored most significant byte first,
        // so lun 2 of an address ending 0x10 ends 0x12.
        for (int i = 0; i < 8; ++i) r.sasAddress[i] = static_cast<uint8_t>((d->sasAddress + lun) >> (56 - 8 * i));
        r.interfaceType = d->sata ? kSasIfSata : kSasIfSas;
        r.deviceType = lun ? kSasDevLun : d->deviceType;
        r.capabilities = d->capabilities;
        PutText(r.model, sizeof r.model, d->model);
        PutText(r.serial, sizeof r.serial, lun ? d->serial + "-L" + std::to_string(lun) : d->serial);
        PutText(r.firmware, sizeof r.firmware, d->firmware);
        r.capacity = lun ? d->luns[lun - 1] : d->blocks;
        r.rotationRate = d->rotation;
        return r;
    }
    auto enc = t.enclosures.find(target);
    if (enc != t.enclosures.end() && lun == 0) {
        // The enclosure's SES device names the expander it sits behind.
        r.parent = enc->second.expander;
        r.interfaceType = kSasIfSes;
        r.deviceType = kSasDevEnclosure;
        PutText(r.model, sizeof r.model, enc->second.product);
        PutText(r.firmware, sizeof r.firmware, enc->second.revision);
    }
    return r;
}

// Every page starts with an 8-byte header: page code in byte 0, the length of what follows byte 3
// in bytes 2-3, and for pages that call generation() the enclosure generation in bytes 4-7 most
// significant first. finish writes the length last so it covers everything appended. An unknown
// page code returns an empty vector.
std::vector<uint8_t> SesPage(const SimSasEnclosure& e, uint8_t page) {
    std::vector<uint8_t> p(8, 0);
    p[0] = page;
    const std::vector<TypeGroup> types = Types(e);
    auto finish = [&p]() {
        PutBe16(p.data() + 2, static_cast<uint32_t>(p.size() - 4));
        return p;
    };
    auto generation = [&p, &e]() {
        for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<uint8_t>(e.generation >> (24 - 8 * i));
    };
    switch (page) {
        case kSesPageSupported: {
            // The supported-pages list has only the 4-byte header, and names the microcode page
            // only when the enclosure accepts downloads.
            p.resize(4);
            for (uint8_t c : {kSesPageSupported, kSesPageConfiguration, kSesPageStatus, kSesPageElementDescriptor})
                p.push_back(c);
            if (e.downloadMicrocode) p.push_back(kSesPageMicrocode);
            return finish();
        }
        case kSesPageConfiguration: {
            generation();
            // One 40-byte enclosure descriptor carrying vendor, product and revision at offsets
            // 12, 20 and 36, followed by a 4-byte header per type group (type, count, 0, text
            // length) and then all group texts in the same order; only the slot group has text.
            // Counts above 255 are cut to 8 bits.
            std::vector<uint8_t> d(40, 0);
            d[0] = 0x11;
            d[2] = static_cast<uint8_t>(types.size());
            d[3] = 36;
            for (int i = 0; i < 8; ++i) d[4 + i] = static_cast<uint8_t>(0x50 + i);
            PutPadded(d.data() + 12, 8, e.vendor);
            PutPadded(d.data() + 20, 16, e.product);
            PutPadded(d.data() + 36, 4, e.revision);
            p.insert(p.end(), d.begin(), d.end());
            std::string texts;
            for (const TypeGroup& g : types) {
                std::string text = g.type == kSesTypeArraySlot ? "Slots" : "";
                p.push_back(g.type);
                p.push_back(static_cast<uint8_t>(g.count));
                p.push_back(0);
                p.push_back(static_cast<uint8_t>(text.size()));
                texts += text;
            }
            p.insert(p.end(), texts.begin(), texts.end());
            return finish();
        }
        case kSesPageStatus: {
            generation();
            // Each group gets an all-zero overall element and then one element per item;
            // ApplyControl reads the control page at these same offsets.
            for (const TypeGroup& g : types) {
                p.insert(p.end(), 4, 0);   // overall element
                for (uint32_t i = 0; i < g.count; ++i) {
                    uint8_t el[4] = {};
                    StatusElement(e, g.type, i, el);
                    p.insert(p.end(), el, el + 4);
                }
            }
            return finish();
        }
        case kSesPageElementDescriptor: {
            generation();
            for (const TypeGroup& g : types) {
                p.insert(p.end(), 4, 0);   // overall descriptor, no text
                // Each descriptor is a 4-byte header with the name length in bytes 2-3, followed
                // by the unpadded name, so entries differ in length.
                for (uint32_t i = 0; i < g.count; ++i) {
                    const std::string name = ElementName(e, g.type, i);
                    uint8_t h[4] = {0, 0, 0, 0};
                    PutBe16(h + 2, static_cast<uint32_t>(name.size()));
                    p.insert(p.end(), h, h + 4);
                    p.insert(p.end(), name.begin(), name.end());
                }
            }
            return finish();
        }
        case kSesPageMicrocode: {
            generation();
            // The microcode status and additional status sit in bytes 10 and 11; bytes 12-13 end
            // up zero and bytes 14-15 hold 0x4000.
            p.resize(24, 0);
            p[10] = e.microcodeStatus;
            p[11] = e.microcodeAdditional;
            wr32(p.data() + 12, 0);
            PutBe16(p.data() + 14, 0x4000);   // largest image it takes, in a form nobody reads
            return finish();
        }
        default:
            return {};
    }
}

namespace {

// The enclosure control page: select bits pick the elements to change.
bool ApplyControl(SimSasEnclosure& e, const uint8_t* page, size_t len) {
    // A page shorter than the 8-byte header is refused and not recorded; any longer one is
    // recorded in controlPages before it is parsed.
    if (len < 8) return false;
    e.controlPages.emplace_back(page, page + len);
    size_t at = 8;
    // Walks the same offsets as the status page, skipping each group's 4-byte overall element. A
    // page that ends early stops the walk but still counts as accepted, and only elements with bit
    // 0x80 of byte 0 set are changed.
    for (const TypeGroup& g : Types(e)) {
        at += 4;
        for (uint32_t i = 0; i < g.count; ++i, at += 4) {
            if (at + 4 > len) return true;
            const uint8_t* el = page + at;
            if (!(el[0] & 0x80)) continue;
            if (g.type == kSesTypeEnclosure) e.ident = (el[1] & 0x80) != 0;
            if (g.type == kSesTypeArraySlot) {
                // slotIdent may be shorter than the slot count, so it is grown before slot i is
                // written.
                if (e.slotIdent.size() < e.slots) e.slotIdent.resize(e.slots, false);
                e.slotIdent[i] = (el[2] & 0x02) != 0;
            }
        }
    }
    return true;
}

bool ApplyMicrocode(SimSasEnclosure& e, const uint8_t* page, size_t len) {
    // Reads a 24-byte header (buffer id in byte 11, then piece offset, image length and piece
    // length, each 32-bit most significant first) followed by the piece itself.
    if (len < 24) return false;
    const uint8_t bufferId = page[11];
    const uint32_t offset = Be32(page + 12), image = Be32(page + 16), n = Be32(page + 20);
    // The checks are ordered so that no unsigned subtraction can wrap: image - offset is only
    // reached once offset <= image. With offset 0x3000 and image 0x4000, a 0x1000-byte piece fits
    // and a 0x1001-byte one sets status 0x80 and is refused. Success leaves microcodeStatus
    // unchanged.
    if (n > len - 24 || offset > image || n > image - offset || image > kSesMicrocodeMaxBytes) {
        e.microcodeStatus = 0x80;   // completed with errors
        return false;
    }
    std::vector<uint8_t>& store = e.firmware[bufferId];
    // Each buffer id has its own store, grown to the image size, so pieces can arrive in any
    // order; offsets are kept in arrival order.
    if (store.size() < image) store.resize(image, 0);
    std::memcpy(store.data() + offset, page + 24, n);
    e.pieceOffsets.push_back(offset);
    return true;
}

std::vector<uint8_t> Inquiry(uint8_t type, const std::string& vendor, const std::string& product,
                             const std::string& revision) {
    // A 36-byte standard inquiry: byte 4 holds 31, the count of bytes after it, and text fields
    // are space padded.
    std::vector<uint8_t> q(36, 0);
    q[0] = type;
    q[2] = 6;
    q[4] = 31;
    PutPadded(q.data() + 8, 8, vendor);
    PutPadded(q.data() + 16, 16, product);
    PutPadded(q.data() + 32, 4, revision);
    return q;
}

// Truncates to the smaller of the caller's allocation length and the message limit, so an
// allocation of 0 yields empty data.
std::vector<uint8_t> Cut(std::vector<uint8_t> d, uint32_t alloc) {
    const uint32_t most = 4126;   // what one reply message carries
    if (d.size() > alloc) d.resize(alloc);
    if (d.size() > most) d.resize(most);
    return d;
}

// The header carries direction in byte 0, target in 1 and lun in 2, with the CDB at kSasPassCdbAt
// and outgoing data after the header. Unknown target gives "F", an unknown opcode "H", and a wrong
// direction or bad field "G".
std::vector<uint8_t> ScsiPass(SimSasTopology& t, const uint8_t* data, size_t len) {
    if (len < kSasPassHeaderLen) return Status('G');
    const uint8_t dir = data[0], target = data[1], lun = data[2];
    const uint8_t* cdb = data + kSasPassCdbAt;
    const uint8_t* out = data + kSasPassHeaderLen;
    const size_t outLen = len - kSasPassHeaderLen;
    // count() is checked before operator[] so that unknown targets are never inserted into the
    // maps.
    SimSasDisk* disk = t.disks.count(target) ? &t.disks[target] : nullptr;
    SimSasEnclosure* enc = t.enclosures.count(target) ? &t.enclosures[target] : nullptr;
    if (!disk && !enc) return Status('F');
    switch (cdb[0]) {
        case kScsiOpInquiry: {
            if (dir != kSasDirIn) return Status('G');
            const uint32_t alloc = (static_cast<uint32_t>(cdb[3]) << 8) | cdb[4];
            if (enc) return Data(Cut(Inquiry(0x0D, enc->vendor, enc->product, enc->revision), alloc));
            // A disk answers lun 0 with its own device type and any other lun as type 0, with
            // vendor "ATA" for SATA disks.
            return Data(Cut(Inquiry(lun ? 0 : disk->deviceType, disk->sata ? "ATA" : "SEAGATE", disk->model,
                                    disk->firmware),
                            alloc));
        }
        case kScsiOpReportLuns: {
            if (dir != kSasDirIn) return Status('G');
            // The allocation length comes from CDB bytes 6-9. A disk with two extra luns lists 3
            // entries, so the list length is 24 and the reply is 32 bytes; an enclosure lists only
            // lun 0.
            const uint32_t alloc = Be32(cdb + 6);
            const size_t luns = 1 + (disk ? disk->luns.size() : 0);
            std::vector<uint8_t> r(8 + 8 * luns, 0);
            r[3] = static_cast<uint8_t>(8 * luns);
            r[2] = static_cast<uint8_t>((8 * luns) >> 8);
            for (size_t i = 0; i < luns; ++i) r[8 + 8 * i + 1] = static_cast<uint8_t>(i);
            return Data(Cut(r, alloc));
        }
        case kScsiOpReceiveDiag: {
            // Requires an enclosure and bit 0 of CDB byte 1. While the enclosure is busy, only
            // configuration-page reads get the 4-byte busy page; other pages are still served.
            if (!enc || dir != kSasDirIn || !(cdb[1] & 0x01)) return Status('G');
            const uint32_t alloc = (static_cast<uint32_t>(cdb[3]) << 8) | cdb[4];
            std::vector<uint8_t> page;
            if (enc->busy && cdb[2] == kSesPageConfiguration) {
                page = {kSesPageBusy, 0x01, 0, 0};
            } else {
                page = SesPage(*enc, cdb[2]);
            }
            if (page.empty()) return Status('G');
            return Data(Cut(page, alloc));
        }
        case kScsiOpSendDiag: {
            // Requires bit 0x10 of CDB byte 1. The page length is the smaller of the bytes sent
            // and the CDB's parameter length, and the page's own code must match CDB byte 2; a
            // status-page code carries control settings.
            if (!enc || dir != kSasDirOut || !(cdb[1] & 0x10)) return Status('G');
            const size_t n = std::min<size_t>(outLen, (static_cast<uint32_t>(cdb[3]) << 8) | cdb[4]);
            if (n < 8 || out[0] != cdb[2]) return Status('G');
            if (cdb[2] == kSesPageStatus) return ApplyControl(*enc, out, n) ? Status('A') : Status('G');
            if (cdb[2] == kSesPageMicrocode) return ApplyMicrocode(*enc, out, n) ? Status('A') : Status('G');
            return Status('G');
        }
        default:
            return Status('H');
    }
}

std::vector<uint8_t> IdentifyPage(const SimSasDisk& d) {
    // A 256-word identify page: serial in words 10-19, firmware in 23-26, model in 27-46, word 83
    // bit 0 set when microcode download is supported, capacity as 64 bits at word 100 and rotation
    // at word 217.
    std::vector<uint8_t> p(512, 0);
    PutAtaString(p.data(), 10, 10, d.serial);
    PutAtaString(p.data(), 23, 4, d.firmware);
    PutAtaString(p.data(), 27, 20, d.model);
    wr16(p.data() + 2 * 82, 0x0001);
    wr16(p.data() + 2 * 83, static_cast<uint16_t>(0x4000 | (d.downloadMicrocode ? 1 : 0)));
    wr64(p.data() + 2 * 100, d.blocks);
    wr16(p.data() + 2 * 217, d.rotation);
    return p;
}

std::vector<uint8_t> SmartPage(const SimSasDisk& d, bool thresholds) {
    // At most 30 attributes of 12 bytes each from byte 2; further attributes are dropped. The
    // threshold page carries only each id and threshold, and byte 363 is written only on the
    // values page.
    std::vector<uint8_t> p(512, 0);
    wr16(p.data(), 0x0010);
    for (size_t i = 0; i < d.attrs.size() && i < 30; ++i) {
        uint8_t* e = p.data() + 2 + 12 * i;
        const SimSasDisk::Attr& a = d.attrs[i];
        e[0] = a.id;
        if (thresholds) {
            e[1] = a.threshold;
        } else {
            wr16(e + 1, 0x000F);
            e[3] = a.value;
            e[4] = a.worst;
            for (int k = 0; k < 6; ++k) e[5 + k] = static_cast<uint8_t>(a.raw >> (8 * k));
        }
    }
    if (!thresholds) p[363] = d.selfTestRunning ? 0xF1 : 0x00;
    return p;
}

std::vector<uint8_t> AtaPass(SimSasTopology& t, const uint8_t* data, size_t len) {
    if (len < kSasPassHeaderLen) return Status('G');
    const uint8_t target = data[1];
    const uint8_t* r = data + kSasPassCdbAt;   // features, count, lba low, mid, high, device, command
    const uint8_t* out = data + kSasPassHeaderLen;
    const size_t outLen = len - kSasPassHeaderLen;
    auto it = t.disks.find(target);
    if (it == t.disks.end()) return Status('F');
    SimSasDisk& d = it->second;
    // Unknown targets get "F" before the SATA check, so a SAS disk gets "G" and a missing one "F".
    if (!d.sata) return Status('G');   // an ATA command to a SAS disk
    switch (r[6]) {
        case kAtaCmdIdentify: return Data(IdentifyPage(d));
        case kAtaCmdCheckPower: return Status('A');
        case kAtaCmdSmart:
            // The SMART subcommand is in the features register and runs only when lba mid and high
            // match the expected constants.
            if (r[3] != kAtaSmartLbaMid || r[4] != kAtaSmartLbaHigh) return Status('G');
            switch (r[0]) {
                case 0xD0: return Data(SmartPage(d, false));
                case 0xD1: return Data(SmartPage(d, true));
                // A value of 127 in lba low ends a running self-test; any other value starts one.
                case 0xD4: d.selfTestRunning = r[2] != 127; return Status('A');
                case 0xD5: return Data(std::vector<uint8_t>(512, 0));
                case 0xD8: d.smart = true; return Status('A');
                case 0xD9: d.smart = false; return Status('A');
                case 0xDA: return Status('A');
                default: return Status('G');
            }
        case kAtaCmdDownloadMicrocode: {
            // The block count comes from count and lba low and the offset from lba mid and high.
            // Only one 512-byte block per request is taken, stored under its offset, and a
            // repeated offset replaces the earlier block.
            if (!d.downloadMicrocode || r[0] != 3 || data[0] != kSasDirOut) return Status('G');
            const uint32_t blocks = r[1] | (static_cast<uint32_t>(r[2]) << 8);
            const uint32_t offset = r[3] | (static_cast<uint32_t>(r[4]) << 8);
            if (blocks != 1 || outLen < 512) return Status('G');
            d.firmwareBlocks[offset] = std::vector<uint8_t>(out, out + 512);
            return Status('A');
        }
        default:
            return Status('H');
    }
}

std::vector<uint8_t> Device(SimSasTopology& t, const uint8_t* data, size_t len) {
    if (len < 3) return Status('G');
    // The first three data bytes are function, target and lun; the hard-disk info function ignores
    // the lun and always asks for lun 0.
    const uint8_t fn = data[0], target = data[1], lun = data[2];
    switch (fn) {
        case kSasDevFnHdInfo:
        case kSasDevFnLunInfo:
            return Data(Bytes(SasDeviceRecord(t, target, fn == kSasDevFnHdInfo ? 0 : lun)));
        case kSasDevFnExpInfo: {
            _Exp_Info r;
            std::memset(&r, 0, sizeof r);
            auto it = t.expanders.find(target);
            if (it != t.expanders.end()) {
                const SimSasExpander& x = it->second;
                r.parent = x.target;
                // Unlike the disk record, the expander's SAS address is stored least significant
                // byte first. An unknown expander or port multiplier gets a zeroed record rather
                // than an error.
                for (int i = 0; i < 8; ++i) r.sasAddress[i] = static_cast<uint8_t>(x.sasAddress >> (8 * i));
                r.phyCount = x.phys;
                PutText(r.vendor, 8, x.vendor);
                PutText(r.product, 16, x.product);
                PutText(r.revision, 4, x.revision);
            }
            return Data(Bytes(r));
        }
        case kSasDevFnPmInfo: {
            _PM_Info r;
            std::memset(&r, 0, sizeof r);
            auto it = t.pms.find(target);
            if (it != t.pms.end()) {
                r.productRev = it->second.productRev;
                r.pmRev = it->second.pmRev;
                r.portCount = it->second.ports;
                r.vendorId = it->second.vendorId;
                r.deviceId = it->second.deviceId;
            }
            return Data(Bytes(r));
        }
        case kSasDevFnGetConfig: {
            const SimSasDisk* d = FindDisk(t, target);
            if (!d) return Status('F');
            _HD_Config c;
            std::memset(&c, 0, sizeof c);
            c.writeCache = d->writeCache;
            c.smart = d->smart;
            c.linkRate = d->linkRate;
            return Data(Bytes(c));
        }
        case kSasDevFnSmartStatus: {
            const SimSasDisk* d = FindDisk(t, target);
            if (!d) return Status('F');
            return Data(std::vector<uint8_t>(d->smartStatus, d->smartStatus + 4));
        }
        case kSasDevFnSetConfig: {
            auto it = t.disks.find(target);
            if (it == t.disks.end()) return Status('F');
            if (len < 4) return Status('G');
            SimSasDisk& d = it->second;
            SimSasEvent ev;
            // Only the cache and SMART changes break out of the switch and log an event; speed and
            // id changes return first, so they never reach AddEvent.
            ev.kind = d.attachment == kSasAttachPm ? kSasEvDevPmSlot
                      : d.attachment == kSasAttachEnclosure ? kSasEvDevExpSlot : kSasEvDevHbaSlot;
            ev.target = target;
            // For a disk behind a port multiplier the location packs parent - 144 into the high
            // byte and the port into the low byte; otherwise it is the slot.
            ev.location = d.attachment == kSasAttachPm ? static_cast<uint16_t>(((d.parent - 144) << 8) | d.port)
                                                       : d.slot;
            switch (data[3]) {
                case kSasHdOpCacheOff: case kSasHdOpCacheOn:
                    d.writeCache = data[3] == kSasHdOpCacheOn;
                    ev.type = d.writeCache ? 30 : 29;
                    break;
                case kSasHdOpSmartOff: case kSasHdOpSmartOn:
                    d.smart = data[3] == kSasHdOpSmartOn;
                    ev.type = d.smart ? 32 : 31;
                    break;
                case kSasHdOpSpeed15: case kSasHdOpSpeed30: case kSasHdOpSpeed60:
                    // The link rate is the op's distance from kSasHdOpSpeed15 plus one, so
                    // kSasHdOpSpeed15 gives 1.
                    d.linkRate = static_cast<uint8_t>(data[3] - kSasHdOpSpeed15 + 1);
                    return Status('A');
                case kSasHdOpSetId:
                    if (len < 6 || data[4] > kSasMaxScsiId) return Status('G');
                    d.scsiId = data[4];
                    return Status('A');
                default:
                    return Status('G');
            }
            t.AddEvent(ev);
            return Status('A');
        }
        default:
            return Status('G');
    }
}

std::vector<uint8_t> Events(SimSasTopology& t, const uint8_t* data, size_t len) {
    if (len < 1) return Status('G');
    switch (data[0]) {
        // The whole ring is sent as stored, oldest and newest entries mixed by position.
        case kSasEvFnPage: return Data(t.ring);
        case kSasEvFnPoll: {
            std::vector<uint8_t> p(4);
            // writePos wraps at the ring size, so a poll shows only the position and not how many
            // events were ever added.
            wr32(p.data(), t.writePos);
            return Data(p);
        }
        case kSasEvFnClear:
            // Clearing zeroes the entries but leaves writePos and the clock, so new events
            // continue from the same position.
            std::fill(t.ring.begin(), t.ring.end(), 0);
            ++t.clears;
            return Status('A');
        default: return Status('G');
    }
}

}  // namespace

// Returns 0 when no fault applies, 1 to drop the request, and 2 to answer with *status. Faults are
// tried in list order and a field of -1 matches anything; fn is the first data byte, except in
// pass-through requests, where it is the SCSI opcode or the ATA command register, and page is CDB
// byte 2 for SCSI pass-through only.
int SasMachineFault(SimSasTopology& t, uint8_t code, const uint8_t* data, size_t len, char* status) {
    for (SimSasFault& f : t.faults) {
        if (f.code != code) continue;
        int fn = len ? data[0] : -1, target = -1, page = -1;
        if ((code == kSasCmdDevice) && len >= 2) target = data[1];
        if ((code == kSasCmdScsiPass || code == kSasCmdAtaPass) && len >= kSasPassHeaderLen) {
            target = data[1];
            fn = data[kSasPassCdbAt + (code == kSasCmdAtaPass ? 6 : 0)];
            if (code == kSasCmdScsiPass) page = data[kSasPassCdbAt + 2];
        }
        if ((f.fn >= 0 && f.fn != fn) || (f.target >= 0 && f.target != target) || (f.page >= 0 && f.page != page))
            continue;
        // skip is used up before count. A fault with skip 2 and count 1 lets two matching requests
        // pass, hits the third, and is then spent; a negative count never runs out. A skipped or
        // spent fault lets later faults in the list still match the same request.
        if (f.skip > 0) {
            --f.skip;
            continue;
        }
        if (f.count == 0) continue;
        if (f.count > 0) --f.count;
        *status = f.status;
        return f.drop ? 1 : 2;
    }
    return 0;
}

// For a code not listed here, and for flash functions other than remap, *handled becomes false and
// an empty vector is returned. A remap only counts in remaps.
std::vector<uint8_t> SasMachineRequest(SimSasTopology& t, uint8_t code, const uint8_t* data, size_t len,
                                       bool* handled) {
    *handled = true;
    switch (code) {
        case kSasCmdDevice: return Device(t, data, len);
        case kSasCmdEvent: return Events(t, data, len);
        case kSasCmdScsiPass: return ScsiPass(t, data, len);
        case kSasCmdAtaPass: return AtaPass(t, data, len);
        case kSasCmdFlash:
            if (len >= 1 && data[0] == kSasFlashFnRemap) {
                ++t.remaps;
                return Status('A');
            }
            break;
        default: break;
    }
    *handled = false;
    return {};
}

}  // namespace sim
}  // namespace zv
