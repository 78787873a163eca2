/*
 * Validates JSON output by handing it to tests/common/json_check.py, run with python3 through
 * /usr/bin/env. The values are written to files in a temporary directory and passed by path. The
 * result is "" on exit status 0; otherwise it is a message carrying the script's output.
 */
#include "json_check.h"

#include "proc.h"

namespace zvtest {

std::string CheckJson(const JsonRun& run) {
    TempDir dir;
    WriteFile(dir.file("out.json"), run.json);
    // python3 wherever the host keeps it.
    std::vector<std::string> args = {"python3", std::string(ZV_SOURCE_DIR) + "/tests/common/json_check.py", "--json",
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
    // The failing JSON is appended so the message shows what the script rejected.
    return "json_check.py (status " + std::to_string(r.status) + "): " + r.out + r.err + "\nJSON: " + run.json;
}

std::string CheckJsonValues(const std::vector<std::string>& values) {
    TempDir dir;
    std::string all;
    for (size_t i = 0; i < values.size(); ++i) {
        // A NUL byte separates the values in the single file, since none of them can contain one.
        if (i) all += '\0';
        all += values[i];
    }
    WriteFile(dir.file("values"), all);
    ProcResult r = RunHostProgram(
        "/usr/bin/env", {"python3", std::string(ZV_SOURCE_DIR) + "/tests/common/json_check.py", "--values",
                         dir.file("values")});
    if (r.status == 0) return "";
    return "json_check.py --values (status " + std::to_string(r.status) + "): " + r.out + r.err;
}

}  // namespace zvtest
