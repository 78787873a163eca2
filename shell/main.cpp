/*
 * Program entry: when --version or --help is the only argument, prints the answer to stdout and
 * flushes it. Every other command line goes to ZvMain, whose result becomes the exit status. The
 * build macros fall back to "unknown" when configure supplies no architecture or revision.
 */
#include <cstdio>
#include <cstring>

#include "console/document.h"
#include "shell/cli.h"

// The build's architecture and the project's revision, given at configure
// time.
#ifndef ZV_BUILD_ARCH
#define ZV_BUILD_ARCH "unknown"
#endif
#ifndef ZV_GIT_DESCRIBE
#define ZV_GIT_DESCRIBE "unknown"
#endif

namespace {

const char kUsage[] =
    "usage: zodiviz\n"
    "       zodiviz [curctrl=NUMBER|ADDRESS [port=PORT]] [debugout=on|off] [output=text|json]\n"
    "               CATEGORY [SUB-COMMAND] [KEY=VALUE]...\n"
    "       zodiviz --version | --help\n"
    "\n"
    "Without arguments: an interactive shell on the controllers found. With a\n"
    "command: runs it once; the exit status is its result.\n"
    "\n"
    "  main             the controller list and the command categories\n"
    "  CATEGORY -h      the sub-commands and keys of a category\n"
    "  man zodiviz      the manual\n";

}  // namespace

int main(int argc, char** argv) {
    // Alone, these two answer before any controller is looked for.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("zodiviz %s (%s, %s)\n", zv::kToolVersion, ZV_BUILD_ARCH, ZV_GIT_DESCRIBE);
        // Status 1 when the buffered text could not be written out, so a failed write is not
        // reported as success.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Includes --version or --help followed by more words.
    return zv::ZvMain(argc, argv);
}
