// The fake SCSI device tree: the files as the kernel shows them, and a tree
// written again over an older one.
#include "local_env.h"
#include "sim/drv_tree.h"
#include "transport/sgscan.h"

namespace zv {
namespace test {
namespace {

using sim::FakeScsiNode;

FakeScsiNode Node(int host, int target, int sg, const std::string& vendor) {
    FakeScsiNode n;
    n.host = host;
    n.target = target;
    n.sg = sg;
    n.vendor = vendor;
    return n;
}

TEST(FakeScsiTree, FilesAsTheKernelShowsThem) {
    TempDir dir;
    FakeScsiNode raid = Node(1, 16, 2, "Movra");
    raid.type = "3";
    std::string err;
    ASSERT_TRUE(sim::WriteFakeScsiTree(dir.path(), {Node(0, 0, 0, "ATA"), raid}, true, &err)) << err;
    const std::string dev = dir.path() + "/sys/bus/scsi/devices/1:0:16:0";
    EXPECT_EQ("Movra   \n", ReadFile(dev + "/vendor"));
    EXPECT_EQ("3\n", ReadFile(dev + "/type"));
    EXPECT_EQ("running\n", ReadFile(dev + "/state"));
    EXPECT_EQ("21:2\n", ReadFile(dev + "/generic/dev"));
    EXPECT_EQ("Movra   \n", ReadFile(dir.path() + "/sys/class/scsi_generic/sg2/device/vendor"));
    EXPECT_EQ("0\t0\t0\t0\t0\t0\t1\t0\t1\n-1\t-1\t-1\t-1\t-1\t-1\t-1\t-1\t-1\n1\t0\t16\t0\t3\t0\t1\t0\t1\n",
              ReadFile(dir.path() + "/proc/scsi/sg/devices"));
    EXPECT_EQ("ATA     \tDisk            \t0001\n<no active device>\nMovra   \tDisk            \t0001\n",
              ReadFile(dir.path() + "/proc/scsi/sg/device_strs"));
}

// Writing a machine over an older one replaces the files and links that
// both have.
TEST(FakeScsiTree, WrittenAgainOverAnOlderTree) {
    TempDir dir;
    sim::SimScsiHost host(dir.path());
    sim::ScopedScsiPlatform use(&host);
    std::string err;
    ASSERT_TRUE(sim::WriteFakeScsiTree(dir.path(), {Node(0, 0, 0, "ATA"), Node(1, 136, 1, "Other")}, true, &err))
        << err;
    FakeScsiNode moved = Node(1, 136, 5, "Movra");
    ASSERT_TRUE(sim::WriteFakeScsiTree(dir.path(), {Node(0, 0, 0, "WDC"), moved}, true, &err)) << err;
    DeviceList list;
    ASSERT_EQ(2, list_sg_devices(&list));
    EXPECT_STREQ("WDC     ", list[0].vendor);
    EXPECT_STREQ("Movra   ", list[1].vendor);
    // The device's "generic" link now leads to the new node.
    EXPECT_STREQ("/dev/sg5", list[1].devicePath);
    EXPECT_EQ(5u, list[1].minor);
}

}  // namespace
}  // namespace test
}  // namespace zv
