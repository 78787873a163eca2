// The shipped x86-64 binary, unmodified, on a simulated machine whose SAS
// adapter carries a scenario's devices (zodiviz-sgsim --sas-scenario): every
// device kind listed and shown, settings changed and read back, a slot lamp,
// the event ring, firmware updates and refusals. Needs root and a native
// run; elsewhere these tests are skipped (the in-process tests in
// tests/commands cover both builds).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "json_check.h"
#include "local_env.h"
#include "sgsim_skip.h"

namespace zv {
namespace test {
namespace {

class SasE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* why = zvtest::SgsimUnavailable()) GTEST_SKIP() << why;
        scenario_ = std::string(ZV_SOURCE_DIR) + "/sim/scenarios/hba.scn";
    }
    // Runs the tool in one-shot form with `args` (or interactively with
    // `input`) on a machine with the adapter on sg0; returns the exit status.
    int Run(const std::string& args, const std::string& input = "", const std::string& scenario = "") {
#ifdef ZV_SGSIM_PATH
        const std::string in = dir_.path() + "/stdin", o = dir_.path() + "/stdout", e = dir_.path() + "/stderr";
        EXPECT_TRUE(WriteText(in, input));
        const std::string cmd = prefix_ + std::string(ZV_SGSIM_PATH) + " --sas-scenario 0=" +
                                (scenario.empty() ? scenario_ : scenario) + simOptions_ + " -- " + ZV_TOOL_PATH +
                                " " + args + " <" + in + " >" + o + " 2>" + e;
        const int st = std::system(cmd.c_str());
        out_ = ReadFile(o);
        err_ = ReadFile(e);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
#else
        (void)args;
        (void)input;
        (void)scenario;
        return -1;
#endif
    }
    bool Has(const std::string& text) const { return out_.find(text) != std::string::npos; }

    TempDir dir_;
    std::string scenario_, out_, err_;
    std::string simOptions_;   // more options of the simulated machine (" --fault 0=...")
    std::string prefix_;       // shell words before the simulator ("ulimit -v N; ")
};

TEST_F(SasE2ETest, EveryDeviceKindListedAndShown) {
    struct {
        const char* args;
        const char* shows;
    } cases[] = {
        {"sys info", "Maximum Supported Device    : 128\n"},
        {"disk info", "<< Port Multiplier#1 : 0x197B:0x325 >>\n"
                      "  1  0:0   SLOT 00  Movra ST1000 SATA         PMA0001         FW10      931.3GB\n"},
        {"disk info no=8", "Parent                             : Movra    JBOD Enclosure   0100\n"},
        {"disk info no=9", "Type                               : Logical Unit\n"},
        {"pm info", "  1  197B         325          2            1            5           \n"},
        {"expander info", "  2 Movra           SAS2 Edge            0200         50-01-B4-D5-00-00-00-7F\n"},
        {"expander info no=1", "Total # Of PHYs     : 24\n"},
        {"enclosure info", "  2 Movra           Direct Enclosure     0300        \n"},
        {"hw info", "  Hot Spot         : 61 C (OT WARNING)\n"},
        {"disk smartdata no=3", "  5 Reallocated Sector Count      0x0f    30    30    36           12  Failure\n"},
        {"dbg sdinfo id=5", "Getting HDD#5 Info...\n"},
        {"dbg pageinfo id=128 p=1", " Address = "},
        {"dbg flashinfo", "Flash Size = 65536\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(0, Run(std::string("curctrl=1 ") + c.args)) << c.args << out_ << err_;
        EXPECT_TRUE(Has(c.shows)) << c.args << "\n" << out_;
        EXPECT_TRUE(Has("GuiErrMsg<0x00>: Success.\n")) << c.args << "\n" << out_;
    }
    EXPECT_EQ(0, Run("output=json disk info no=2"));
    EXPECT_EQ(zvtest::CheckJson({out_, 0}), "");   // strictly: no name twice
    EXPECT_TRUE(Has("\"rotation_rate_rpm\"")) << out_;
    EXPECT_TRUE(Has("\"model\": \"Movra SSD 256\"") || Has("\"model\":\"Movra SSD 256\"")) << out_;
}

TEST_F(SasE2ETest, SettingsSlotLampEventsInOneSession) {
    // One interactive session keeps the simulated machine's state.
    EXPECT_EQ(255, Run("", "disk cachemode no=1 p=0\ndisk smartmode no=1 p=0\ndisk speedmode no=1 p=2\n"
                           "disk info no=1\ndisk identify no=8\ndbg pageinfo id=128 p=2\ndisk identify no=8\n"
                           "dbg pageinfo id=128 p=2\nenc identify no=1 p=1\n"
                           "sys speedmode p=3\nsys info\nevent info\nevent clear\nevent info\nexit\n"));
    EXPECT_TRUE(Has("Write Cache                        : Disabled\n"
                    "S.M.A.R.T                          : Disabled\n"
                    "Current Speed                      : 6.0Gb/s\n"))
        << out_;
    EXPECT_TRUE(Has("Max PHY Link Rate           : 6.0G\n")) << out_;
    // Slot 5 of the enclosure (status element at 0x28): its identify bit
    // lit after the first identify, dark after the second.
    const std::string lit = "0020 | 01 00 00 00 01 00 00 00 01 00 02 00 ";
    const std::string dark = "0020 | 01 00 00 00 01 00 00 00 01 00 00 00 ";
    const size_t on = out_.find(lit);
    ASSERT_NE(std::string::npos, on) << out_;
    EXPECT_NE(std::string::npos, out_.find(dark, on)) << out_;
    EXPECT_TRUE(Has("PM#1 Slot#1      H.D.D write cache mode disabled")) << out_;
    EXPECT_TRUE(Has("PM#1 Slot#1      H.D.D S.M.A.R.T disabled")) << out_;
    const size_t clear = out_.rfind("Date-Time ");
    ASSERT_NE(std::string::npos, clear);
    EXPECT_EQ(std::string::npos, out_.find("Device Added", clear)) << "the ring was cleared\n" << out_;
    EXPECT_EQ(std::string::npos, out_.find("ErrMsg: ")) << out_;
}

TEST_F(SasE2ETest, FirmwareOfADiskAnExpanderAnEnclosureAndTheAdapter) {
    const std::string img = dir_.path() + "/fw.bin";
    ASSERT_TRUE(WriteText(img, std::string(2048, 'F')));
    struct {
        const char* args;
        const char* shows;
    } cases[] = {
        {"disk updatefw no=1 path=", "Message: Please Restart(Power OFF->ON) To Take Effect\n"},
        {"expander updatefw no=1 type=6 path=", "Message: Please Wait, It May Take 1 To 5 Minutes\n"},
        {"enclosure updatefw no=1 path=", "Message: Updating...Please Wait, It May Take 1 To 5 Minutes\n"},
        {"sys updatebios path=", "Message: Please Restart HBA To Take Effect\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(0, Run(std::string("curctrl=1 ") + c.args + img)) << c.args << out_;
        EXPECT_TRUE(Has(c.shows)) << c.args << "\n" << out_;
        EXPECT_TRUE(Has("GuiErrMsg<0x00>: Success.\n")) << c.args << "\n" << out_;
    }
}

TEST_F(SasE2ETest, Refusals) {
    const std::string odd = dir_.path() + "/odd.bin";
    ASSERT_TRUE(WriteText(odd, std::string(1000, 'x')));
    struct {
        std::string args;
        int status;
        const char* shows;
    } cases[] = {
        {"disk updatefw no=1 path=" + odd, 6, "ErrMsg: Failed To Update Firmware\nGuiErrMsg<0x06>"},
        {"disk updatefw no=2 path=" + odd, 6, "ErrMsg: Failed To Update Firmware\n"},
        {"enclosure updatefw no=0 path=" + odd, 1, "ErrMsg: Enclosure# Is Missing.\n"},
        {"expander updatefw no=2 type=1 path=" + odd, 1, "ErrMsg: No Such Device\n"},
        {"enclosure updatefw no=2 path=" + odd, 1, "ErrMsg: This Enclosure Does Not Support Firmware Update\n"},
        {"disk smartmode no=1 p=256", 1, "ErrMsg: Invalid Parameter.\n"},
        {"disk speedmode no=1 p=3", 71, "GuiErrMsg<0x47>: Invalid Parameter.\n"},
        {"disk smartdata no=8", 1, "ErrMsg: Drive# Is Not SATA H.D.D\n"},
        {"disk info no=4", 18, "GuiErrMsg<0x12>: No Such Device.\n"},
        {"sys updatebios path=" + dir_.path() + "/none.bin", 7, "GuiErrMsg<0x07>: Failed To Open File.\n"},
        {"dbg", 254, "Invalid Command."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.status, Run("curctrl=1 " + c.args)) << c.args << "\n" << out_;
        EXPECT_TRUE(Has(c.shows)) << c.args << "\n" << out_;
    }
}

// Ctrl-C in the middle of the adapter's flash: the simulated adapter sends
// SIGINT to the tool when block 29 of 128 arrives, and answers it late. The
// flash is finished and reported first; the tool then ends as SIGINT ends
// it (the simulator reports 128 + 2).
TEST_F(SasE2ETest, InterruptDuringTheAdapterFlashWaitsForTheLastBlock) {
    std::string image(65536, '\0');
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 31 + i / 509);
    const std::string img = dir_.path() + "/bios.bin", flash = dir_.path() + "/flash", reqs = dir_.path() + "/reqs";
    ASSERT_TRUE(WriteText(img, image));
    simOptions_ = " --fault 0=signal=2,code=246,fn=3,after=28,count=1 --fault 0=delay=300,code=246,fn=3,after=28,count=1"
                  " --flash 0=" + flash + " --requests " + reqs;
    EXPECT_EQ(128 + SIGINT, Run("curctrl=1 sys updatebios path=" + img)) << out_ << err_;
    EXPECT_NE(std::string::npos,
              out_.find("Message: Please Restart HBA To Take Effect\n"
                        "Message: SIGINT Was Held Until The Flash Update Ended\n"
                        "GuiErrMsg<0x00>: Success.\n"))
        << out_;
    // The flash holds the whole image, the last byte its closing checksum.
    const std::string got = ReadFile(flash);
    ASSERT_EQ(image.size(), got.size());
    EXPECT_EQ(0, std::memcmp(got.data(), image.data(), image.size() - 1));
    uint8_t sum = 0;
    for (size_t i = got.size() - 256; i < got.size(); ++i) sum = static_cast<uint8_t>(sum + got[i]);
    EXPECT_EQ(0, sum);
    // One erase and 128 block writes.
    const std::string r = ReadFile(reqs);
    size_t erases = 0, writes = 0;
    for (size_t at = r.find(" 246/"); at != std::string::npos; at = r.find(" 246/", at + 1)) {
        if (r.compare(at, 7, " 246/2 ") == 0 || r.compare(at, 7, " 246/2\n") == 0) ++erases;
        if (r.compare(at, 7, " 246/3 ") == 0 || r.compare(at, 7, " 246/3\n") == 0) ++writes;
    }
    EXPECT_EQ(1u, erases) << r;
    EXPECT_EQ(128u, writes) << r;
}

// A 1.5 GB image (a sparse file) in a tool whose memory is limited: refused
// for its size, nothing erased, where reading it whole used to abort.
TEST_F(SasE2ETest, HugeAdapterImageIsRefusedBeforeItIsRead) {
    const std::string big = dir_.path() + "/huge.bin", reqs = dir_.path() + "/reqs";
    const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, ::ftruncate(fd, off_t{1536} << 20));
    ::close(fd);
#ifndef ZV_SANITIZED_BUILD
    // (A sanitizer's shadow memory does not fit such a limit: there the
    // refusal and the empty request log show it all the same.)
    prefix_ = "ulimit -v 262144; ";
#endif
    simOptions_ = " --requests " + reqs;
    EXPECT_EQ(6, Run("curctrl=1 sys updatebios path=" + big)) << out_ << err_;
    EXPECT_TRUE(Has("GuiErrMsg<0x06>: The Wrong Parameter(s).\n")) << out_;
    EXPECT_EQ(std::string::npos, ReadFile(reqs).find(" 246/2")) << "nothing erased";
}

TEST_F(SasE2ETest, DefaultMachineAdapterCarriesATopology) {
#ifdef ZV_SGSIM_PATH
    // The adapter's number in the default machine's list.
    const std::string o = dir_.path() + "/out";
    std::string cmd = std::string(ZV_SGSIM_PATH) + " -- " + ZV_TOOL_PATH + " main >" + o + " 2>&1";
    ASSERT_EQ(0, std::system(cmd.c_str()));
    const std::string list = ReadFile(o);
    const size_t at = list.find("SAS Adapter");
    ASSERT_NE(std::string::npos, at) << list;
    const size_t line = list.rfind("] ", at);
    ASSERT_NE(std::string::npos, line) << list;
    const int number = std::atoi(list.c_str() + line + 2);
    cmd = std::string(ZV_SGSIM_PATH) + " -- " + ZV_TOOL_PATH + " curctrl=" + std::to_string(number) + " disk info >" +
          o + " 2>&1";
    const int st = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << ReadFile(o);
    EXPECT_NE(std::string::npos, ReadFile(o).find("<< Enclosure#1(Exp#1) : ")) << ReadFile(o);
    EXPECT_NE(std::string::npos, ReadFile(o).find("<< Port Multiplier#1 : ")) << ReadFile(o);
#endif
}

}  // namespace
}  // namespace test
}  // namespace zv
