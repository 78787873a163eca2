// Runs tests/e2e/json_check.py (python3) on the JSON output of one run of
// the tool: the documents must parse strictly and hold what the text form
// of the same command shows.
#pragma once
#include <string>
#include <vector>

namespace zvtest {

struct JsonRun {
    std::string json;           // standard output in the JSON form
    int status = 0;             // exit status (result of the last document)
    const std::string* text = nullptr;   // the text form's output, when compared
    int docs = 1;               // documents expected, one per line
    std::vector<std::string> expect;     // "[DOC:]PATH=JSON" members that must hold
};

// "" when every check holds; otherwise the checker's report.
std::string CheckJson(const JsonRun& run);

}  // namespace zvtest
