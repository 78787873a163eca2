// The configuration file of the setup data: sealing a saved file (identify
// block, fields a file does not keep), the sizes each layout takes, the
// model comparison, the fibre-channel restore image with its layout-2 to
// layout-3 conversion, and the field-by-field restore.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "kivlib/config_file.h"
#include "setup_rig.h"

using namespace zv;
using namespace zv::test;

namespace {

using Block = uint8_t[kConfigIdentifyBlock];

void Identify(Block& b, const char* text, const char* model) {
    std::memset(b, 0, sizeof b);
    std::memcpy(b, text, std::strlen(text));
    std::memcpy(b + 20, model, std::strlen(model));
}

const uint32_t kNotKept[] = {20, 21, 22, 28, 31, 76};

}  // namespace

TEST(ConfigFile, SealedFilesKeepEverySavedFieldAndTheIdentifyBlock) {
    for (int layout = 0; layout < 4; ++layout) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        const uint32_t size = ConfigFileSize(layout);
        ASSERT_EQ(layout == 3 ? 98368u : 40960u, size);
        std::vector<uint8_t> file(size, 0xA5);
        Block id;
        Identify(id, "Movra RAID Subsystem", "KIV-1882");
        SealConfigFile(file.data(), size, layout, id);
        EXPECT_EQ(0, std::memcmp(file.data() + size - 64, id, 64));
        EXPECT_EQ(0, file[size - 20]) << "the last 20 bytes are zero";
        for (uint32_t f : kNotKept) {
            CFieldInfo place;
            ASSERT_TRUE(gettablefieldinfo(layout, f, &place));
            for (int64_t i = 0; i < place.length; ++i)
                ASSERT_EQ(0, file[static_cast<size_t>(place.offset + i)]) << "field " << f;
        }
        // Everything else is as it was read: the password is at 73..87, the
        // byte before and after it stays.
        EXPECT_EQ(0xA5, file[71]);
        EXPECT_EQ(0xA5, file[104]);
        EXPECT_EQ(0xA5, file[size - 65]);
    }
}

TEST(ConfigFile, SizesEachLayoutTakes) {
    const struct {
        uint64_t size;
        int layout;
        bool fibre;
        bool fits;
    } cases[] = {
        {40960, 0, false, true},  {40959, 0, false, false}, {40961, 0, false, false},
        {98368, 0, false, false}, {40960, 1, true, true},   {40960, 2, true, true},
        {98368, 2, true, false},  {98368, 3, true, true},   {40960, 3, true, true},
        {40960, 3, false, false}, {98367, 3, true, false},  {0, 0, false, false},
        {40960, -1, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.fits, ConfigFileFits(c.size, c.layout, c.fibre)) << c.size << " " << c.layout << " " << c.fibre;
}

TEST(ConfigFile, TheModelMustBeTheSameLetterCaseAside) {
    Block ctrl, file;
    Identify(ctrl, "Movra RAID Subsystem", "KIV-1882");
    const struct {
        const char* text;
        const char* model;
        bool same;
    } cases[] = {
        {"Movra RAID Subsystem", "KIV-1882", true},
        {"MOVRA raid SUBSYSTEM", "kiv-1882", true},
        {"Movra RAID Subsystem", "KIV-1883", false},
        {"Movra JBOD Subsystem", "KIV-1882", false},
        {"Movra RAID Subsystem", "KIV-188", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        Identify(file, c.text, c.model);
        EXPECT_EQ(c.same, SameControllerModel(ctrl, file)) << c.text << "/" << c.model;
    }
    // An empty identification never matches, not even an empty one.
    Block empty = {0};
    EXPECT_FALSE(SameControllerModel(empty, empty));
    // A short identification text still has its model compared.
    Identify(ctrl, "Movra RAID", "KIV-1882");
    Identify(file, "Movra RAID", "KIV-1680");
    EXPECT_FALSE(SameControllerModel(ctrl, file));
    Identify(file, "movra raid", "KIV-1882");
    EXPECT_TRUE(SameControllerModel(ctrl, file));
}

TEST(ConfigFile, ALayoutTwoFileIsWidenedForLayoutThree) {
    std::vector<uint8_t> file(kConfigFileSmall);
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 13 + 1);
    std::vector<uint8_t> image(kFibreRestoreImage, 0);
    ASSERT_TRUE(BuildFibreRestoreImage(file.data(), file.size(), 3, image.data()));
    EXPECT_EQ(0, std::memcmp(image.data(), file.data(), 1284)) << "bytes 0..1283 in place";
    // Host filter entry 1: file bytes 1444..1603 to image bytes 5380..5539,
    // the rest of its 640 bytes zero.
    EXPECT_EQ(0, std::memcmp(image.data() + 5380, file.data() + 1444, 160));
    EXPECT_EQ(0, image[5540]);
    EXPECT_EQ(0, image[6019]);
    EXPECT_EQ(0, std::memcmp(image.data() + 4740 + 640 * 127, file.data() + 1284 + 160 * 127, 160));
    // The host name list beyond layout 2's 640 bytes stays zero.
    EXPECT_EQ(0, image[1284]);
    EXPECT_EQ(0, image[4739]);
    // Fields 73 on move by 64896 bytes.
    EXPECT_EQ(0, std::memcmp(image.data() + 86660, file.data() + 21764, 11004));
    EXPECT_EQ(0, image[97664]);

    // Any other file is copied as it is (its identify block left out).
    for (int layout : {1, 2}) {
        std::fill(image.begin(), image.end(), 0);
        ASSERT_TRUE(BuildFibreRestoreImage(file.data(), file.size(), layout, image.data()));
        EXPECT_EQ(0, std::memcmp(image.data(), file.data(), kConfigFileSmall - 64));
        EXPECT_EQ(0, image[kConfigFileSmall - 64]);
    }
    std::vector<uint8_t> large(kConfigFileLarge, 0x5C);
    ASSERT_TRUE(BuildFibreRestoreImage(large.data(), large.size(), 3, image.data()));
    EXPECT_EQ(0x5C, image[kFibreRestoreImage - 1]);
    EXPECT_FALSE(BuildFibreRestoreImage(large.data(), 63, 3, image.data()));
    EXPECT_FALSE(BuildFibreRestoreImage(large.data(), kConfigFileLarge + 64, 3, image.data()));
}

TEST(ConfigFileRestore, EveryRestoredFieldIsWrittenInFieldOrder) {
    for (int layout = 0; layout < 4; ++layout) {
        SCOPED_TRACE("layout " + std::to_string(layout));
        Rig rig(layout);
        const uint32_t size = kSetupDataBytes[layout];
        std::vector<uint8_t> data(size);
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 29 + 11);
        rig.Clear();
        ASSERT_EQ(0u, rig.lib.KivRestoreSetupFields(data.data(), data.size(), layout));

        // The writes, in order: each restored field of the layout from its
        // offset, in chunks of at most 512 bytes, with the data from there.
        std::vector<std::pair<uint32_t, uint32_t>> expected, sent;
        for (uint32_t f = 0; f < 118; ++f) {
            CFieldInfo place;
            gettablefieldinfo(layout, f, &place);
            if (!(gettablelist(f)->flags & SF_RESTORED) || !place.Exists()) continue;
            for (int64_t done = 0; done < place.length; done += 512)
                expected.emplace_back(static_cast<uint32_t>(place.offset + done),
                                      static_cast<uint32_t>(std::min<int64_t>(512, place.length - done)));
        }
        for (const Bytes& d : rig.fw->Ext(EXT_WRITE_SETUP_B)) {
            sent.emplace_back(rd32(d.data() + 11), rd16(d.data() + 15));
            ASSERT_EQ(0, std::memcmp(d.data() + 17, data.data() + sent.back().first, sent.back().second));
        }
        EXPECT_EQ(expected, sent);
        // The fields a file does not keep were never written: still zero.
        for (uint32_t f : kNotKept) {
            CFieldInfo place;
            gettablefieldinfo(layout, f, &place);
            for (int64_t i = 0; i < place.length; ++i)
                ASSERT_EQ(0, rig.fw->setup[static_cast<size_t>(place.offset + i)]) << "field " << f;
        }
        // Every restored field holds the data.
        for (uint32_t f = 0; f < 118; ++f) {
            CFieldInfo place;
            gettablefieldinfo(layout, f, &place);
            if (!(gettablelist(f)->flags & SF_RESTORED) || !place.Exists()) continue;
            ASSERT_EQ(0, std::memcmp(rig.fw->setup.data() + place.offset, data.data() + place.offset,
                                     static_cast<size_t>(place.length)))
                << "field " << f;
        }
    }
}

// The first failing write ends the restore, and the fields written before
// it, the failed one included, get the values read before the first write:
// all of them when the controller takes the writes back, and those it does
// not are named.
TEST(ConfigFileRestore, AFailingWriteIsRolledBack) {
    // The field at offset 16 (field 5); the fields before it lie at 0..15.
    CFieldInfo at16;
    uint32_t field16 = 0;
    while (field16 < 118 && !(gettablefieldinfo(0, field16, &at16) && at16.offset == 16)) ++field16;
    ASSERT_LT(field16, 118u);
    const struct {
        const char* what;
        int failures;   // writes at offset 16 that fail (each form counts)
        SetupRestoreOutcome outcome;
        std::vector<uint32_t> notPutBack;
    } cases[] = {
        {"the failed write only", 2, SetupRestoreOutcome::RolledBack, {}},
        {"its roll-back fails too", 4, SetupRestoreOutcome::LeftMixed, {field16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(0);
        for (size_t i = 0; i < rig.fw->setup.size(); ++i) rig.fw->setup[i] = static_cast<uint8_t>(i * 7 + 1);
        const Bytes before = rig.fw->setup;
        std::vector<uint8_t> data(kSetupDataBytes[0], 0x77);
        auto setup = rig.fw->answer;
        int left = c.failures;
        rig.fw->answer = [setup, &left](const FakeTransport::Request& r) {
            // Both forms of the write fail there.
            if (left > 0 && r.code == CMD_EXTENDED && r.data.size() > 14 &&
                ((r.data[9] == EXT_WRITE_SETUP_B && rd32(r.data.data() + 11) == 16) ||
                 (r.data[9] == EXT_WRITE_SETUP_A && rd16(r.data.data() + 11) == 16))) {
                --left;
                return Letter('O');
            }
            return setup(r);
        };
        rig.Clear();
        SetupRestoreReport report;
        EXPECT_EQ(79u, rig.lib.KivRestoreSetupFields(data.data(), data.size(), 0, &report));
        EXPECT_EQ(c.outcome, report.outcome);
        EXPECT_EQ(field16, report.failedField);
        EXPECT_EQ(c.notPutBack, report.notPutBack);
        // Every byte is as before: the fields before 16 were put back, and
        // nothing after the failed one was written.
        EXPECT_TRUE(before == rig.fw->setup)
            << "first difference at "
            << std::mismatch(before.begin(), before.end(), rig.fw->setup.begin()).first - before.begin();
        EXPECT_FALSE(rig.fw->Ext(EXT_GET_SETUP_PAGE).empty()) << "the settings are read first";
    }
}

// Where the settings cannot be put back: firmware that serves no setup
// pages (nothing was read to put back), and a controller that stops
// answering (it is asked twice, then left alone).
TEST(ConfigFileRestore, WhatCannotBePutBackIsNamed) {
    std::vector<uint32_t> upTo16;
    for (uint32_t f = 0; f < 118; ++f) {
        CFieldInfo place;
        if ((gettablelist(f)->flags & SF_RESTORED) && gettablefieldinfo(0, f, &place) && place.Exists() &&
            place.offset <= 16)
            upTo16.push_back(f);
    }
    ASSERT_GT(upTo16.size(), 2u);
    std::vector<uint8_t> data(kSetupDataBytes[0], 0x77);
    auto isWriteAt16 = [](const FakeTransport::Request& r) {
        return r.code == CMD_EXTENDED && r.data.size() > 14 &&
               ((r.data[9] == EXT_WRITE_SETUP_B && rd32(r.data.data() + 11) == 16) ||
                (r.data[9] == EXT_WRITE_SETUP_A && rd16(r.data.data() + 11) == 16));
    };
    {
        SCOPED_TRACE("no setup pages");
        Rig rig(0);
        std::memcpy(rig.lib.Sys().firmwareVersion, "V1.42 2009-01-01", 16);
        auto setup = rig.fw->answer;
        rig.fw->answer = [setup, isWriteAt16](const FakeTransport::Request& r) {
            return isWriteAt16(r) ? Letter('O') : setup(r);
        };
        rig.Clear();
        SetupRestoreReport report;
        EXPECT_EQ(79u, rig.lib.KivRestoreSetupFields(data.data(), data.size(), 0, &report));
        EXPECT_EQ(SetupRestoreOutcome::LeftMixed, report.outcome);
        EXPECT_EQ(upTo16, report.notPutBack);
        EXPECT_TRUE(rig.fw->Ext(EXT_GET_SETUP_PAGE).empty());
        EXPECT_EQ(0x77, rig.fw->setup[15]) << "written, and left so";
    }
    {
        SCOPED_TRACE("the controller stops answering");
        Rig rig(0);
        bool silent = false;
        size_t failedAt = 0;
        rig.fw->transportResult = [&](const FakeTransport::Request& r) -> int32_t {
            if (!silent && isWriteAt16(r)) {
                silent = true;
                failedAt = rig.fw->requests.size();
            }
            return silent ? IF_ERR_RECV_TIMEOUT : 0;
        };
        rig.Clear();
        SetupRestoreReport report;
        EXPECT_EQ(20u, rig.lib.KivRestoreSetupFields(data.data(), data.size(), 0, &report));
        EXPECT_EQ(SetupRestoreOutcome::LeftMixed, report.outcome);
        EXPECT_EQ(upTo16, report.notPutBack);
        // The failed write's short form, then one identify read for each of
        // two roll-back writes, unanswered; then no more.
        ASSERT_EQ(failedAt + 3, rig.fw->requests.size());
        EXPECT_EQ(CMD_IDENTIFY, rig.fw->requests[failedAt + 1].code);
        EXPECT_EQ(CMD_IDENTIFY, rig.fw->requests[failedAt + 2].code);
    }
}

// A failed read of the current settings writes nothing.
TEST(ConfigFileRestore, NothingIsWrittenWithoutTheCurrentSettings) {
    Rig rig(0);
    rig.fw->pageFault = [](uint8_t page) { return page == 1 ? Letter('O') : Bytes(); };
    std::vector<uint8_t> data(kSetupDataBytes[0], 0x77);
    rig.Clear();
    SetupRestoreReport report;
    EXPECT_EQ(79u, rig.lib.KivRestoreSetupFields(data.data(), data.size(), 0, &report));
    EXPECT_EQ(SetupRestoreOutcome::NothingWritten, report.outcome);
    EXPECT_TRUE(rig.fw->Ext(EXT_WRITE_SETUP_B).empty());
    EXPECT_TRUE(rig.fw->Ext(EXT_WRITE_SETUP_A).empty());
}

TEST(ConfigFileRestore, DataTooShortWritesNothing) {
    std::vector<uint8_t> data(kSetupDataBytes[0], 0x77);
    // Data too short for the layout's fields: nothing is written.
    Rig other(0);
    other.Clear();
    EXPECT_EQ(6u, other.lib.KivRestoreSetupFields(data.data(), 822, 0));
    EXPECT_TRUE(other.fw->Ext(EXT_WRITE_SETUP_B).empty());
}
