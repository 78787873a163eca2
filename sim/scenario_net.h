// The management port, alert and fibre-channel host sections of a scenario
// file (sim/scenarios/README.md): [network] keys name settings instead of
// setup offsets; [hostname] and [hostfilter] sections build the host name
// list and the volumes' host filter lists in their stored form. All of them
// land in the setup data once the whole file is read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sim/state.h"

namespace zv {
namespace sim {

// Six hex bytes, optionally separated by ':', '-' or blanks.
bool ParseHardwareAddress(const std::string& text, uint8_t (&out)[6]);

class NetScenario {
public:
    void BeginHostName(int line);
    void BeginHostFilter(int line);
    // One key = value line of the section; false with the reason.
    bool Network(const std::string& key, const std::string& value, int line, std::string* msg);
    bool HostName(const std::string& key, const std::string& value, std::string* msg);
    bool HostFilter(const std::string& key, const std::string& value, std::string* msg);
    // Writes everything into the setup data of the finished state; false
    // with the reason and the line it came from.
    bool Apply(SimState& st, std::string* msg, int* badLine) const;

private:
    struct Write {
        int line = 0;
        const char* key = nullptr;
        uint32_t field = 0;
        uint32_t within = 0;       // byte offset inside the field
        std::vector<uint8_t> bytes;
    };
    struct Host {
        int line = 0;
        uint8_t wwn[8] = {0};
        bool haveWwn = false;
        uint8_t flags = 0;
        std::string nickname;
    };
    struct Filter {
        int line = 0;
        int volume = -1;
        uint8_t wwn[8] = {0};
        bool haveWwn = false;
        uint8_t mask[8] = {0};
        uint8_t type = 0, mode = 0;
        int marker = -1;           // -1: the volume's marker on its first filter, else 0
    };
    std::vector<Write> writes_;
    std::vector<Host> hosts_;
    std::vector<Filter> filters_;
};

}  // namespace sim
}  // namespace zv
