// Fuzz target: the key-file checker and its entry walk, on any bytes of any
// length, and the simulated firmware's own check of the same bytes. The
// first input byte chooses how the rest becomes a key file: as it is, or
// sealed (the header text, the size field and the CRC made right, so the
// walk over the entries is reached). Both checkers must agree; an accepted
// file's entries must lie inside it, tile it, and be the only bytes its
// masked dump hides.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kivlib/keys.h"
#include "sim/firmware.h"
#include "sim/sim_config.h"
#include "util/crc32.h"

namespace {

zv::sim::SimController& Controller() {
    static zv::sim::SimController* c = [] {
        zv::sim::SimState st;
        st.sys.compositeVolumes = 1;
        zv::sim::SimVolume v;
        v.name = "Data";
        v.serial = "0000000000000001";
        v.capacity = 1000;
        v.flags = zv::VF_ENCRYPTED;
        v.keyType = 3;
        st.volumes[0] = v;
        return new zv::sim::SimController(st);
    }();
    return *c;
}

void Seal(std::vector<uint8_t>& f) {
    if (f.size() < zv::kKeyFileMinBytes) return;
    std::memset(f.data(), ' ', zv::kKeyHeaderTextBytes);
    std::memcpy(f.data(), zv::kKeyFileMarker, zv::kKeyMarkerBytes);
    zv::wr32(f.data() + 60, static_cast<uint32_t>(f.size()));
    zv::Crc32 crc;
    crc.AddData(f.data(), static_cast<uint32_t>(f.size() - 4));
    zv::wr32(f.data() + f.size() - 4, crc.GetCrc32());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> file(data + 1, data + size);
    if (data[0] & 1) Seal(file);

    std::vector<zv::KeyEntryRef> entries;
    const bool ok = zv::CheckKeyFile(file.data(), file.size(), &entries);
    const std::vector<uint8_t> masked = zv::MaskedKeyBuffer(file.data(), file.size());
    if (masked.size() != file.size()) abort();
    if (ok) {
        size_t at = zv::kKeyEntriesAt;
        std::vector<bool> key(file.size(), false);
        for (const zv::KeyEntryRef& e : entries) {
            if (e.name != file.data() + at || e.keyAt != at + zv::kKeyEntryHeadBytes) abort();
            if (e.keyLength != zv::KeyLengthOfKind(e.kind)) abort();
            at = e.keyAt + e.keyLength;
            if (at > file.size() - zv::kKeyCrcBytes) abort();
            for (size_t i = e.keyAt; i < at; ++i) key[i] = true;
        }
        if (at != file.size() - zv::kKeyCrcBytes || entries.size() > zv::kKeyMaxEntries) abort();
        for (size_t i = 0; i < file.size(); ++i)
            if (key[i] ? masked[i] != '*' : masked[i] != file[i]) abort();
    } else if (!entries.empty()) {
        abort();
    }
    // The firmware refuses exactly what the tool refuses.
    const zv::sim::SimReply r = zv::sim::TakeKeyFile(Controller(), file);
    if ((r.status == 'A') != ok) abort();
    return 0;
}
