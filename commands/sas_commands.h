// The SAS adapter command set: one object per adapter.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "console/command_map.h"
#include "proto/hwmon_records.h"
#include "saslib/kivlib_sas.h"

namespace zv {

// Where an entry of the disk map sits: behind port multiplier `group`
// (port `place`), or in slot `place` of enclosure `group`; extra logical
// units follow their disk.
struct SasMapPlace {
    enum Kind : uint8_t { kPm, kEnclosure } kind = kPm;
    uint8_t group = 0;
    uint8_t place = 0;
    bool lun = false;
};

class CKivlibCLISAS : public CKivlibSAS {
public:
    CKivlibCLISAS();
    ~CKivlibCLISAS() override;

    int CmdRouter(int count, char** words);
    void Display_Main_CMD_Help();
    virtual const CommandCategory<CKivlibCLISAS>* GetCommandMap();

    // sys
    int Exe_Sys_Info_Cmd(int count, char** words);
    int Exe_Sys_MonHdd_Cmd(int count, char** words);
    int Exe_Sys_Ncq_Cmd(int count, char** words);
    int Exe_Sys_WriteCache_Cmd(int count, char** words);
    int Exe_Sys_PhyRate_Cmd(int count, char** words);
    int Exe_Sys_CmdXferLen_Cmd(int count, char** words);
    int Exe_Sys_ReDiscover_Cmd(int count, char** words);
    int Exe_Sys_Updatefw_Cmd(int count, char** words);
    int Display_Sys_CMD_Help(int count, char** words);

    // disk
    int Exe_Disk_Identify_Cmd(int count, char** words);
    int Exe_Disk_RefreshDisk_Cmd(int count, char** words);
    int Exe_Disk_SmartData_Cmd(int count, char** words);
    int Exe_Disk_SmartMode_Cmd(int count, char** words);
    int Exe_Disk_CacheMode_Cmd(int count, char** words);
    int Exe_Disk_SpeedMode_Cmd(int count, char** words);
    int Exe_Disk_ChId_Cmd(int count, char** words);
    int Exe_Disk_UpdateFw_Cmd(int count, char** words);
    int Exe_Disk_Info_Cmd(int count, char** words);
    int Display_Disk_CMD_Help(int count, char** words);

    // expander, pm, enclosure, hw, event
    int Exe_Exp_Info_Cmd(int count, char** words);
    int Exe_Exp_UpdateFw_Cmd(int count, char** words);
    int Display_Exp_CMD_Help(int count, char** words);
    int Exe_PM_Info_Cmd(int count, char** words);
    int Display_PM_CMD_Help(int count, char** words);
    int Exe_Enc_Info_Cmd(int count, char** words);
    int Exe_Enc_UpdateFw_Cmd(int count, char** words);
    int Exe_Enc_Identify_Cmd(int count, char** words);
    int Display_Enc_CMD_Help(int count, char** words);
    int Exe_Hw_Info_Cmd(int count, char** words);
    int Display_Hw_CMD_Help(int count, char** words);
    int Exe_Event_Clear_Cmd(int count, char** words);
    int Exe_Event_Info_Cmd(int count, char** words);
    int Display_Event_CMD_Help(int count, char** words);

    // dbg, test
    int Exe_Dbg_ReportLuns_Cmd(int count, char** words);
    int Exe_Dbg_SDInfo_Cmd(int count, char** words);
    int Exe_Dbg_PageInfo_Cmd(int count, char** words);
    int Exe_Dbg_FlashInfo_Cmd(int count, char** words);
    int Display_Dbg_CMD_Help(int count, char** words);
    int Exe_Test_Info_Cmd(int count, char** words);

    // The shared enumeration that numbers the disks (port-multiplier disks
    // first, then one position per enclosure slot, extra logical units after
    // their disk).
    uint32_t EnumeratePM();
    uint32_t EnumerateEnclosure();
    uint32_t EnumerateDisk(_DRV_MAP_SAS* map);
    // Target and LUN of disk `index` (from 0) of a fresh enumeration; 18
    // when there is no disk there.
    uint32_t CheckDisk(int index, uint8_t* target, uint8_t* lun);
    // The list (no = -1) or the detail of disk `no`; the result to print.
    uint32_t PrintDiskInfo(const _DRV_MAP_SAS* map, int no);

    const std::vector<SasMapPlace>& MapPlaces() const { return m_places; }

private:
    int SetAdapterOption(int count, char** words, uint32_t mask, int64_t max);
    // The four disk settings: the disk and the value, then `apply`.
    using DiskSetting = uint32_t (*)(CKivlibCLISAS& self, uint8_t value, uint8_t target, uint8_t lun);
    int SetDiskOption(int count, char** words, DiskSetting apply);
    uint32_t ReadEnclosureSensors();

    _PM_Info m_pm[kSasPmCount];
    sGUI_ENC_PROPERTY m_enc[kSasEnclosureCount];
    std::vector<_HD_Info> m_devices;
    std::vector<int> m_pmLists[kSasPmCount];
    std::vector<int> m_encLists[kSasEnclosureCount];
    // The sensor records of the nine enclosure targets, as last read.
    std::unique_ptr<sSENSORS[]> m_sensors;
    bool m_sensorsOk[kSasEnclosureCount] = {};
    std::vector<SasMapPlace> m_places;
};

// The SAS adapter command map, without an adapter object.
const CommandCategory<CKivlibCLISAS>* SasCommandMap();

}  // namespace zv
