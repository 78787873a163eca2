// The command-line splitter and the shell's dispatch of whatever it splits,
// on a shell without controllers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/cli.h"
#include "console/output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* sink = fopen("/dev/null", "w");
    zv::SetOutput(sink);
    std::string line(reinterpret_cast<const char*>(data), size);
    line = line.c_str();   // a command line ends at its first NUL
    zv::WordList words;
    if (zv::CCLI::SeparateToIndividualArgument(words, line.c_str())) {
        if (words.count() > zv::kMaxWords) __builtin_trap();
        for (int i = 0; i < words.count(); ++i) {
            std::string w = words.words()[i];
            if (w.empty() || w.size() > zv::kMaxWordLength) __builtin_trap();
        }
    }
    // A controller address would make the shell contact it; leave those out.
    if (line.find("ctrl") != std::string::npos) return 0;
    static zv::CCLI cli;
    cli.cmdParser(line.c_str());
    zv::gDebugOutput = 0;
    return 0;
}
