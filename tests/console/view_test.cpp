// Views and their two printers: the line templates (every conversion the
// displays use), the JSON writer's escaping, and the JSON form of a view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/document.h"
#include "console/json.h"
#include "console/view.h"
#include "json_check.h"

using namespace zv;

namespace {

std::string Fmt(const char* tmpl, std::vector<Value> values) {
    std::vector<const Value*> args;
    for (const Value& v : values) args.push_back(&v);
    return FormatTemplate(tmpl, args);
}

// Each conversion as the displays write it, against what printf gives.
TEST(FormatTemplate, ConversionsOfTheDisplays) {
    struct Case {
        const char* tmpl;
        Value value;
        const char* expected;
    } const cases[] = {
        {"%d", Value(-16), "-16"},
        {"%2d", Value(7u), " 7"},
        {"%-4d", Value(3), "3   "},
        {"%02d", Value(uint8_t{5}), "05"},
        {"%03d", Value(1), "001"},
        {"%5d", Value(uint8_t{255}), "  255"},
        {"%-2d", Value(-1), "-1"},
        {"%u", Value(uint32_t{4294967280u}), "4294967280"},
        {"%u", Value(int32_t{-16}), "4294967280"},     // int to unsigned, as C converts it
        {"%ld", Value(uint32_t{4294967280u}), "4294967280"},   // the value's own type decides
        {"%lld", Value(int64_t{-5}), "-5"},
        {"%x", Value(255), "ff"},
        {"%X", Value(255u), "FF"},
        {"0x%.16llX", Value(uint64_t{0x1234}), "0x0000000000001234"},
        {"%llX", Value(uint64_t{0x5000CCA000000001ull}), "5000CCA000000001"},
        {"%s", Value("text"), "text"},
        {"%3s", Value(12u), " 12"},                     // a number under %s prints its digits
        {"%-7s", Value("Slot 1"), "Slot 1 "},
        {"%16s", Value("Alpha"), "           Alpha"},
        {"%-16.16s", Value("Seventeen chars!!"), "Seventeen chars!"},
        {"%-30.30s", Value("N.A."), "N.A.                          "},
        {"%-20.20s", Value("CPU Temperature"), "CPU Temperature     "},
        {"%14s", Value("Normal"), "        Normal"},
        {"%.1f", Value::Real(4000.04, 1), "4000.0"},
        {"%6.1lf", Value::Real(0.0, 1), "   0.0"},
        {"%8.1fGB", Value::Real(10000.8, 1), " 10000.8GB"},
        {"%2.3lf", Value::Real(12.1234, 3), "12.123"},
        {"%-5.2lf", Value::Real(5.0, 2), "5.00 "},
        {"%3.1f%%", Value::Real(52.3, 1), "52.3%"},
        {"%c", Value("Q"), "Q"},
        {"%%", Value(), "%"},
        {"%s", Value(), ""},                              // null prints nothing
        {"end %", Value(), "end %"},                      // a lone % at the end stays
    };
    for (const Case& c : cases) EXPECT_EQ(Fmt(c.tmpl, {c.value}), c.expected) << c.tmpl;
}

TEST(FormatTemplate, FieldsAreTakenInOrderAndMissingOnesPrintEmpty) {
    EXPECT_EQ(Fmt("%2d  %16s %5d\n", {Value(1), Value("Alpha"), Value(4)}), " 1             Alpha     4\n");
    EXPECT_EQ(Fmt("[%s|%d]", {Value("a")}), "[a|]");
}

TEST(FormatTemplate, FirmwareTextsCannotDriveTheTerminal) {
    const Value fw = Value::Firmware(std::string("A\x1b[2J\x07\x7f\nB\tC", 11));
    EXPECT_EQ(Fmt("%s", {fw}), "A?[2J???B?C");
    EXPECT_EQ(Fmt("%-12s|", {fw}), "A?[2J???B?C |");
    EXPECT_EQ(Fmt("%c", {Value::Firmware("\x1b")}), "?");
    // Our own texts are printed as they are.
    EXPECT_EQ(Fmt("%s", {Value("a\tb")}), "a\tb");
}

// C1 controls (0x80 to 0x9F) act on 8-bit terminals (0x9B starts an escape
// sequence); the bytes either side of them print as they are.
TEST(FormatTemplate, FirmwareC1BytesPrintAsQuestionMarks) {
    const Value fw = Value::Firmware(std::string("\x7e\x80\x9b[2J\x9f\xa0\xff", 8));
    EXPECT_EQ(Fmt("%s", {fw}), std::string("\x7e??[2J?\xa0\xff", 8));
    EXPECT_EQ(Fmt("%c", {Value::Firmware("\x9b")}), "?");
    EXPECT_EQ(Fmt("%c", {Value::Firmware("\xa0")}), "\xa0");
}

TEST(JsonQuote, EscapesControlAndNonUtf8Bytes) {
    struct Case {
        std::string in;
        const char* out;
    } const cases[] = {
        {"plain", "\"plain\""},
        {"q\"b\\", "\"q\\\"b\\\\\""},
        {"\n\t\r", "\"\\n\\t\\r\""},
        {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\\u007f\""},
        {"\x1b[2J", "\"\\u001b[2J\""},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},                 // valid UTF-8 stays
        {"\xe2\x82\xac\xf0\x9f\x92\xbe", "\"\xe2\x82\xac\xf0\x9f\x92\xbe\""},
        {"\xff\xfe", "\"\\u00ff\\u00fe\""},                  // not UTF-8: the byte's value
        {"\xc3", "\"\\u00c3\""},                             // cut sequence
        {"\xc0\xaf", "\"\\u00c0\\u00af\""},                  // overlong
        {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},        // a surrogate
        {"\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},   // above U+10FFFF
    };
    std::vector<std::string> quoted;
    for (const Case& c : cases) {
        const std::string q = JsonQuote(c.in);
        EXPECT_EQ(q, c.out);
        quoted.push_back(q);
    }
    // Every single byte value yields valid JSON.
    for (int b = 0; b < 256; ++b) quoted.push_back(JsonQuote(std::string(1, static_cast<char>(b)) + "x"));
    EXPECT_EQ(zvtest::CheckJsonValues(quoted), "");
}

TEST(JsonWriter, NumbersAndNesting) {
    JsonWriter w;
    w.BeginObject();
    w.Key("i");
    w.Int(-5);
    w.Key("u");
    w.UInt(18446744073709551615ull);
    w.Key("r1");
    w.Real(4000.04, 1);
    w.Key("r");
    w.Real(0.1);
    w.Key("inf");
    w.Real(1.0 / 0.0);
    w.Key("list");
    w.BeginArray();
    w.Bool(true);
    w.Null();
    w.BeginObject();
    w.EndObject();
    w.EndArray();
    w.EndObject();
    EXPECT_EQ(w.str(), "{\"i\":-5,\"u\":18446744073709551615,\"r1\":4000.0,\"r\":0.1,\"inf\":null,"
                       "\"list\":[true,null,{}]}");
    EXPECT_EQ(zvtest::CheckJsonValue(w.str()), "");
}

// A view with a line, a group, a list and notes: the text printer and the
// JSON printer read the same fields.
TEST(View, BothPrintersReadTheSameFields) {
    View v;
    v.Text("Title\n");
    v.Line("Name : %s (%d)\n", {F("name", Value::Firmware("N\x01")), F("count", 3)});
    v.Line("Flag : %s\n", {F("flag", Value::Bool(true), "Enabled"), J("extra", 1.5), T("")});
    View& g = v.Group("group");
    g.Line("%s\n", {F("inner", "x")});
    ViewList& rows = v.List("rows");
    rows.Row().Line("%2d %s\n", {F("number", 1), F("state", Value::Null(), "N.A.")});
    rows.Row().Line("%2d %s\n", {F("number", 2), F("state", "Normal")});
    v.Note(NoteKind::Error, "Bad");
    v.Result(18);
    EXPECT_EQ(RenderText(v), "Title\nName : N? (3)\nFlag : Enabled\nx\n 1 N.A.\n 2 Normal\nErrMsg: Bad\n"
                             "GuiErrMsg<0x12>: No Such Device.\n");
    JsonWriter w;
    std::vector<ViewNote> notes;
    w.BeginObject();
    RenderJsonMembers(v, w, &notes);
    w.EndObject();
    EXPECT_EQ(w.str(), "{\"name\":\"N\\u0001\",\"count\":3,\"flag\":true,\"extra\":1.5,\"group\":{\"inner\":\"x\"},"
                       "\"rows\":[{\"number\":1,\"state\":null},{\"number\":2,\"state\":\"Normal\"}]}");
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].kind, NoteKind::Error);
    EXPECT_EQ(notes[0].text, "Bad");
    EXPECT_EQ(notes[1].kind, NoteKind::Result);
    EXPECT_EQ(notes[1].code, 18u);
    EXPECT_EQ(notes[1].text, "No Such Device.");
}

// A command's data gathers the members of every view it shows. A name shown
// more than once (one key file per volume set) becomes the list of its
// values in the order shown, in the place it was first shown; the others
// keep their single value. No name appears twice in the object.
TEST(DocData, ANameShownTwiceHoldsTheListOfItsValues) {
    DocData data;
    std::vector<ViewNote> notes;
    EXPECT_EQ(data.Json(), "{}");
    for (int k = 1; k <= 3; ++k) {
        View v;
        v.Group("key_file").Json({J("path", "k" + std::to_string(k))});
        if (k == 1) v.Line("%d\n", {F("count", 7)});
        v.Result(0);
        data.Add(v, &notes);
    }
    View rows;
    ViewList& list = rows.List("rows");
    list.Row().Json({J("n", 1)});
    data.Add(rows, &notes);
    data.Add(rows, &notes);
    const std::string json = data.Json();
    EXPECT_EQ(json, "{\"key_file\":[{\"path\":\"k1\"},{\"path\":\"k2\"},{\"path\":\"k3\"}],\"count\":7,"
                    "\"rows\":[[{\"n\":1}],[{\"n\":1}]]}");
    EXPECT_EQ(zvtest::CheckJsonValue(json), "");
    EXPECT_EQ(notes.size(), 3u);   // the three result notes, in order
}

// The tests' strict checker refuses a name given twice at any depth, the
// constants python's parser takes by default, bytes that are not UTF-8,
// raw control characters and what the number grammar does not allow.
TEST(DocData, StrictCheckerRefusesWhatJsonDoesNotAllow) {
    const std::vector<std::string> bad = {
        "{\"a\":1,\"a\":2}", "{\"data\":{\"key_file\":{},\"key_file\":{}}}", "[{\"x\":[{\"b\":1,\"b\":1}]}]",
        "NaN", "[Infinity]", "-Infinity", "\"\xff\"", "\"a\tb\"", "01", "1.", ".5", "+1", "[1,]",
        "{\"a\":1} {}", "'a'", ""};
    // One run reports each value that fails by its position.
    const std::string report = zvtest::CheckJsonValues(bad);
    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_NE(report.find("value " + std::to_string(i) + ": "), std::string::npos) << bad[i] << "\n" << report;
    EXPECT_EQ(zvtest::CheckJsonValues({"{\"a\":{\"a\":1},\"b\":[{\"a\":1},{\"a\":2}]}", " [1e5, -0.5E-3] ",
                                       "\"caf\xc3\xa9 \\u00e9\"", "null"}),
              "");
}

}  // namespace
