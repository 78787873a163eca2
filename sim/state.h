// State of one simulated controller: identity, system information, drives,
// enclosures, RAID sets, volume sets, events, sensors and setup data.
//
// The state is plain data. Scenario files fill it, the firmware model reads
// and changes it while answering requests, and tests inspect it.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kivlib/records.h"
#include "sim/drive_tests.h"
#include "sim/runtime.h"

namespace zv {
namespace sim {

// Address of a drive: (enclosure, slot). Controllers of interface types 1 and
// 2 use enclosure 0 and the slot index.
struct DriveAddr {
    uint8_t enclosure = 0;
    uint8_t slot = 0;
    bool operator<(const DriveAddr& o) const {
        return enclosure != o.enclosure ? enclosure < o.enclosure : slot < o.slot;
    }
    bool operator==(const DriveAddr& o) const { return enclosure == o.enclosure && slot == o.slot; }
};

struct SimDrive {
    std::string model;
    std::string serial;
    std::string firmware;
    uint64_t capacity = 0;        // 512-byte blocks
    uint16_t state = DS_FREE;     // drive state word; membership bits are derived
    uint8_t hotSpareScope = 0;    // 0 global, 1 RAID set, 2 enclosure
    uint16_t hotSpareRaidSet = 0;
    uint8_t raidSet = 255;        // derived from the RAID sets
    uint32_t mediaErrors = 0;
    uint32_t timeouts = 0;
    uint64_t sasAddress = 0;
    bool sata = true;             // ATA health layout (always on types 1 and 2)
    uint16_t rpm = 7200;
    uint16_t temperature = 35;    // degrees Celsius
    SimDriveTests tests;          // IDENTIFY, SMART and drive tests (sim_drives.cpp)
};

struct SimEnclosure {
    std::string vendor = "Movra";
    std::string product = "Backplane";
    std::string revision = "0100";
    uint8_t type = 1;             // 1..3: present and holds drives
    uint8_t slotCount = 8;        // sensor counts come from the sensors of this enclosure
};

struct SimRaidSet {
    std::string name;
    std::vector<DriveAddr> members;   // position order; slot 255 = missing member
    uint64_t memberSize = 0;          // 0: smallest member capacity
    uint32_t degraded = 0;
    uint8_t state = 0x05;             // active | known
    uint8_t priorMemberCount = 0;     // 0: same as the member count
    uint8_t volumeLimitCode = 0;
    std::vector<uint32_t> freeSegments;   // units of 512 blocks, at most 8
};

struct SimVolume {
    std::string name;
    uint8_t raidSet = 0;
    uint64_t capacity = 0;        // blocks; 0 is not allowed (means "no volume")
    uint32_t stripeBlocks = 128;
    uint32_t rebuildMembers = 0;
    uint32_t rebuiltMembers = 0;
    uint32_t status = 0;
    uint32_t progress = 0;        // tenths of a percent
    uint8_t channel = 0;
    uint8_t id = 0;
    uint8_t lun = 0;
    uint8_t tagged = 1;
    uint8_t cache = 1;
    uint8_t transferMode = 4;
    uint8_t memberCount = 0;      // 0: member count of the RAID set
    uint8_t level = 3;
    uint8_t mapping = 1;
    uint32_t flags = 0;           // extended layout flags
    uint8_t subSetCount = 0;
    uint8_t keyType = 0;
    uint8_t keyAssigned = 0;
    std::vector<uint8_t> key;     // the key a key file assigned (sim_keys.cpp)
    std::string serial;
    // Serial position of the extended reply: false = bytes 94..109 (bit 7 of
    // byte 48 clear), true = bytes 100..115 plus the word at 88 (bit 7 set).
    bool serialLate = false;
    uint32_t word88 = 0;
};

struct SimEvent {
    uint8_t category = 1;
    uint8_t code = 0;
    uint8_t channel = 0;
    uint32_t time = 0;
    uint32_t elapsed = 0;
    uint32_t errors = 0;
    std::string name;
};

struct SimSensor {
    int enclosure = -1;           // -1: the controller's own monitor
    uint8_t kind = 0;             // 0 slot, 1 voltage, 2 fan, 3 other, 4 temperature
    std::string name;
    int32_t value = 0;
    int32_t valueB = 0;
};

// The firmware store: what the firmware download (code 31, function 0)
// delivers. Blocks are taken in order from block 0, the last one marked
// 0x80; the complete image waits (staged) until the next restart, which
// installs it. Sizes and CRC-32 values are the tests' and the simulator's
// view of the images.
struct SimFirmwareImage {
    std::vector<uint8_t> bytes;
    uint32_t crc32 = 0;
    bool present = false;
};

struct SimFirmwareStore {
    std::vector<uint8_t> receiving;   // the blocks of the download in progress
    bool active = false;              // a download is in progress
    uint32_t nextBlock = 0;           // the block number it takes next
    SimFirmwareImage staged;          // complete, takes effect at the next restart
    SimFirmwareImage installed;       // installed by the last restart
    uint32_t blocksArrived = 0;       // block requests of every download, refused ones too
    uint32_t downloads = 0;           // downloads completed
    uint32_t installs = 0;            // images installed by a restart
    // A scenario's fault: block failBlock (-1: none) is answered with the
    // status letter failStatus, and ends the download.
    int32_t failBlock = -1;
    char failStatus = 'R';
};

struct SimState {
    std::string scenarioName;
    std::string identification = "Movra RAID Subsystem";   // identify record bytes 0..19
    std::string model = "KIV-1880";                        // identify record bytes 20..27
    std::string vendor;                                    // system info bytes 0..39
    sSYSTEM_INFO sys{};
    std::string password;                                  // empty: no password
    std::string unitSerial;
    uint8_t expanderDhpm[17] = {};

    std::map<DriveAddr, SimDrive> drives;      // types 1/2: enclosure 0
    std::vector<SimEnclosure> enclosures;      // type 3 only
    std::map<uint8_t, SimRaidSet> raidSets;
    std::map<uint8_t, SimVolume> volumes;
    std::vector<SimEvent> events;              // oldest first
    std::vector<SimSensor> sensors;
    // Setup data: the layout of the field table it follows (0 to 3; -1 for
    // a model whose settings the library does not address, 7310 and 7320)
    // and its bytes, served in pages whatever the layout. Older firmware takes setup writes only in the short form
    // (function 65); setupLongWrites false answers function 66 with "H".
    int setupLayout = 0;
    std::vector<uint8_t> setup;                // non-volatile setup data
    bool setupLongWrites = true;
    // Real-time clock: seconds since 2000-01-01 00:00:00, kept as last set
    // (it does not run by itself), whether it was last set in UTC, and
    // whether its hour register counts 12 hours with an AM/PM bit.
    uint32_t rtcSeconds = 0;
    bool rtcUtc = false;
    bool rtc12Hour = false;
    // Milliseconds a restart (code 54) leaves the controller silent.
    uint32_t resetSilenceMs = 1000;
    // Front panel: the LCD title address (function 1), the LED modes last
    // set (functions 2, 3) and how often the beeper was muted (48).
    uint32_t lcdAddress = 0;
    uint8_t ledControl = 0;
    uint8_t ledTest = 0;
    uint32_t beeperMutes = 0;
    // The terminal port's three selectors as last set (code 55).
    uint8_t termPort[3] = {0, 0, 0};
    SimRuntime runtime;                        // task clock, tasks, identify, event position
    // Firmware that marks every drive present and not failed with 0x08
    // (members then carry 0x08|0x80 as always).
    bool driveReadyBit = false;
    SimFirmwareStore firmwareStore;
    uint32_t keyDownloads = 0;                 // key files received, refused ones too

    SimState();
    bool IsSas() const { return sys.interfaceType == 3; }
    // The model number of the identify record (the digits at model
    // character 4, "KIV-7310" gives 7310; 0 without).
    uint32_t ModelNumber() const;
    // The setup layout the controller's identity implies: none for models
    // 7310 and 7320, 3 on the fibre platforms (8, 9) with 128 volume sets,
    // 1 on the other fibre ones, else 0.
    int DefaultSetupLayout() const;
    // True when the identification text names a JBOD enclosure: such a
    // controller answers only the enclosure command set.
    bool IsJbod() const;
    // Recomputes everything derived from the configuration: drive membership
    // bits (members of a pass-through set are pass-through disks), slot and
    // enclosure counts. Call after changing RAID sets or drives.
    void Derive();
};

// Copies text into a fixed-width NUL-padded field (firmware pads with NULs).
void PutText(uint8_t* dst, size_t width, const std::string& text);

}  // namespace sim
}  // namespace zv
