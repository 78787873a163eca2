// Enclosure property record (64 bytes): the reply of command 27 with data
// [enclosure, 0] on SAS controllers.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zv {

struct sGUI_ENC_PROPERTY {
    uint8_t vendor[8];
    uint8_t product[16];
    uint8_t revision[4];
    uint8_t enclosureType;      // byte 28: nonzero when present; 1..3 enclosures holding drive slots
    uint8_t rsv29;
    uint8_t sensorCount[5];     // bytes 30..34: kinds 0..4; kind 0 is the drive slot count
    uint8_t rsv35[29];

    uint8_t SlotCount() const { return sensorCount[0]; }
};
static_assert(sizeof(sGUI_ENC_PROPERTY) == 64, "sGUI_ENC_PROPERTY size");
static_assert(offsetof(sGUI_ENC_PROPERTY, enclosureType) == 28, "enclosureType");
static_assert(offsetof(sGUI_ENC_PROPERTY, sensorCount) == 30, "sensorCount");

}  // namespace zv
