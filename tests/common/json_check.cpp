#include "json_check.h"

#include "proc.h"

namespace zvtest {

std::string CheckJson(const JsonRun& run) {
    TempDir dir;
    WriteFile(dir.file("out.json"), run.json);
    // python3 wherever the host keeps it.
    std::vector<std::string> args = {"python3", std::string(ZV_SOURCE_DIR) + "/tests/e2e/json_check.py", "--json",
                                     dir.file("out.json"), "--status", std::to_string(run.status), "--docs",
                                     std::to_string(run.docs)};
    if (run.text) {
        WriteFile(dir.file("out.txt"), *run.text);
        args.push_back("--text");
        args.push_back(dir.file("out.txt"));
    }
    for (const std::string& e : run.expect) {
        args.push_back("--expect");
        args.push_back(e);
    }
    ProcResult r = RunHostProgram("/usr/bin/env", args);
    if (r.status == 0) return "";
    return "json_check.py (status " + std::to_string(r.status) + "): " + r.out + r.err + "\nJSON: " + run.json;
}

}  // namespace zvtest
