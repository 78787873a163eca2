// The SCSI generic scan over fake sysfs trees in temporary folders.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "local_env.h"
#include "transport/sgscan.h"

namespace zv {
namespace test {
namespace {

using sim::FakeScsiNode;

// Tests the SCSI generic scan against fake sysfs trees written into a temporary folder. SgScanTest
// writes nodes with WriteFakeScsiTree and installs a simulated host for the lifetime of each test.
// The tests then check the order and fields that list_sg_devices gives and single lookups by
// find_one_sg_device. They also compare the once-scanned SgDeviceList with the whole scan, and
// check bounded value reads and address parsing and sorting. Node fills in only a node's host,
// channel, target, lun and generic number.
FakeScsiNode Node(int h, int c, int t, int l, int sg) {
    FakeScsiNode n;
    n.host = h;
    n.channel = c;
    n.target = t;
    n.lun = l;
    n.sg = sg;
    return n;
}

// Members are built in declaration order: dir_ exists before host_ takes its path, and use_
// installs host_ last, so use_ is also the first torn down. Reordering them would give the host
// the path of a TempDir not yet built.
class SgScanTest : public ::testing::Test {
protected:
    void Write(const std::vector<FakeScsiNode>& nodes) {
        std::string err;
        // The error text from a failed write is printed with the assertion.
        ASSERT_TRUE(sim::WriteFakeScsiTree(dir_.path(), nodes, false, &err)) << err;
    }
    std::string Devices() const { return dir_.path() + "/sys/bus/scsi/devices"; }

    TempDir dir_;
    sim::SimScsiHost host_{dir_.path()};
    sim::ScopedScsiPlatform use_{&host_};
};

TEST_F(SgScanTest, ListsDevicesInNumericAddressOrder) {
    // Given out of order, the entries sort numerically by address: 0:0:2:0 comes before 0:0:10:0,
    // where a text sort would put 10 first, and host 1 comes last. The minor follows the sg
    // number, not the list position.
    Write({Node(1, 0, 0, 0, 0), Node(0, 0, 10, 0, 1), Node(0, 0, 2, 0, 2)});
    DeviceList list;
    ASSERT_EQ(3, list_sg_devices(&list));
    EXPECT_EQ(2, list[0].hctl.t);
    EXPECT_STREQ("/dev/sg2", list[0].devicePath);
    EXPECT_EQ(10, list[1].hctl.t);
    EXPECT_STREQ("/dev/sg1", list[1].devicePath);
    EXPECT_EQ(1, list[2].hctl.h);
    EXPECT_STREQ("/dev/sg0", list[2].devicePath);
    EXPECT_EQ(0u, list[2].minor);
    EXPECT_EQ(1u, list[1].minor);
}

TEST_F(SgScanTest, NameThatIsNoAddressSortsFirstAndStaysEmpty) {
    Write({Node(0, 0, 1, 0, 4)});
    // A directory named host:x is no H:C:T:L address, yet it still counts as an entry, sorts
    // before the address and keeps every field empty.
    ASSERT_EQ(0, mkdir((Devices() + "/host:x").c_str(), 0755));
    DeviceList list;
    ASSERT_EQ(2, list_sg_devices(&list));
    EXPECT_STREQ("", list[0].devicePath);
    EXPECT_STREQ("", list[0].vendor);
    EXPECT_STREQ("/dev/sg4", list[1].devicePath);
}

TEST_F(SgScanTest, EntryFieldsAsTheFilesHoldThem) {
    FakeScsiNode n = Node(2, 0, 136, 0, 7);
    n.vendor = "Movra";
    n.model = "SAS adapter";
    n.rev = "S001";
    n.type = "3";
    Write({n});
    DeviceList list;
    ASSERT_EQ(1, list_sg_devices(&list));
    // The kernel pads the inquiry strings; only the newline goes.
    EXPECT_STREQ("Movra   ", list[0].vendor);
    // Worked padding: the five-letter vendor gains three blanks to reach eight characters, and the
    // eleven-character model gains five to reach sixteen.
    EXPECT_STREQ("SAS adapter     ", list[0].model);
    EXPECT_STREQ("S001", list[0].rev);
    EXPECT_EQ(3, list[0].type);
    EXPECT_EQ(7u, list[0].minor);
    EXPECT_STREQ("/dev/sg7", list[0].devicePath);
}

struct LookupCase {
    const char* name;
    std::string type;
    FakeScsiNode::GenericLink link;
    bool found;
    const char* path;
};

class SgLookupTest : public SgScanTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(SgLookupTest, FindsTheGenericNodeOrLeavesOnlyTheAddress) {
    const LookupCase& c = GetParam();
    // Each case writes one node at 0:0:5:0 with sg 3. A generic link of either style with type 0
    // through 31 yields the path; type 32, -1 or text leaves it empty, as does having no link.
    FakeScsiNode n = Node(0, 0, 5, 0, 3);
    n.type = c.type;
    n.link = c.link;
    Write({n});
    _DEVICE_INFO e;
    // Zeroing first lets a failed lookup be checked as an empty path.
    std::memset(&e, 0, sizeof e);
    EXPECT_EQ(c.found, find_one_sg_device(Devices(), "0:0:5:0", &e));
    EXPECT_STREQ(c.path, e.devicePath);
    EXPECT_EQ(5, e.hctl.t);   // the address is always filled in
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SgLookupTest,
    ::testing::Values(LookupCase{"generic", "0", FakeScsiNode::GenericLink::kGeneric, true, "/dev/sg3"},
                      LookupCase{"oldstyle", "0", FakeScsiNode::GenericLink::kOldStyle, true, "/dev/sg3"},
                      LookupCase{"nolink", "0", FakeScsiNode::GenericLink::kNone, false, ""},
                      LookupCase{"type31", "31", FakeScsiNode::GenericLink::kGeneric, true, "/dev/sg3"},
                      LookupCase{"type32", "32", FakeScsiNode::GenericLink::kGeneric, false, ""},
                      LookupCase{"typeneg", "-1", FakeScsiNode::GenericLink::kGeneric, false, ""},
                      LookupCase{"typetext", "disk", FakeScsiNode::GenericLink::kGeneric, false, ""}),
    [](const ::testing::TestParamInfo<LookupCase>& i) { return std::string(i.param.name); });

// The list a discovery scans once gives, position for position, the entry
// the whole scan gives; the address is known before any file is read.
TEST_F(SgScanTest, ListScannedOnceGivesTheEntriesOfTheWholeScan) {
    FakeScsiNode adapter = Node(3, 0, 136, 0, 9);
    adapter.vendor = "Movra";
    adapter.type = "13";
    FakeScsiNode badType = Node(0, 0, 4, 0, 5);
    badType.type = "40";
    FakeScsiNode old = Node(0, 1, 0, 0, 6);
    old.link = FakeScsiNode::GenericLink::kOldStyle;
    FakeScsiNode none = Node(2, 0, 0, 7, 8);
    none.link = FakeScsiNode::GenericLink::kNone;
    // Seven nodes plus host:x give eight entries, covering a non-disk type, an out-of-range type,
    // an old-style link and no link.
    Write({Node(1, 0, 0, 0, 0), Node(0, 0, 10, 0, 1), Node(0, 0, 2, 0, 2), adapter, badType, old, none});
    ASSERT_EQ(0, mkdir((Devices() + "/host:x").c_str(), 0755));
    DeviceList whole;
    int count = list_sg_devices(&whole);
    ASSERT_EQ(8, count);
    SgDeviceList once;
    ASSERT_EQ(count, once.Count());
    for (int i = count - 1; i >= 0; --i) {   // any order of asking
        EXPECT_EQ(0, cmp_hctl(whole[i].hctl, once.Address(i))) << i;
        const _DEVICE_INFO* e = once.Entry(i);
        ASSERT_NE(nullptr, e);
        EXPECT_EQ(0, std::memcmp(&whole[i], e, sizeof *e)) << i;
        EXPECT_EQ(e, once.Entry(i));   // looked up once
    }
    // Positions past the end and below zero give null rather than an entry.
    EXPECT_EQ(nullptr, once.Entry(count));
    EXPECT_EQ(nullptr, once.Entry(-1));
}

TEST_F(SgScanTest, MissingSysfsGivesAnEmptyList) {
    DeviceList list;
    EXPECT_EQ(0, list_sg_devices(&list));
    // An empty list tests false.
    EXPECT_FALSE(list);
}

TEST_F(SgScanTest, ScanLeavesTheWorkingDirectoryAlone) {
    Write({Node(0, 0, 1, 0, 1)});
    char before[PATH_MAX], after[PATH_MAX];
    // A scan that changed directory while walking sysfs would show here as a different working
    // directory.
    ASSERT_TRUE(getcwd(before, sizeof before));
    DeviceList list;
    ASSERT_EQ(1, list_sg_devices(&list));
    ASSERT_TRUE(getcwd(after, sizeof after));
    EXPECT_STREQ(before, after);
}

TEST_F(SgScanTest, ValueReadIsBoundedToTheBuffer) {
    ASSERT_TRUE(WriteText(dir_.path() + "/long", std::string(600, 'x') + "\n"));
    ASSERT_TRUE(WriteText(dir_.path() + "/two", "one\n\n"));
    char small[8];
    // An 8-byte buffer holds seven characters and the terminator, so the 600-character line is cut
    // to seven x's. Only the first line of "two" is taken, and an absent file returns false.
    ASSERT_TRUE(get_value(dir_.path(), "long", small, sizeof small));
    EXPECT_STREQ("xxxxxxx", small);
    ASSERT_TRUE(get_value(dir_.path(), "two", small, sizeof small));
    EXPECT_STREQ("one", small);
    EXPECT_FALSE(get_value(dir_.path(), "absent", small, sizeof small));
}

TEST(SgAddressTest, ParseHctl) {
    struct {
        const char* text;
        bool ok;
        _HCTL want;
    } cases[] = {
        {"1:2:3:4", true, {1, 2, 3, 4}},
        {"0:0:136:0", true, {0, 0, 136, 0}},
        {"1:2:3", false, {}},
        {"a:0:0:0", false, {}},
        {"host:x", false, {}},
        {"99999999999:0:0:0", false, {}},
    };
    // Three parts, a non-numeric part, or a number past the int range fails; only successful
    // parses are compared with the wanted address.
    for (const auto& c : cases) {
        _HCTL h{};
        EXPECT_EQ(c.ok, parse_hctl(c.text, &h)) << c.text;
        if (c.ok) {
            EXPECT_EQ(0, cmp_hctl(h, c.want)) << c.text;
        }
    }
}

TEST(SgAddressTest, SortIsAConsistentOrder) {
    const char* names[] = {"x:y", "host:z", "0:0:2:0", "0:0:10:0", "1:0:0:0"};
    // The sort must be zero against itself and antisymmetric for every pair. Two non-addresses
    // compare equal, a non-address sorts before any address, and addresses compare part by part
    // numerically.
    for (const char* a : names) {
        EXPECT_EQ(0, sdev_scandir_sort(a, a)) << a;
        for (const char* b : names) EXPECT_EQ(-sdev_scandir_sort(b, a), sdev_scandir_sort(a, b)) << a << " " << b;
    }
    EXPECT_EQ(0, sdev_scandir_sort("x:y", "host:z"));
    EXPECT_EQ(-1, sdev_scandir_sort("x:y", "0:0:0:0"));
    EXPECT_EQ(-1, sdev_scandir_sort("0:0:2:0", "0:0:10:0"));
    EXPECT_EQ(1, sdev_scandir_sort("1:0:0:0", "0:5:5:5"));
}

}  // namespace
}  // namespace test
}  // namespace zv
