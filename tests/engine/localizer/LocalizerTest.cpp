/*
 * Builds Localizers over a temporary folder of small translation files and checks which language
 * they start with, what text a key gives, what a language change stores and saves, and how
 * localized art is put into the search paths. The fixture sets the process-wide platform state,
 * such as the writable path, search paths and device language, before each test and clears it
 * afterwards. Tests change `data_`, `resourcePaths_` or the files first and call Make last,
 * because the constructor reads them. The final test leaves the fixture aside and checks the real
 * translation files of the source tree.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/localizer/Localizer.h"
#include "engine/xml/DataConverter.h"
#include "platform/files/FileUtils.h"
#include "platform/system/Device.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using Vesk::Localizer;
using Vesk::Table;
using Vesk::TablePtr;
using Vesk::Value;

namespace {

// Creates the parent folders first, since opening an ofstream does not. Binary mode keeps the
// bytes as given, without newline translation.
void PutFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Wraps each key as guid_<key> around a translation of type string, so {"xk87ea", "You"} is later
// looked up as plain "xk87ea". The text goes in unescaped and must not contain XML markup
// characters.
std::string Translations(std::initializer_list<std::pair<const char*, const char*>> entries) {
    std::string xml = "<translations format_version=\"1\">";
    for (const auto& [key, text] : entries)
        xml += std::string("<guid_") + key + "><translation type=\"string\">" + text +
               "</translation></guid_" + key + ">";
    return xml + "</translations>";
}

class LocalizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vesk::platform::SetWritablePath(Saves().string());
        fs::create_directories(Saves());
        Vesk::platform::ClearSearchPaths();
        Vesk::platform::AddSearchPath(Root().string());
        Vesk::platform::SetDeviceLanguageOverride("");
        PutFile(Root() / "tr/en.xml",
                Translations({{"dblamq", "Sign in"}, {"blank1", " "}, {"xk87ea", "You"}}));
        PutFile(Root() / "tr/fi.xml", Translations({{"dblamq", "Kirjaudu sisään"}, {"xk87ea", "Sinä"}}));
        PutFile(Root() / "tr/ja.xml", Translations({{"dblamq", "サインイン"}}));
        // "sv" is offered here but its file is never written; tests use it as the language that is
        // listed and has no texts. "de" stands for one that is not listed at all.
        languages_ =
            Table::Make({{"en", "tr/en.xml"}, {"fi", "tr/fi.xml"}, {"ja", "tr/ja.xml"}, {"sv", "tr/sv.xml"}});
    }
    void TearDown() override {
        Vesk::platform::SetWritablePath("");
        Vesk::platform::ClearSearchPaths();
        Vesk::platform::SetDeviceLanguageOverride("");
    }

    // The Def shares the `data_` table with the test, which is how a test can see what
    // ChangeLanguage stores.
    Localizer Make(const std::string& device = "en", bool development = false) {
        Localizer::Def def;
        def.languages = languages_;
        def.data = data_;
        def.resourcePaths = resourcePaths_;
        def.developmentVersion = development;
        def.deviceLanguage = device;
        return Localizer(def);
    }

    fs::path Saves() const { return dir_.Path() / "saves"; }
    fs::path Root() const { return dir_.Path() / "root"; }

    Vesk::testing::TempDir dir_;
    TablePtr languages_;
    TablePtr data_ = Table::Make({{"player", Table::Make()}});
    std::vector<std::string> resourcePaths_;
};

// A stored language wins over the device's: "fi" with device "ja" gives "fi". A language that is
// not offered falls back to "en", and for a stored "de" the device's "ja" is not tried. "sv" is
// accepted because being offered is enough, with or without a file.
TEST_F(LocalizerTest, StartLanguageFromSaveOrDevice) {
    struct Case {
        Value stored;
        const char* device;
        const char* expected;
    } cases[] = {
        {Value(), "ja", "ja"}, {Value(), "de", "en"}, {"fi", "ja", "fi"},
        {"de", "ja", "en"},    {"sv", "ja", "sv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.ToString() + " / " + c.device);
        data_->Set("selectedLanguage", c.stored);
        // The capture has to exist before Make, or the constructor's line would be missed.
        Vesk::testing::LogCapture log;
        Localizer l = Make(c.device);
        EXPECT_EQ(log.Lines().front(), "Localizer.__constructor");
        EXPECT_EQ(l.GetCurrentLanguage(), c.expected);
    }
    // Without a device language given, the platform's answer is used.
    data_->Remove("selectedLanguage");
    Vesk::platform::SetDeviceLanguageOverride("fi");
    EXPECT_EQ(Make("").GetCurrentLanguage(), "fi");
}

// A text of a single space counts as not yet translated: a release version shows nothing, a
// development version shows the key so that the gap is visible. Keys without an entry come back
// unchanged in both, which lets plain text pass through GetString.
TEST_F(LocalizerTest, GetStringRules) {
    Localizer release = Make("en", false);
    Localizer development = Make("en", true);
    struct Case {
        const char* key;
        const char* releaseText;
        const char* developmentText;
    } cases[] = {
        {"dblamq", "Sign in", "Sign in"},
        {"blank1", "", "blank1"},
        {"nokey1", "nokey1", "nokey1"},
        {"Could not load video,", "Could not load video,", "Could not load video,"},
        {"--", "--", "--"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(release.GetString(c.key), c.releaseText);
        EXPECT_EQ(development.GetString(c.key), c.developmentText);
    }
}

// Three entries that exist but give no text: one has no translation child, one has a translation
// of type number, one holds its text directly. A release version answers with an empty string,
// unlike an unknown key, which returns itself.
TEST_F(LocalizerTest, EntriesWithoutAUsableTranslation) {
    PutFile(Root() / "tr/en.xml",
            "<t><guid_notext><base type=\"string\">x</base></guid_notext>"
            "<guid_number><translation type=\"number\">5</translation></guid_number>"
            "<guid_flat type=\"string\">flat</guid_flat></t>");
    Localizer release = Make();
    for (const char* key : {"notext", "number", "flat"}) EXPECT_EQ(release.GetString(key), "") << key;
    Localizer development = Make("en", true);
    EXPECT_EQ(development.GetString("notext"), "notext");
}

TEST_F(LocalizerTest, MissingFileKeepsTheLanguageOffered) {
    data_->Set("selectedLanguage", "sv");
    Localizer l = Make();
    EXPECT_EQ(l.GetCurrentLanguage(), "sv");
    EXPECT_TRUE(l.IsOffered("sv"));
    EXPECT_FALSE(l.GetLanguageFile("sv"));
    EXPECT_EQ(l.GetLanguageFile("fi"), std::optional<std::string>("tr/fi.xml"));
    EXPECT_EQ(l.GetString("dblamq"), "dblamq");
}

TEST_F(LocalizerTest, DamagedTranslationFileReadsAsEmpty) {
    PutFile(Root() / "tr/en.xml", "<translations><guid_dblamq><translation");
    Vesk::testing::LogCapture log;
    Localizer l = Make();
    EXPECT_EQ(l.GetString("dblamq"), "dblamq");
    // One line is the constructor's own, the other comes from the damaged file.
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(LocalizerTest, ChangeLanguageSwitchesStoresAndSaves) {
    resourcePaths_ = {"textures/720", "textures/540", "textures/1080"};
    Localizer l = Make("en");
    // Taken after the constructor, which has already arranged the paths for "en"; the comparison
    // below is against that state.
    const auto lookup = Vesk::platform::GetSearchPaths();
    Vesk::testing::LogCapture log;
    l.ChangeLanguage("fi");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Current language: fi"});
    EXPECT_EQ(l.GetCurrentLanguage(), "fi");
    EXPECT_EQ(l.GetString("dblamq"), "Kirjaudu sisään");
    EXPECT_EQ(data_->Get("selectedLanguage"), Value("fi"));
    // The leading ':' names the save folder, so this reads the file back from disk and shows that
    // the change was written, not just set in `data_`.
    TablePtr saved = Vesk::ReadTableFromXml(":data.xml");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Get("selectedLanguage"), Value("fi"));
    EXPECT_EQ(Vesk::platform::GetSearchPaths(), lookup)
        << "art keeps the start language until the next start";

    l.ChangeLanguage("sv");
    EXPECT_EQ(l.GetString("dblamq"), "dblamq") << "a language without its file has an empty table";
}

// A refused language leaves four things as they were: the current language, the loaded texts, the
// stored selection and the save folder, where no data.xml appears.
TEST_F(LocalizerTest, UnsupportedLanguageChangesNothing) {
    Localizer l = Make("en");
    Vesk::testing::LogCapture log;
    l.ChangeLanguage("de");
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Localizer:ChangeLanguage No langugage support for de"});
    EXPECT_EQ(l.GetCurrentLanguage(), "en");
    EXPECT_EQ(l.GetString("dblamq"), "Sign in");
    EXPECT_TRUE(data_->Get("selectedLanguage").IsNil());
    EXPECT_FALSE(fs::exists(Saves() / "data.xml"));
}

TEST_F(LocalizerTest, LocalizedArtComesFirst) {
    resourcePaths_ = {"textures/720", "textures/540", "textures/1080"};
    for (const char* set : {"720", "540", "1080"})
        Vesk::platform::AddSearchPath(std::string("textures/") + set);
    PutFile(Root() / "textures/720/translations/fi/logo.png", "fi 720");
    PutFile(Root() / "textures/720/logo.png", "generic 720");
    PutFile(Root() / "textures/540/translations/fi/button.png", "fi 540");
    PutFile(Root() / "textures/540/button.png", "generic 540");
    PutFile(Root() / "textures/720/translations/ja/button.png", "ja 720");
    PutFile(Root() / "textures/1080/only.png", "1080");
    data_->Set("selectedLanguage", "fi");
    Localizer l = Make();
    // Each resource path is preceded by its own translations/fi folder, even for 1080, where no
    // such folder was made. The data root was added first in SetUp but ends up last, behind the
    // art.
    std::vector<std::string> expected = {"textures/720/translations/fi",
                                         "textures/720",
                                         "textures/540/translations/fi",
                                         "textures/540",
                                         "textures/1080/translations/fi",
                                         "textures/1080",
                                         Root().string()};
    EXPECT_EQ(Vesk::platform::GetSearchPaths(), expected);
    auto read = [](const std::string& name) {
        std::string out;
        Vesk::platform::ReadFile(name, out);
        return out;
    };
    // "logo.png" is in both 720 folders and the localized one wins. "button.png" has just a
    // Japanese version in 720, so the search moves on to 540 and finds the Finnish one there.
    // "only.png" falls through to the generic 1080 folder.
    EXPECT_EQ(read("logo.png"), "fi 720");
    EXPECT_EQ(read("button.png"), "fi 540") << "another language's art is not used";
    EXPECT_EQ(read("only.png"), "1080");
    EXPECT_EQ(read("tr/en.xml").empty(), false) << "the data root is still searched last";
}

TEST_F(LocalizerTest, TranslationTemplateForTranslators) {
    Localizer l = Make();
    l.CreateTranslationTemplate("fi", "suomi");
    TablePtr t = Vesk::ReadTableFromXml(":TEMPLATEsuomi.xml");
    ASSERT_TRUE(t);
    // The chosen language's present text becomes `base`, and `translation` is the single space
    // that GetString treats as not translated. The count is 2 because fi.xml has two entries.
    EXPECT_EQ(t->GetTable("guid_dblamq")->Get("base"), Value("Kirjaudu sisään"));
    EXPECT_EQ(t->GetTable("guid_dblamq")->Get("translation"), Value(" "));
    EXPECT_EQ(t->Count(), 2u);
    // The second argument becomes both the file name's ending and the root tag. The tag is checked
    // on the raw document.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file((Saves() / "TEMPLATEsuomi.xml").c_str()));
    EXPECT_STREQ(doc.document_element().name(), "suomi");

    // "sv" has no file to take texts from and "de" is not offered, so neither call leaves a file
    // behind.
    l.CreateTranslationTemplate("sv", "svenska");
    l.CreateTranslationTemplate("de", "deutsch");
    EXPECT_FALSE(fs::exists(Saves() / "TEMPLATEsvenska.xml"));
    EXPECT_FALSE(fs::exists(Saves() / "TEMPLATEdeutsch.xml"));
}

TEST(FontForLanguage, JapaneseHasItsOwnFont) {
    EXPECT_EQ(Vesk::FontForLanguage("ja"), "data/game/res/fonts/NotoSansJP-Black.otf");
    EXPECT_EQ(Vesk::FontForLanguage("fi"), "data/game/res/fonts/FennokFont.otf");
    EXPECT_EQ(Vesk::FontForLanguage("en"), "data/game/res/fonts/FennokFont.otf");
    EXPECT_EQ(Vesk::FontForLanguage(""), "data/game/res/fonts/FennokFont.otf");
}

// The shipped translation files: readable, the same keys in every language, every text filled.
TEST(ShippedTranslations, AllLanguagesHaveEveryKey) {
    Vesk::platform::ClearSearchPaths();
    Vesk::platform::AddSearchPath(FENNOK_SOURCE_DIR);
    std::map<std::string, TablePtr> tables;
    for (const auto& [code, file] : Localizer::DefaultLanguages()->Entries()) {
        std::string error;
        TablePtr t = Vesk::ReadTableFromXml(file.AsText(), &error);
        ASSERT_TRUE(t) << error;
        tables[code.AsText()] = t;
    }
    // Stops here if a language is missing: operator[] on the map below would otherwise insert a
    // null table and the loop would dereference it.
    ASSERT_EQ(tables.size(), 3u);
    // English is the reference: each of its keys must be a table in the other two languages. A
    // single space is refused as well, since it marks a text still to be translated.
    for (const auto& [key, entry] : tables["en"]->Entries()) {
        for (const char* code : {"fi", "ja"}) {
            Value other = tables[code]->Get(key);
            ASSERT_TRUE(other.IsTable()) << code << " lacks " << key.ToString();
            std::string text = other.AsTable()->GetText("translation");
            EXPECT_FALSE(text.empty() || text == " ") << code << " " << key.ToString();
            // Names and unit words may read the same in every language; a sentence left in
            // English is a missed translation.
            const std::string english = entry.AsTable()->GetText("translation");
            if (english.find(' ') != std::string::npos) {
                EXPECT_NE(text, english) << code << " " << key.ToString();
            }
        }
    }
    // Without a minimum, an empty English table would pass the loop above with nothing checked.
    EXPECT_GE(tables["en"]->Count(), 5u);
    // No device language is given; the stored "ja" decides.
    auto data = Table::Make({{"selectedLanguage", "ja"}});
    Localizer::Def def;
    def.languages = Localizer::DefaultLanguages();
    def.data = data;
    Localizer l(def);
    EXPECT_EQ(l.GetString("dblamq"), "サインイン");
    // With the fixture's files this key came back unchanged; the shipped Japanese file has a text
    // for it.
    EXPECT_EQ(l.GetString("Could not load video,"), "動画を読み込めませんでした、");
    EXPECT_EQ(l.GetFont(), "data/game/res/fonts/NotoSansJP-Black.otf");
    l.ChangeLanguage("fi");
    EXPECT_EQ(l.GetString("dblamq"), "Kirjaudu sisään");
    Vesk::platform::ClearSearchPaths();
}

}  // namespace
