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

enum class SubMatch { None, Found, AmbiguousCategory, AmbiguousSub };

// Finds category and sub-command for a whole command line (category word
// first) without printing anything.
template <class T>
SubMatch MatchSubCommand(const CommandCategory<T>* map, int count, char** words, SubMatchRule rule,
                         const CommandCategory<T>** category, const SubCommand<T>** found) {
    if (!map || count < 1 || !words || !words[0]) return SubMatch::None;
    const CommandCategory<T>* cat = nullptr;
    int cats = 0;
    for (const CommandCategory<T>* c = map; c->name; ++c) {
        if (PrefixMatches(c->name, words[0])) {
            ++cats;
            cat = c;
        }
    }
    if (cats == 0) return SubMatch::None;
    if (cats > 1) return SubMatch::AmbiguousCategory;
    const char* sub = count >= 2 && words[1] ? words[1] : "-help";
    const SubCommand<T>* hit = nullptr;
    int subs = 0;
    size_t typedLen = std::strlen(sub);
    for (const SubCommand<T>* s = cat->subs; s->name; ++s) {
        if (!PrefixMatches(s->name, sub)) continue;
        ++subs;
        hit = s;
        if (rule == SubMatchRule::StopAtExact && std::strlen(s->name) == typedLen) break;
    }
    if (subs == 0) return SubMatch::None;
    if (subs > 1) return SubMatch::AmbiguousSub;
    *category = cat;
    *found = hit;
    return SubMatch::Found;
}

// Finds category and sub-command for a whole command line (category word
// first). Prints the ambiguity messages itself. On success *found receives
// the handler; the caller applies its own gates before calling it.
template <class T>
RouteResult FindHandler(const CommandCategory<T>* map, int count, char** words, SubMatchRule rule,
                        int (T::**found)(int, char**)) {
    RouteResult r{-2, false, nullptr};
    const CommandCategory<T>* cat = nullptr;
    const SubCommand<T>* hit = nullptr;
    switch (MatchSubCommand(map, count, words, rule, &cat, &hit)) {
        case SubMatch::None: return r;
        case SubMatch::AmbiguousCategory:
            ErrMsg("Ambiguous Command.");
            r.result = 1;
            return r;
        case SubMatch::AmbiguousSub:
            ErrMsg("Ambiguous Sub-Command.");
            r.result = 1;
            return r;
        case SubMatch::Found: break;
    }
    *found = hit->handler;
    r.routed = true;
    r.result = 0;
    r.category = cat->name;
    return r;
}

// Whether words[at] carries a key that is secret for the command the line
// names (category word first). A line that names no single sub-command
// counts every key that is secret anywhere in the map, so a mistyped or
// ambiguous command shows no more than the right one would. *match tells
// how the line matched the map.
template <class T>
bool IsSecretWordIn(const CommandCategory<T>* map, SubMatchRule rule, int count, char** words, int at,
                    SubMatch* match) {
    *match = SubMatch::None;
    if (!map || !words || at < 0 || at >= count || !words[at]) return false;
    const CommandCategory<T>* cat = nullptr;
    const SubCommand<T>* hit = nullptr;
    *match = MatchSubCommand(map, count, words, rule, &cat, &hit);
    if (*match == SubMatch::Found) return hit->args.IsSecretWord(words[at]);
    for (const CommandCategory<T>* c = map; c->name; ++c)
        for (const SubCommand<T>* s = c->subs; s->name; ++s)
            if (s->args.IsSecretWord(words[at])) return true;
    return false;
}

// Calls the handler with the words after the sub-command word; a line with
// only the category word gives the handler a count of -1 and no words.
template <class T>
int CallHandler(T* obj, int (T::*handler)(int, char**), int count, char** words) {
    if (count >= 2) return (obj->*handler)(count - 2, words + 2);
    return (obj->*handler)(-1, nullptr);
}

}  // namespace zv
