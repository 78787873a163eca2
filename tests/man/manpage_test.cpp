// The manual pages: zodiviz(8) lists every category and sub-command of
// both command maps, in map order, and every word the shell handles itself
// (the lists come from the command maps, dumped at build time); the pages
// render without warnings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "console/document.h"
#include "proc.h"

namespace {

using Lists = std::map<std::string, std::vector<std::string>>;   // category -> sub-commands
struct Vocabulary {
    std::map<std::string, std::vector<std::string>> categories;   // set -> categories in order
    std::map<std::string, Lists> subs;                             // set -> lists
    std::vector<std::string> shell;
};

std::vector<std::string> Fields(const std::string& line, char sep) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string x;
    while (std::getline(ss, x, sep)) f.push_back(x);
    return f;
}

Vocabulary ReadVocabulary() {
    Vocabulary v;
    std::ifstream in(ZV_VOCABULARY_FILE);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f = Fields(line, '\t');
        if (f.size() == 2 && f[0] == "shell") v.shell.push_back(f[1]);
        if (f.size() == 3 && f[0] == "category") v.categories[f[1]].push_back(f[2]);
        if (f.size() == 4 && f[0] == "sub") v.subs[f[1]][f[2]].push_back(f[3]);
    }
    return v;
}

// The words of a roff macro line: blanks separate, double quotes group,
// "\-" is a minus.
std::vector<std::string> MacroWords(const std::string& line) {
    std::vector<std::string> words;
    std::string cur;
    bool quoted = false, any = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) words.push_back(cur);
            cur.clear();
            any = false;
        } else if (c == '\\' && i + 1 < line.size() && line[i + 1] == '-') {
            cur += '-';
            ++i;
            any = true;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) words.push_back(cur);
    return words;
}

struct Page {
    std::map<std::string, std::vector<std::string>> categories;   // set -> categories in order
    std::map<std::string, Lists> subs;
    std::vector<std::string> shellTags;                            // words of the SHELL COMMANDS tags
};

// Reads the command sections of the page: .SH starts a section, .SS a
// category (its first word), the line after .TP names the entry's words
// (.B word, or .BR word ", " word).
Page ReadPage(const std::string& path) {
    Page p;
    std::ifstream in(path);
    std::string line, section, set, category;
    bool tag = false;
    while (std::getline(in, line)) {
        std::vector<std::string> w = MacroWords(line);
        if (w.empty()) continue;
        if (w[0] == ".SH") {
            section = line.substr(4);
            set = section == "RAID CONTROLLER COMMANDS" ? "raid" : section == "SAS ADAPTER COMMANDS" ? "sas" : "";
            category.clear();
            continue;
        }
        if (w[0] == ".SS" && !set.empty() && w.size() > 1) {
            category = Fields(w[1], ' ')[0];
            p.categories[set].push_back(category);
            p.subs[set][category];
            continue;
        }
        if (w[0] == ".TP") {
            tag = true;
            continue;
        }
        if (!tag) continue;
        tag = false;
        std::vector<std::string> names;
        if (w[0] == ".B") {
            names.assign(w.begin() + 1, w.end());
        } else if (w[0] == ".BR") {
            for (size_t i = 1; i < w.size(); i += 2) names.push_back(w[i]);   // every other word is ", "
        } else if (w[0] == ".BI") {
            names.push_back(w[1]);
        }
        if (!set.empty() && !category.empty()) {
            for (const std::string& n : names) p.subs[set][category].push_back(n);
        } else if (section == "SHELL COMMANDS") {
            for (const std::string& n : names) p.shellTags.push_back(Fields(n, ' ')[0]);
        }
    }
    return p;
}

const std::string kPage = std::string(ZV_SOURCE_DIR) + "/man/zodiviz.8";

TEST(ManPage, CategoriesAndSubCommandsAreThoseOfTheCommandMaps) {
    Vocabulary v = ReadVocabulary();
    ASSERT_FALSE(v.categories["raid"].empty()) << "no vocabulary in " << ZV_VOCABULARY_FILE;
    ASSERT_FALSE(v.categories["sas"].empty());
    Page p = ReadPage(kPage);
    for (const char* set : {"raid", "sas"}) {
        EXPECT_EQ(v.categories[set], p.categories[set]) << set << " categories";
        for (const std::string& c : v.categories[set])
            EXPECT_EQ(v.subs[set][c], p.subs[set][c]) << set << " category " << c;
    }
}

TEST(ManPage, ShellWordsAreDescribed) {
    Vocabulary v = ReadVocabulary();
    ASSERT_FALSE(v.shell.empty());
    Page p = ReadPage(kPage);
    for (const std::string& w : v.shell) {
        bool found = false;
        for (const std::string& t : p.shellTags) found = found || t == w;
        EXPECT_TRUE(found) << "shell word '" << w << "' not in SHELL COMMANDS";
    }
}

// Each page names the program's version in its title line.
TEST(ManPage, TitleLinesNameTheProgramsVersion) {
    for (const char* name : {"zodiviz.8", "zodiviz-sim.1", "zodiviz-sgsim.8"}) {
        std::ifstream in(std::string(ZV_SOURCE_DIR) + "/man/" + name);
        std::string line, th;
        while (std::getline(in, line))
            if (line.rfind(".TH ", 0) == 0) th = line;
        EXPECT_NE(std::string::npos, th.find(std::string("\"zodiviz ") + zv::kToolVersion + "\"")) << name << ": " << th;
    }
}

// The path of a program found on PATH, or empty.
std::string OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream ss(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(ss, dir, ':')) {
        std::string p = dir + "/" + name;
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return "";
}

TEST(ManPage, PagesRenderWithoutWarnings) {
    std::string man = OnPath("man"), mandoc = OnPath("mandoc");
    if (man.empty() && mandoc.empty()) {
        GTEST_SKIP() << "neither man nor mandoc is installed";
    }
    // Every checker the machine has: they warn about different things (mandoc
    // about a title line's date, for one).
    for (const char* name : {"zodiviz.8", "zodiviz-sim.1", "zodiviz-sgsim.8"}) {
        const std::string page = std::string(ZV_SOURCE_DIR) + "/man/" + name;
        zvtest::ProcResult r;
        if (!man.empty()) {
            r = zvtest::RunHostProgram("/usr/bin/env", {"MANWIDTH=80", "LC_ALL=C.UTF-8", man, "--warnings", "-E",
                                                        "UTF-8", "-l", page});
            EXPECT_EQ(0, r.status) << name << r.err;
            EXPECT_EQ("", r.err) << name;
            EXPECT_NE(std::string::npos, r.out.find("NAME")) << name;
        }
        if (!mandoc.empty()) {
            r = zvtest::RunHostProgram(mandoc, {"-T", "lint", "-W", "warning", page});
            EXPECT_EQ(0, r.status) << name << r.out << r.err;
            EXPECT_EQ("", r.out + r.err) << name;
        }
    }
}

}  // namespace
