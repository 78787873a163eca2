// zv_mapdump: prints the program's command vocabulary, taken from the
// command maps of both command sets and from the shell, one item a line
// (fields separated by one tab):
//
//   shell   WORD                   a word the shell handles itself
//   switch  KEY=                   a one-shot switch, allowed anywhere
//   set     WORD                   a word the set command reads
//   after   WORD  NEXT             a word that may follow WORD under set
//   value   KEY=  VALUE            a value a key takes
//   category SET  CATEGORY         SET is "raid" or "sas", map order
//   sub     SET  CATEGORY  WORD    map order
//   key     SET  CATEGORY  WORD  KEY=   a key the handler reads (its table)
//   choice  SET  CATEGORY  WORD  KEY=  VALUE   a word a choice key takes
//
// Usage: zv_mapdump [FILE] (standard output without FILE). The build runs
// it to generate the bash completion and to check the manual page; it
// touches no device.
#include <cstdio>
#include <string>

#include "commands/cli_commands.h"
#include "commands/sas_commands.h"
#include "shell/cli.h"

namespace {

template <class T>
void DumpMap(FILE* out, const char* set, const zv::CommandCategory<T>* map) {
    for (const zv::CommandCategory<T>* c = map; c && c->name; ++c) {
        std::fprintf(out, "category\t%s\t%s\n", set, c->name);
        for (const zv::SubCommand<T>* s = c->subs; s && s->name; ++s) {
            std::fprintf(out, "sub\t%s\t%s\t%s\n", set, c->name, s->name);
            for (size_t i = 0; i < s->args.count; ++i) {
                const zv::ArgSpec& a = s->args.specs[i];
                std::fprintf(out, "key\t%s\t%s\t%s\t%s=\n", set, c->name, s->name, a.key);
                if (a.kind != zv::ArgKind::Choice || !a.choices) continue;
                for (const char* const* w = a.choices; *w; ++w)
                    std::fprintf(out, "choice\t%s\t%s\t%s\t%s=\t%s\n", set, c->name, s->name, a.key, *w);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: zv_mapdump [FILE]\n");
        return 2;
    }
    // A file is written under a temporary name and renamed when whole.
    const std::string tmp = argc == 2 ? std::string(argv[1]) + ".tmp" : std::string();
    FILE* out = argc == 2 ? std::fopen(tmp.c_str(), "w") : stdout;
    if (!out) {
        std::perror(tmp.c_str());
        return 1;
    }
    const zv::ShellVocabulary& v = zv::GetShellVocabulary();
    for (const char* const* w = v.commands; *w; ++w) std::fprintf(out, "shell\t%s\n", *w);
    for (const char* const* w = v.switches; *w; ++w) std::fprintf(out, "switch\t%s\n", *w);
    for (const char* const* w = v.setWords; *w; ++w) std::fprintf(out, "set\t%s\n", *w);
    for (const zv::WordPair* p = v.setFollowers; p->first; ++p)
        std::fprintf(out, "after\t%s\t%s\n", p->first, p->second);
    for (const zv::WordPair* p = v.values; p->first; ++p) std::fprintf(out, "value\t%s\t%s\n", p->first, p->second);
    zv::CKivlibCLI raid;
    zv::CKivlibCLISAS sas;
    DumpMap(out, "raid", raid.GetCommandMap());
    DumpMap(out, "sas", sas.GetCommandMap());
    bool ok = !std::ferror(out);
    if (out == stdout) return std::fflush(out) == 0 && ok ? 0 : 1;
    ok = std::fclose(out) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), argv[1]) != 0) {
        std::perror(argv[1]);
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
