// Words as the shell's splitter hands them to a handler (count and
// char**), built from a list, for tests that call readers directly.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace zvtest {

struct Words {
    explicit Words(std::vector<std::string> w) : store(std::move(w)) {
        for (auto& s : store) ptrs.push_back(&s[0]);
    }
    int count() const { return static_cast<int>(ptrs.size()); }
    char** words() { return ptrs.data(); }
    std::vector<std::string> store;
    std::vector<char*> ptrs;
};

}  // namespace zvtest
