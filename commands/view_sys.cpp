// Views of the sys command set.
#include <cstdio>
#include <string>

#include "commands/views.h"
#include "util/le.h"

namespace zv {

namespace {
// The rule printed under the title and again after the last system line.
const char kRule43[] = "===========================================\n";
}

View DescribeSysInfo(const sSYSTEM_INFO& info) {
    // Each fixed-size firmware field is taken into an FwText so it can be passed on as a C string.
    FwText<16> fw(info.firmwareVersion), boot(info.bootRomVersion), serial(info.serialNumber);
    FwText<8> name(info.controllerName);
    FwText<48> suffix(info.controllerNameSuffix);
    View v;
    v.Text("The System Information\n").Text(kRule43);
    View& s = v.Group("system");
    s.Line("Main Processor     : %dMHz\n", {F("cpu_clock_mhz", info.cpuClockMHz.get())});
    // The size is shifted right by 10 to turn bytes into KB, dropping any remainder: 32768 gives
    // 32, and 1023 gives 0.
    s.Line("CPU ICache Size    : %dKB\n", {F("cpu_icache_kb", info.iCacheSize.get() >> 10)});
    s.Line("CPU DCache Size    : %dKB\n", {F("cpu_dcache_kb", info.dCacheSize.get() >> 10)});
    s.Line("CPU SCache Size    : %dKB\n", {F("cpu_scache_kb", info.sCacheSize.get() >> 10)});
    // The ECC part is a JSON boolean but text that is either "/ECC" or empty, for example
    // "2048MB/800MHz/ECC".
    s.Line("System Memory      : %dMB/%dMHz%s\n",
           {F("memory_mb", info.memorySizeMB.get()), F("memory_clock_mhz", info.memoryClockMHz.get()),
            F("ecc_memory", Value::Bool(info.eccMemory != 0), info.eccMemory ? "/ECC" : "")});
    s.Line("Firmware Version   : %s\n", {F("firmware_version", Value::Firmware(fw.c_str()))});
    s.Line("BOOT ROM Version   : %s\n", {F("boot_rom_version", Value::Firmware(boot.c_str()))});
    s.Line("Serial Number      : %s\n", {F("serial_number", Value::Firmware(serial.c_str()))});
    // The suffix follows the name directly, with no separator.
    s.Line("Controller Name    : %s\n",
           {F("controller_name", Value::Firmware(std::string(name.c_str()) + suffix.c_str()))});
    // Without Ethernet, both the text line and the JSON "ip_address" field are left out.
    if (info.hasEthernet) {
        // Sixteen bytes hold the longest dotted quad of byte values, 15 characters plus the
        // terminator. snprintf cuts off anything longer.
        char ip[16];
        std::snprintf(ip, sizeof ip, "%d.%d.%d.%d", info.ipAddress[0], info.ipAddress[1], info.ipAddress[2],
                      info.ipAddress[3]);
        s.Line("Current IP Address : %s\n", {F("ip_address", ip)});
    }
    v.Text(kRule43);
    return v;
}

}  // namespace zv
