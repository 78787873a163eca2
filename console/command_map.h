// Command maps: categories, each with its sub-commands and the member
// function that handles each, matched by unambiguous prefix.
#pragma once
#include <cstring>

#include "console/args.h"
#include "console/argtable.h"
#include "console/help.h"
#include "console/output.h"

namespace zv {

template <class T>
struct SubCommand {
    const char* name;              // null ends the list
    int (T::*handler)(int count, char** words);
    ArgTable args = {};            // the keys the handler reads
};

template <class T>
struct CommandCategory {
    const char* name;              // null ends the map
    const SubCommand<T>* subs;
};

// A typed word matches a map word when it is a byte-exact prefix of it.
inline bool PrefixMatches(const char* mapWord, const char* typed) {
    return find_match_str_amount(mapWord, typed) == static_cast<int>(std::strlen(typed));
}

inline bool EqualsNoCase(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

enum class SubMatchRule {
    StopAtExact,   // an exact match ends the walk (RAID controller set)
    CountAll,      // every prefix match counts (SAS adapter set)
};

struct RouteResult {
    int result;          // -2 nothing matched, 1 after an ambiguity
    bool routed;         // a handler was found
    const char* category;
};

// Finds category and sub-command for a whole command line (category word
// first). Prints the ambiguity messages itself. On success *found receives
// the handler; the caller applies its own gates before calling it.
template <class T>
RouteResult FindHandler(const CommandCategory<T>* map, int count, char** words, SubMatchRule rule,
                        int (T::**found)(int, char**)) {
    RouteResult r{-2, false, nullptr};
    if (!map || count < 1 || !words || !words[0]) return r;
    const CommandCategory<T>* cat = nullptr;
    int cats = 0;
    for (const CommandCategory<T>* c = map; c->name; ++c) {
        if (PrefixMatches(c->name, words[0])) {
            ++cats;
            cat = c;
        }
    }
    if (cats == 0) return r;
    if (cats > 1) {
        ErrMsg("Ambiguous Command.");
        r.result = 1;
        return r;
    }
    const char* sub = count >= 2 ? words[1] : "-help";
    const SubCommand<T>* hit = nullptr;
    int subs = 0;
    size_t typedLen = std::strlen(sub);
    for (const SubCommand<T>* s = cat->subs; s->name; ++s) {
        if (!PrefixMatches(s->name, sub)) continue;
        ++subs;
        hit = s;
        if (rule == SubMatchRule::StopAtExact && std::strlen(s->name) == typedLen) break;
    }
    if (subs == 0) return r;
    if (subs > 1) {
        ErrMsg("Ambiguous Sub-Command.");
        r.result = 1;
        return r;
    }
    *found = hit->handler;
    r.routed = true;
    r.result = 0;
    r.category = cat->name;
    return r;
}

// Calls the handler with the words after the sub-command word; a line with
// only the category word gives the handler a count of -1 and no words.
template <class T>
int CallHandler(T* obj, int (T::*handler)(int, char**), int count, char** words) {
    if (count >= 2) return (obj->*handler)(count - 2, words + 2);
    return (obj->*handler)(-1, nullptr);
}

}  // namespace zv
