// The build's layer check (cmake/check_layers.cmake) run over small made-up
// source trees: it refuses an include of a folder above or beside the
// including one, says which rule was broken, and passes the real tree.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "proc.h"

namespace {

using zvtest::ProcResult;
using zvtest::RunHostProgram;
using zvtest::TempDir;

// Files of a tree: path below the source folder, and the header it includes.
using Tree = std::vector<std::pair<std::string, std::string>>;

ProcResult CheckTree(const TempDir& dir, const Tree& tree) {
    for (const auto& f : tree) {
        // Only the first path part is created as a folder, so each test path must sit exactly one
        // folder deep, such as "console/output.cpp"; a mkdir failure on a folder that already
        // exists is ignored, since several files may share a folder.
        const std::string folder = f.first.substr(0, f.first.find('/'));
        ::mkdir(dir.file(folder).c_str(), 0755);
        // The stream is a temporary, so each file is flushed and closed at the end of this
        // statement, before the check reads it.
        std::ofstream(dir.file(f.first)) << "#include \"" << f.second << "\"\n";
    }
    // The check runs as a cmake script with SRC naming the made-up tree and STAMP naming layers.ok
    // inside it; its exit status and error text carry the verdict.
    return RunHostProgram(ZV_CMAKE_COMMAND, {"-DSRC=" + dir.path(), "-DSTAMP=" + dir.file("layers.ok"), "-P",
                                             std::string(ZV_SOURCE_DIR) + "/cmake/check_layers.cmake"});
}

TEST(LayerCheck, RefusesIncludesAboveOrBeside) {
    const struct {
        const char* file;
        const char* include;
        const char* rule;
    } cases[] = {
        {"console/output.cpp", "kivlib/firmware.h", "kivlib is above console; console may include only util, console"},
        {"console/view.cpp", "proto/frame.h", "proto is above console"},
        {"saslib/sas.h", "kivlib/kivlib.h", "saslib and kivlib sit side by side: neither includes the other"},
        {"kivlib/kivlib.h", "saslib/sas_records.h", "kivlib and saslib sit side by side"},
        {"proto/frame.h", "transport/kivinterface.h", "transport is above proto"},
        {"transport/ethernet.cpp", "kivlib/kivlib.h", "kivlib is above transport"},
        {"commands/cli.cpp", "shell/cli.h", "shell is above commands"},
        {"kivlib/kivlib.cpp", "sim/scenario.h", "sim is not a layer of the program"},
        {"sim/sim_udp.cpp", "kivlib/kivlib.h", "sim may use only util, proto, transport"},
        {"sim/sim_udp.cpp", "commands/views.h", "sim may use only util, proto, transport"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // Each case gets a fresh TempDir holding the util/le.h to util/wipe.h include next to the
        // case's own file.
        const ProcResult r = CheckTree(dir, {{"util/le.h", "util/wipe.h"}, {c.file, c.include}});
        EXPECT_NE(r.status, 0) << c.file << " -> " << c.include;
        const std::string line = std::string(c.file) + " includes " + c.include + ": ";
        EXPECT_NE(r.err.find(line + c.rule), std::string::npos) << r.err;
        // A refusal must leave no layers.ok behind, and because the folder is new for each case,
        // any stamp found here came from this run.
        std::ifstream stamp(dir.file("layers.ok"));
        EXPECT_FALSE(stamp.good()) << "no stamp after a refusal";
    }
}

TEST(LayerCheck, AcceptsIncludesOfLowerLayers) {
    TempDir dir;
    const ProcResult r = CheckTree(dir, {
                                            {"console/output.cpp", "util/le.h"},
                                            {"proto/frame.h", "util/le.h"},
                                            {"transport/session.h", "proto/frame.h"},
                                            {"kivlib/kivlib.h", "transport/session.h"},
                                            {"saslib/sas.h", "proto/smart.h"},
                                            {"commands/vsf.cpp", "kivlib/kivlib.h"},
                                            {"commands/sas.cpp", "saslib/sas.h"},
                                            {"shell/cli.cpp", "commands/vsf.h"},
                                            {"sim/sim.cpp", "transport/platform.h"},
                                            {"sim/model.cpp", "kivlib/setup_records.h"},
                                            {"sim/sas.cpp", "saslib/sas_records.h"},
                                        });
    EXPECT_EQ(r.status, 0) << r.err;
    // A passing tree must produce the stamp named by STAMP.
    std::ifstream stamp(dir.file("layers.ok"));
    EXPECT_TRUE(stamp.good());
}

TEST(LayerCheck, TheSourceTreeKeepsItsLayers) {
    // No STAMP is passed for the real source folder, so only the exit status is checked.
    const ProcResult r = RunHostProgram(
        ZV_CMAKE_COMMAND, {"-DSRC=" ZV_SOURCE_DIR, "-P", std::string(ZV_SOURCE_DIR) + "/cmake/check_layers.cmake"});
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
