// The tests' one JSON checker, tests/common/json_check.py (python3's own
// parser, made strict): CheckJson on the JSON output of one run of the
// tool (the documents must parse strictly and hold what the text form of
// the same command shows), CheckJsonValues on values a test built.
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

// "" when each of `values` is exactly one strict JSON value: no name twice
// in an object, no NaN or Infinity, valid UTF-8, no raw control character
// in a string; otherwise which fail and why. One python run checks them all.
std::string CheckJsonValues(const std::vector<std::string>& values);
inline std::string CheckJsonValue(const std::string& value) { return CheckJsonValues({value}); }

}  // namespace zvtest
