// Golden files: the program's real output, kept under tests/golden/ and
// compared byte for byte. scripts/update_golden.sh regenerates them by
// running the same tests with ZV_UPDATE_GOLDEN=1 set, which makes a
// comparison write the output it got in place of the file; review the diff
// before committing it.
#pragma once
#include <cstdlib>
#include <string>

#include "proc.h"

namespace zvtest {

// The path of golden file `name` (relative to tests/golden/).
inline std::string GoldenPath(const std::string& name) {
    return std::string(ZV_SOURCE_DIR) + "/tests/golden/" + name;
}

// Golden file `name` as kept (empty when there is none).
inline std::string Golden(const std::string& name) { return ReadFile(GoldenPath(name)); }

// "" when `actual` equals golden file `name` byte for byte; otherwise what
// differs. In update mode the file is written instead.
inline std::string CompareGolden(const std::string& name, const std::string& actual) {
    const std::string path = GoldenPath(name);
    const char* update = std::getenv("ZV_UPDATE_GOLDEN");
    if (update && *update) {
        WriteFile(path, actual);
        return "";
    }
    const std::string want = ReadFile(path);
    if (want == actual) return "";
    size_t at = 0;
    while (at < want.size() && at < actual.size() && want[at] == actual[at]) ++at;
    const size_t from = at > 40 ? at - 40 : 0;
    return path + ": differs at byte " + std::to_string(at) + " (golden " + std::to_string(want.size()) +
           " bytes, output " + std::to_string(actual.size()) + ")\ngolden: ..." + want.substr(from, 120) +
           "\noutput: ..." + actual.substr(from, 120) + "\n(scripts/update_golden.sh regenerates the files)";
}

}  // namespace zvtest
