// CKivlibEx: channel/id/lun and capacity utilities over the records.
#pragma once

#include "kivlib/base_controller.h"

namespace zv {

class CKivlibEx : public CBaseController {
public:
    ~CKivlibEx() override;

    // Firmware index of the number-th volume set (from 1, across RAID sets),
    // or -1.
    int GetVolumeSetPhysicalLocation(int number);
    // 1 when an existing volume set already uses the assignment. Channel 2
    // (both) conflicts with channels 0, 1 and 2 at the same id and lun.
    int CheckDuplicateOfChIdLun(uint8_t channel, uint8_t id, uint8_t lun);
    // Rewrites the three values (255: not given) with the first free
    // assignment; for channel 2 an id/lun free on both channels.
    void GetFreeChIdLun(uint8_t* channel, uint8_t* id, uint8_t* lun);
    static uint64_t CalculateRawCapacity(uint64_t capacity, int raidLevel, int disks);
};

}  // namespace zv
