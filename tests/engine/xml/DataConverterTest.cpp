/*
 * Tests the conversion between tables and XML in both directions. WriteTableToXml and
 * ReadTableFromXml work on files in a typed format, TableToXml and XmlToTable do the same on a
 * document in memory, and AnyXmlToTable works out the types of game data that carries no type
 * marks. The fixture supplies a save folder, named by a leading colon in a path, where tests plant
 * damaged files and look at the raw text and the backups. Much of the rest pins limits: nesting
 * depth, file size, the range of finite numbers, and keys that are not valid XML names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "XmlTestSupport.h"
#include "engine/system/Path.h"
#include "engine/xml/DataConverter.h"

namespace fs = std::filesystem;
using Vesk::Table;
using Vesk::TablePtr;
using Vesk::Value;
using Vesk::testing::GetFile;
using Vesk::testing::PutFile;

namespace {

// Parses XML text in memory the way files are parsed.
TablePtr ReadText(const std::string& xml) {
    pugi::xml_document doc;
    // The second flag keeps whitespace that is the only content of an element, so a text of one
    // space survives, while layout between child elements is dropped.
    EXPECT_TRUE(doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single)) << xml;
    auto t = Table::Make();
    Vesk::XmlToTable(doc.document_element(), t);
    return t;
}

// Two levels around "x" give <t><t>x</t></t>; the innermost part may be empty.
std::string Nested(int levels, const std::string& innermost) {
    std::string xml;
    for (int i = 0; i < levels; ++i) xml += "<t>";
    xml += innermost;
    for (int i = 0; i < levels; ++i) xml += "</t>";
    return xml;
}

class DataConverterTest : public ::testing::Test {
protected:
    // The framework builds a new fixture for each test, so each one gets its own SaveFolder
    // object.
    Vesk::testing::SaveFolder folder_;

    // Writes and reads back through the save folder.
    TablePtr RoundTrip(const TablePtr& t) {
        EXPECT_TRUE(Vesk::WriteTableToXml(":rt.xml", t, "data"));
        std::string error;
        TablePtr back = Vesk::ReadTableFromXml(":rt.xml", &error);
        EXPECT_TRUE(back) << error;
        // The failure is already recorded, and an empty table lets the caller go on to its own
        // checks without following a null pointer.
        return back ? back : Table::Make();
    }
    std::string SavedText(const std::string& name) { return GetFile(folder_.Saves() / name); }
};

TEST_F(DataConverterTest, PathRuleNamesTheSaveFolder) {
    std::string saves = folder_.Saves().string() + "/";
    EXPECT_EQ(Vesk::Path(":data.xml"), saves + "data.xml");
    EXPECT_EQ(Vesk::Path("::odd"), saves + ":odd") << "only the first colon is replaced";
    EXPECT_EQ(Vesk::Path("data/game/guids.xml"), "data/game/guids.xml");
    // A colon counts only as the first character; anywhere else it is part of the name.
    EXPECT_EQ(Vesk::Path("a:b"), "a:b");
    EXPECT_EQ(Vesk::Path(""), "");
}

TEST_F(DataConverterTest, SaveTableIsWrittenInThePlainForm) {
    auto t = Table::Make({{"selectedWorld", "Verururezodu"}, {"player", Table::Make({{"jam", 12}})}});
    ASSERT_TRUE(Vesk::WriteTableToXml(":data.xml", t, "data"));
    pugi::xml_document doc;
    // Parsed with pugixml directly, so the check is on the format in the file and not on what the
    // matching reader makes of it.
    ASSERT_TRUE(doc.load_file((folder_.Saves() / "data.xml").c_str()));
    pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "data");
    EXPECT_STREQ(root.attribute("format_version").value(), "1");
    pugi::xml_node world = root.child("selectedWorld");
    EXPECT_STREQ(world.attribute("type").value(), "string");
    EXPECT_STREQ(world.child_value(), "Verururezodu");
    pugi::xml_node jam = root.child("player").child("jam");
    EXPECT_STREQ(jam.attribute("type").value(), "number");
    EXPECT_STREQ(jam.child_value(), "12");
    // Plain keys carry only what every reader knows.
    for (pugi::xml_node n : {world, jam}) {
        // The one attribute is "type"; an extra "key" or "keytype" on a plain name would be
        // counted here.
        int attributes = 0;
        for (auto a = n.first_attribute(); a; a = a.next_attribute()) ++attributes;
        EXPECT_EQ(attributes, 1) << n.name();
    }
    // A table is recognised by its missing type attribute.
    EXPECT_FALSE(root.child("player").attribute("type"));
    EXPECT_TRUE(Table::DeepEqual(Vesk::ReadTableFromXml(":data.xml"), t));
}

TEST_F(DataConverterTest, ListsAndBooleanKeys) {
    auto list = Table::List({10, 20});
    ASSERT_TRUE(Vesk::WriteTableToXml(":list.xml", list, "data"));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((folder_.Saves() / "list.xml").c_str()));
    std::vector<std::string> keys;
    for (pugi::xml_node n : doc.document_element().children()) {
        // A number is not a valid element name, so such entries are called "_" and carry the real
        // key in an attribute.
        EXPECT_STREQ(n.name(), "_");
        keys.emplace_back(n.attribute("key").value());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"1", "2"}));
    TablePtr back = Vesk::ReadTableFromXml(":list.xml");
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Length(), 2u);
    // List positions start at 1, both in the file and in the table.
    EXPECT_EQ(back->Get(1), Value(10));
    EXPECT_EQ(back->Get(2), Value(20));

    // Boolean and fractional keys take the same route through the "key" attribute and must come
    // back as their own type, not as text.
    auto flags = Table::Make({{true, "yes"}, {false, "no"}, {2.5, "half"}});
    TablePtr f = RoundTrip(flags);
    EXPECT_EQ(f->Get(true), Value("yes"));
    EXPECT_EQ(f->Get(false), Value("no"));
    EXPECT_EQ(f->Get(2.5), Value("half"));
    EXPECT_NE(SavedText("rt.xml").find("key=\"true\""), std::string::npos);
}

TEST_F(DataConverterTest, ValuesComeBackAsTheFormatSays) {
    auto t = Table::Make({{"third", 1.0 / 3.0},
                          {"empty", ""},
                          {"nested", Table::Make()},
                          {"big", 123456789012345678.0},
                          {"tiny", 0.00001},
                          {"negative", -12.25},
                          {"yes", true},
                          {"no", false}});
    TablePtr back = RoundTrip(t);
    // Numbers are written with 14 significant digits, so 1.0 / 3.0 does not come back as the same
    // double.
    EXPECT_EQ(back->Get("third"), Value(0.33333333333333));
    // An empty text leaves an element without content, and the reader takes that for an empty
    // table: the text type is lost on the way.
    ASSERT_TRUE(back->Get("empty").IsTable());
    EXPECT_TRUE(back->GetTable("empty")->Empty());
    ASSERT_TRUE(back->Get("nested").IsTable());
    EXPECT_TRUE(back->GetTable("nested")->Empty());
    // Rounded to 14 digits, 1.23456789012345678e17 becomes 1.2345678901235e+17.
    EXPECT_EQ(back->Get("big"), Value(1.2345678901235e+17));
    EXPECT_EQ(back->Get("tiny"), Value(1e-05));
    EXPECT_EQ(back->Get("negative"), Value(-12.25));
    EXPECT_EQ(back->Get("yes"), Value(true));
    EXPECT_EQ(back->Get("no"), Value(false));
    std::string text = SavedText("rt.xml");
    EXPECT_NE(text.find(">0.33333333333333<"), std::string::npos);
    EXPECT_NE(text.find(">1e-05<"), std::string::npos);
}

TEST_F(DataConverterTest, ReadingRulesOfHandWrittenFiles) {
    // The rows differ in what happens to bad input. A number that cannot be parsed is left out, an
    // unknown type is read as text, and the later of two equal names wins. A key that cannot be
    // used falls back to "_", but a key out of range drops its entry.
    struct Case {
        const char* xml;
        Value key;
        Value expected;  // nil: the entry is absent
    } cases[] = {
        {R"(<d><a type="number">abc</a></d>)", "a", Value()},
        {R"(<d><a type="number"> 7 </a></d>)", "a", 7},
        {R"(<d><a type="boolean">untrue</a></d>)", "a", true},
        {R"(<d><a type="boolean">yes</a></d>)", "a", false},
        {R"(<d><a type="colour">red</a></d>)", "a", "red"},
        {R"(<d><a>plain</a></d>)", "a", "plain"},
        {R"(<d><_ key="abc">x</_></d>)", "_", "x"},
        {R"(<d><_>x</_></d>)", "_", "x"},
        {R"(<d><_ key="3">x</_></d>)", 3, "x"},
        {R"(<d><_ key="false">x</_></d>)", false, "x"},
        {R"(<d><_ key="1e400">x</_></d>)", HUGE_VAL, Value()},
        {R"(<d><a type="number">1</a><a type="number">2</a></d>)", "a", 2},
        {R"(<d><a type="string"> </a></d>)", "a", " "},
        {R"(<d><a enc="hex" type="string">zz</a></d>)", "a", Value()},
        {R"(<d><_ key="xyz" keytype="hex">x</_></d>)", "_", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        TablePtr t = ReadText(c.xml);
        EXPECT_EQ(t->Get(c.key), c.expected);
        // Catches an entry that was also stored under a second key, which the lookup above would
        // miss.
        EXPECT_LE(t->Count(), 1u);
    }
    // An element without text is a table, whatever its type says; layout whitespace is no text.
    TablePtr t = ReadText("<d><a type=\"number\"></a><b>\n    </b><c>\n  <x type=\"number\">1</x>\n</c></d>");
    ASSERT_TRUE(t->Get("a").IsTable());
    ASSERT_TRUE(t->Get("b").IsTable());
    EXPECT_EQ(t->GetTable("c")->Get("x"), Value(1));
}

// Keys the plain form cannot carry, and texts with control characters, survive a round trip.
TEST_F(DataConverterTest, AwkwardKeysAndTextsRoundTrip) {
    // The key with a zero byte is given with its length, since a plain literal would end at that
    // byte. "true", "123" and "_" are here because they look like the special keys but are texts.
    const std::vector<std::string> keys = {
        "1abc",     "123",      "a b",         "ns:tag",
        "x<y&z\"'", "tab\tkey", "line\nbreak", std::string("nul\0key", 7),
        "äö",       "日本",     "-dash",       ".dot",
        "_",        "true",     "false",       "guid_Could not load video,"};
    const std::vector<std::string> texts = {"line1\nline2",
                                            "\r\n",
                                            "cr\ronly",
                                            "bell\x07",
                                            std::string("nul\0byte", 8),
                                            " ",
                                            "  lead and trail  ",
                                            "<&>\"'",
                                            "]]>",
                                            "日本語",
                                            "\x7f",
                                            "tab\t"};
    auto t = Table::Make();
    // Each key gets a value of its own, so two keys that were mixed up or merged in the file would
    // show.
    for (std::size_t i = 0; i < keys.size(); ++i) t->Set(keys[i], "k" + std::to_string(i));
    auto textTable = Table::Make();
    for (std::size_t i = 0; i < texts.size(); ++i) textTable->Set("t" + std::to_string(i), texts[i]);
    t->Set("texts", textTable);
    TablePtr back = RoundTrip(t);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(back->Get(keys[i]), Value("k" + std::to_string(i)));
    }
    // The text "123" and the number 123 are different keys, so the file has to keep their types
    // apart.
    EXPECT_TRUE(back->Get(123).IsNil()) << "a text key stays a text";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back->GetTable("texts")->Get("t" + std::to_string(i)), Value(texts[i]));
    }
    EXPECT_TRUE(Table::DeepEqual(back, t));
    // The result is well-formed XML 1.0: no control characters other than layout.
    std::string text = SavedText("rt.xml");
    // The unsigned type keeps bytes of multi-byte characters above 0x1f instead of negative. A raw
    // carriage return fails here as well: XML readers turn it into a line feed, so "cr\ronly" must
    // be stored in an encoded form.
    for (unsigned char c : text) EXPECT_TRUE(c >= 0x20 || c == '\n' || c == '\t') << int(c);
}

TEST_F(DataConverterTest, EmptyKeysAreDropped) {
    auto t = Table::Make({{"", "gone"}, {"kept", 1}});
    TablePtr back = RoundTrip(t);
    // Only the entry with the empty key is left out; the write as a whole still succeeds.
    EXPECT_EQ(back->Count(), 1u);
    EXPECT_EQ(back->Get("kept"), Value(1));
}

TEST_F(DataConverterTest, BackupHoldsThePreviousWrite) {
    ASSERT_TRUE(Vesk::WriteTableToXml(":data.xml", Table::Make({{"n", 1}}), "data"));
    EXPECT_FALSE(fs::exists(folder_.Saves() / "data.xml.bak")) << "no previous file, no backup";
    // Kept as bytes, because the backup must be an exact copy of the earlier file and not merely
    // an equal table.
    std::string first = SavedText("data.xml");
    ASSERT_TRUE(Vesk::WriteTableToXml(":data.xml", Table::Make({{"n", 2}}), "data"));
    EXPECT_EQ(SavedText("data.xml.bak"), first);
    EXPECT_EQ(Vesk::ReadTableFromXml(":data.xml")->Get("n"), Value(2));

    // With the main file gone, the backup is not emptied by the next write.
    fs::remove(folder_.Saves() / "data.xml");
    ASSERT_TRUE(Vesk::WriteTableToXml(":data.xml", Table::Make({{"n", 3}}), "data"));
    // The backup still holds n = 1, although the file that was removed held n = 2: without a
    // previous file there is nothing to copy, and the old backup stays.
    EXPECT_EQ(SavedText("data.xml.bak"), first);
}

TEST_F(DataConverterTest, DamagedPreviousFileDoesNotReplaceTheBackup) {
    ASSERT_TRUE(Vesk::WriteTableToXml(":data.xml", Table::Make({{"n", 1}}), "data"));
    // The second write is what creates the backup, which now holds n = 1.
    ASSERT_TRUE(Vesk::WriteTableToXml(":data.xml", Table::Make({{"n", 2}}), "data"));
    std::string goodBackup = SavedText("data.xml.bak");
    // Cut off in the middle of a tag, so the file no longer parses.
    PutFile(folder_.Saves() / "data.xml", "<data><n type=\"number\">2</n><pla");
    Vesk::testing::LogCapture log;
    ASSERT_TRUE(Vesk::WriteTableToXml(":data.xml", Table::Make({{"n", 3}}), "data"));
    // A previous file that cannot be read must not become the backup, or the last good state would
    // be overwritten by a broken one.
    EXPECT_EQ(SavedText("data.xml.bak"), goodBackup);
    // The broken bytes are set aside unchanged under another name, so nothing is lost when the new
    // file takes their place.
    EXPECT_EQ(SavedText("data.xml.damaged"), "<data><n type=\"number\">2</n><pla");
    EXPECT_EQ(Vesk::ReadTableFromXml(":data.xml")->Get("n"), Value(3));
    EXPECT_FALSE(log.Lines().empty());
}

TEST_F(DataConverterTest, MissingFileReadsItsTemplate) {
    // Only the template exists, not the file in the save folder, so the read has to fall back to
    // the same name under data/game/templates.
    PutFile(folder_.Root() / "data/game/templates/savedruns.xml",
            "<tracks format_version=\"1\"><formatVersion type=\"number\">1</formatVersion></tracks>");
    TablePtr runs = Vesk::ReadTableFromXml(":savedruns.xml");
    ASSERT_TRUE(runs);
    EXPECT_EQ(runs->Get("formatVersion"), Value(1));

    std::string error;
    // With neither a file nor a template the result is null and the reason goes to the error text.
    EXPECT_FALSE(Vesk::ReadTableFromXml(":nothing.xml", &error));
    EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
}

TEST_F(DataConverterTest, ShippedTemplatesAreReadable) {
    // Makes the project's own data folder reachable, so that the real templates are read here and
    // not ones made by the test.
    Vesk::platform::AddSearchPath(FENNOK_SOURCE_DIR);
    TablePtr runs = Vesk::ReadTableFromXml(":savedruns.xml");
    ASSERT_TRUE(runs);
    // A null result was ruled out before, so this means that the template was read and holds no
    // entries.
    EXPECT_TRUE(runs->Empty());
    TablePtr data = Vesk::ReadTableFromXml("data/game/templates/data.xml");
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->Get("player").IsTable());
}

TEST_F(DataConverterTest, BadRootTagsAndTablesAreRefused) {
    Vesk::testing::LogCapture log;
    // The tag becomes the name of the root element, and a name with spaces would make a file that
    // no parser accepts.
    EXPECT_FALSE(Vesk::WriteTableToXml(":bad.xml", Table::Make(), "not a tag"));
    EXPECT_FALSE(Vesk::WriteTableToXml(":bad.xml", nullptr, "data"));
    // Both calls must be refused before anything is created on disk.
    EXPECT_FALSE(fs::exists(folder_.Saves() / "bad.xml"));
}

// A hostile file never crashes the reader; it is refused with an error and the next file works.
TEST_F(DataConverterTest, HostileFilesAreRefused) {
    std::string deep = "<data>" + Nested(10000, "<x type=\"number\">1</x>") + "</data>";
    // The binary row states its length of 6, because it starts with a zero byte at which a plain
    // literal would already end.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated", "<data format_version=\"1\"><player><jam type=\"number\">1"},
        {"empty", ""},
        {"binary", std::string("\x00\xff\xfe<\x01>", 6)},
        {"no root", "<?xml version=\"1.0\"?>"},
        {"deep", deep},
        {"two roots", "<a/><b/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same name is used for each case, so every file also replaces the refused one before
        // it.
        PutFile(folder_.Saves() / "h.xml", c.bytes);
        std::string error;
        EXPECT_FALSE(Vesk::ReadTableFromXml(":h.xml", &error));
        // A refusal without a reason counts as a failure too.
        EXPECT_FALSE(error.empty());
    }
}

// A number beyond the doubles' range would read as infinity, come back as "inf" and be lost on the
// next read; it is refused on the way in, and a key that is such a number does not fall on "_".
TEST_F(DataConverterTest, NumbersOutOfRangeAreRefusedAndOddKeysReadWithoutLoss) {
    // Five thousand digits without an exponent overflow just as 1e400 does, so a check that only
    // looked at exponents would miss them.
    std::string digits(5000, '9');
    PutFile(folder_.Saves() / "h.xml",
            "<data><a type=\"number\">1e400</a><b type=\"number\">" + digits +
                "</b><c type=\"number\">-1e-400</c><_ key=\"\">empty</_><_ key=\"" + digits +
                "\">many</_><_ key=\"nan\">nan</_><_ key=\"1e999999999999\">inf</_><good "
                "type=\"string\">kept</good></data>");
    Vesk::testing::LogCapture log;
    TablePtr t = Vesk::ReadTableFromXml(":h.xml");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->Get("a").IsNil());
    EXPECT_TRUE(t->Get("b").IsNil());
    EXPECT_EQ(t->Get("c"), Value(-0.0)) << "an underflow is still a finite number";
    EXPECT_EQ(t->Get("good"), Value("kept"));
    EXPECT_TRUE(t->Get(HUGE_VAL).IsNil());
    // The empty key and "nan" both fall on "_", and the later one stays. Had the out-of-range key
    // that follows fallen there too, its "inf" would stand here.
    EXPECT_EQ(t->Get("_"), Value("nan")) << "later unusable keys replace earlier ones";
    // These are "c", "good" and "_"; the entries whose value or key is out of range are gone
    // completely.
    EXPECT_EQ(t->Count(), 3u);
    EXPECT_TRUE(log.Contains("DataConverter: left out a: the number 1e400 is out of range"));
    EXPECT_TRUE(
        log.Contains("DataConverter: left out an entry whose key is not a finite number: 1e999999999999"));
}

// The largest finite double is read; the next decimal step up is not. Both ways for keys too.
TEST_F(DataConverterTest, FiniteLimitIsPinned) {
    // The first two rows are the largest finite doubles of either sign. 1.7976931348623159e308
    // lies past the halfway point above that value and rounds to infinity, while 4.9e-324 rounds
    // to the smallest number above zero and is kept. "inf" and "nan" are refused as words.
    struct Case {
        const char* text;
        bool kept;
    } cases[] = {
        {"1.7976931348623157e308", true},
        {"-1.7976931348623157e308", true},
        {"1.7976931348623159e308", false},
        {"-1.8e308", false},
        {"1e999", false},
        {"4.9e-324", true},
        {"inf", false},
        {"nan", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TablePtr value = ReadText(std::string("<d><n type=\"number\">") + c.text + "</n></d>");
        EXPECT_EQ(value->Get("n").IsNumber(), c.kept);
        if (c.kept) {
            EXPECT_TRUE(std::isfinite(value->Get("n").AsNumber()));
        }
        // The same text is used as a key, with a plain text as the value, so only the handling of
        // the key can change the outcome.
        TablePtr key = ReadText(std::string("<d><_ key=\"") + c.text + "\" type=\"string\">x</_></d>");
        // Looks through all entries, since a refused key may be dropped or fall back to "_"; in
        // both cases no numeric key may be left.
        bool numericKey = false;
        for (const auto& [k, v] : key->Entries()) numericKey = numericKey || k.IsNumber();
        EXPECT_EQ(numericKey, c.kept);
        for (const auto& [k, v] : key->Entries())
            if (k.IsNumber()) {
                EXPECT_TRUE(std::isfinite(k.AsNumber()));
            }
    }
}

// The writer never writes a number that no reader could take back.
TEST_F(DataConverterTest, NonFiniteNumbersAreNeverWritten) {
    TablePtr t = Table::Make({{"jam", HUGE_VAL},
                              {"ruby", -HUGE_VAL},
                              {"emerald", std::nan("")},
                              {"kept", 5},
                              {"nested", Table::Make({{"deep", HUGE_VAL}, {"fine", 1}})}});
    // The value contains "inf" as well, so the search of the file text below notices this entry
    // however its key might be written.
    t->Set(HUGE_VAL, "infinite key");
    Vesk::testing::LogCapture log;
    ASSERT_TRUE(Vesk::WriteTableToXml(":w.xml", t, "data"));
    std::string text = GetFile(folder_.Saves() / "w.xml");
    // Searches the whole file, names included, so no key that is meant to be kept may contain
    // "inf" or "nan".
    EXPECT_EQ(text.find("inf"), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    TablePtr back = Vesk::ReadTableFromXml(":w.xml");
    ASSERT_TRUE(back);
    // Only the bad numbers go. The nested table stays with its remaining entry and is not dropped
    // for the sake of one value.
    EXPECT_TRUE(Table::DeepEqual(back, Table::Make({{"kept", 5}, {"nested", Table::Make({{"fine", 1}})}})));
    EXPECT_TRUE(log.Contains("DataConverter: left out jam = inf: a number that is not finite"));
}

TEST_F(DataConverterTest, NestingLimitIsPinned) {
    // The root counts as the first level, hence the start at 1: three levels are the root and two
    // tables below it, with the leaf in the last.
    auto deepest = [](int levels) {
        auto root = Table::Make();
        auto t = root;
        for (int i = 1; i < levels; ++i) t = t->Ensure("t");
        t->Set("leaf", 1);
        return root;
    };
    // Writing: the largest depth works, one more is refused and leaves the file alone.
    ASSERT_TRUE(Vesk::WriteTableToXml(":n.xml", deepest(Vesk::kMaxXmlDepth), "data"));
    // Saved to show that the refused write below does not touch the existing file.
    std::string written = SavedText("n.xml");
    Vesk::testing::LogCapture log;
    EXPECT_FALSE(Vesk::WriteTableToXml(":n.xml", deepest(Vesk::kMaxXmlDepth + 1), "data"));
    EXPECT_EQ(SavedText("n.xml"), written);
    // Reading the same.
    TablePtr back = Vesk::ReadTableFromXml(":n.xml");
    ASSERT_TRUE(back);
    EXPECT_TRUE(Table::DeepEqual(back, deepest(Vesk::kMaxXmlDepth)));
    // <data> is a level of its own, so kMaxXmlDepth elements inside it make one level too many;
    // the file after this one has one fewer and is read.
    PutFile(folder_.Saves() / "n.xml",
            "<data>" + Nested(Vesk::kMaxXmlDepth, "<leaf type=\"number\">1</leaf>") + "</data>");
    EXPECT_FALSE(Vesk::ReadTableFromXml(":n.xml"));
    PutFile(folder_.Saves() / "n.xml",
            "<data>" + Nested(Vesk::kMaxXmlDepth - 1, "<leaf type=\"number\">1</leaf>") + "</data>");
    EXPECT_TRUE(Vesk::ReadTableFromXml(":n.xml"));
}

TEST_F(DataConverterTest, TableThatHoldsItselfIsRefused) {
    auto t = Table::Make({{"a", 1}});
    // The table now contains itself twice, so a walk through it has no end. The write must give up
    // on its own and leave no file behind.
    t->Set("self", t);
    t->Set("again", t);
    Vesk::testing::LogCapture log;
    EXPECT_FALSE(Vesk::WriteTableToXml(":cycle.xml", t, "data"));
    EXPECT_FALSE(fs::exists(folder_.Saves() / "cycle.xml"));
    t->Remove("self");  // break the cycle so the table can be freed
    t->Remove("again");
}

TEST_F(DataConverterTest, InMemoryReaderKeepsWhatIsShallowEnough) {
    Vesk::testing::LogCapture log;
    // The deep part stands between two plain entries. Unlike the file reader, which refuses such a
    // file, this function drops what lies too deep, logs it and still reads the entry that
    // follows.
    TablePtr t = ReadText("<d><first type=\"number\">1</first>" + Nested(200, "") +
                          "<last type=\"number\">2</last></d>");
    EXPECT_EQ(t->Get("first"), Value(1));
    EXPECT_EQ(t->Get("last"), Value(2));
    EXPECT_FALSE(log.Lines().empty());
}

TEST_F(DataConverterTest, FileSizeLimitIsPinned) {
    std::string xml = "<data><a type=\"string\">" + std::string(100, 'x') + "</a></data>";
    PutFile(folder_.Saves() / "s.xml", xml);
    pugi::xml_document doc;
    std::string error;
    // The last argument is the largest size allowed, and it is inclusive: a file of exactly that
    // many bytes is read, and one byte less refuses it.
    EXPECT_TRUE(Vesk::ReadXmlFile(":s.xml", doc, &error, xml.size())) << error;
    EXPECT_FALSE(Vesk::ReadXmlFile(":s.xml", doc, &error, xml.size() - 1));
    EXPECT_NE(error.find("larger"), std::string::npos) << error;
    // The document still held the content of the first read, so a refused read has to empty it; a
    // caller that ignores the result finds no root.
    EXPECT_FALSE(doc.document_element());
    EXPECT_FALSE(Vesk::ReadXmlFile(":missing.xml", doc, &error));
}

TEST_F(DataConverterTest, TableToXmlInMemory) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("root");
    // "1key" cannot be an element name, so the key attribute has to work in memory as it does in
    // files.
    auto t = Table::Make({{"name", "Fennok"}, {"list", Table::List({"a", "b"})}, {"1key", 5}});
    Vesk::TableToXml(t, root);
    // A new table, because XmlToTable fills the one it is given and old entries would hide missing
    // ones.
    auto back = Table::Make();
    Vesk::XmlToTable(root, back);
    EXPECT_TRUE(Table::DeepEqual(back, t));
}

TEST(AnyXmlToTable, ConvertsGameData) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<worlds count="2" code="007" name="Map" on="true" off="false">
        <world uid="Verururezodu"><areas><area>Beach</area><area>Fennokhouse</area></areas></world>
        <world uid="Zappel" rect="0.5 0.25"/>
        <title lang="fi">Kartta</title>
        <id>007</id>
    </worlds>)",
                                pugi::parse_default | pugi::parse_ws_pcdata_single));
    auto t = Table::Make();
    Vesk::AnyXmlToTable(doc.document_element(), t);
    EXPECT_EQ(t->Get("count"), Value(2));
    // Text that looks like a number becomes one, so the leading zeros of "007" are lost.
    EXPECT_EQ(t->Get("code"), Value(7));
    EXPECT_EQ(t->Get("name"), Value("Map"));
    EXPECT_EQ(t->Get("on"), Value(true));
    EXPECT_EQ(t->Get("off"), Value(false));
    // The two <world> elements have no text and go to the list positions 1 and 2, while <title>
    // and <id> are stored under their names.
    ASSERT_EQ(t->Length(), 2u);
    TablePtr first = t->Get(1).AsTable();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Get("uid"), Value("Verururezodu"));
    TablePtr areas = first->GetTable("areas");
    ASSERT_TRUE(areas);
    // <areas> is kept under its own name, and its children become list entries; as they hold only
    // text, each entry is the text itself.
    ASSERT_EQ(areas->Length(), 2u);
    EXPECT_EQ(areas->Get(2), Value("Fennokhouse"));
    TablePtr rect = t->Get(2).AsTable()->GetTable("rect");
    ASSERT_TRUE(rect);
    // "0.5 0.25" is split at the space into x and y, which stay texts. The width and height that
    // are not given become the number 1.
    EXPECT_EQ(rect->Get("x"), Value("0.5"));
    EXPECT_EQ(rect->Get("y"), Value("0.25"));
    EXPECT_EQ(rect->Get("width"), Value(1));
    EXPECT_EQ(rect->Get("height"), Value(1));
    EXPECT_EQ(t->Get("title"), Value("Kartta")) << "a child with text gives its text; attributes unread";
    EXPECT_EQ(t->Get("id"), Value(7));

    auto texts = Table::Make();
    // The third argument turns the conversion off, so numbers and booleans stay as written and
    // "007" keeps its zeros.
    Vesk::AnyXmlToTable(doc.document_element(), texts, true);
    EXPECT_EQ(texts->Get("code"), Value("007"));
    EXPECT_EQ(texts->Get("id"), Value("007"));
    EXPECT_EQ(texts->Get("on"), Value("true"));
}

TEST(AnyXmlToTable, DeepNestingIsCutOff) {
    pugi::xml_document doc;
    // The attribute on the outermost element shows that what was read above the cut is kept.
    std::string xml = "<d a=\"1\">" + Nested(10000, "<x>1</x>") + "</d>";
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    auto t = Table::Make();
    Vesk::testing::LogCapture log;
    Vesk::AnyXmlToTable(doc.document_element(), t);
    EXPECT_EQ(t->Get("a"), Value(1));
    int levels = 0;
    // Follows the chain down until GetTable finds no further table. The outermost table is not
    // counted, hence one less than kMaxXmlDepth below.
    for (TablePtr cur = t->GetTable("t"); cur; cur = cur->GetTable("t")) ++levels;
    EXPECT_EQ(levels, Vesk::kMaxXmlDepth - 1);
    EXPECT_FALSE(log.Lines().empty());
}

}  // namespace
