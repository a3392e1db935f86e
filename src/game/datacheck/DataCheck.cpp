/*
 * Checks the hand-written game data against itself, against the generated textures and against the
 * names the code uses, and gathers problems, warnings and counts in a Report. A Checker first sets
 * up the data roots, through which game files and textures are found, and stops there when no
 * generated data exists. Identifiers and translations are read next, then worlds, tracks,
 * characters, templates and screens, and each step leaves tables and lists that later ones
 * consult, so their order matters. Small reference checks for texts, files, textures and skeletons
 * are shared by these steps and remember what they have seen. The check borrows the game's global
 * search paths, scene services and log sink, and gives them back at the end.
 */
#include "game/datacheck/DataCheck.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <sstream>

#include "engine/core/Error.h"
#include "engine/core/Value.h"
#include "engine/localizer/Localizer.h"
#include "engine/xml/DataConverter.h"
#include "game/datacheck/DataChecks.h"
#include "game/datacheck/RecordingCheck.h"
#include "game/datacheck/ScriptNeedsCheck.h"
#include "game/datacheck/SheetGridCheck.h"
#include "game/progression/CharacterData.h"
#include "game/save/DataTable.h"
#include "game/tracks/TrackCatalogue.h"
#include "game/tracks/TrackDescription.h"
#include "game/ui/ButtonLibrary.h"
#include "game/ui/Interface.h"
#include "game/ui/Rect.h"
#include "game/ui/SceneServices.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"
#include "platform/render/NullRenderer.h"
#include "platform/skeleton/SkeletonData.h"

namespace Vesk::datacheck {

namespace {

// Files of the hand-written data, relative to the data folder.
const char* const kGuidsFile = "guids.xml";
const char* const kWorldsFile = "worlds.xml";
const char* const kCharactersFile = "res/menuItems/character-data.xml";
const char* const kSaveTemplate = "templates/data.xml";
const char* const kRunsTemplate = "templates/savedruns.xml";
// ReadTranslations expects a file translations/<code>.xml for each of these codes.
const char* const kLanguages[] = {"en", "fi", "ja"};

// Files the code opens by name (beyond the tables above): the start-up's loading screen, the
// fonts of the labels and the shader programs of the sprites.
const char* const kCodeScreens[] = {"data/game/res/loading-interface/background-interface.xml"};
const char* const kCodeFiles[] = {SceneServices::kGameFont,           SceneServices::kJapaneseFont,
                                  "data/game/res/shaders/normal.vsh", "data/game/res/shaders/normal.fsh",
                                  "data/game/res/shaders/grey.vsh",   "data/game/res/shaders/grey.fsh"};
// Button libraries the menus will build their character and item buttons from.
const char* const kButtonLibraries[] = {ButtonLibrary::kCharacterButtons, ButtonLibrary::kItemButtons};

// Identifier names the code looks up itself (tracks and medals come from the catalogue).
const char* const kCodeIdentifiers[] = {
    "unlock_ball", "most_jam",    "tent_Track1", "tent_Track2",
    "tent_Track3", "tent_Track4", "tent_Track5", "tent_Track6",
    "map_police",  "map_gorsel1", "map_gorsel2", "map_gorsel3",
    "map_gorsel4", "map_gorsel5", "map_gorsel6", "achievement_collect_tent"};
// Characters the code names: the default runner, the tent's reward and the four with progress hints.
const char* const kCodeCharacters[] = {"fennoktroll", "tobrick", "gorsel", "whimpet", "fennokmamma"};

// Worlds and areas the code names, and the hat's prizes: area, track and the name keys the hat
// shows with them (the track's and its world's).
struct HatPrize {
    const char* area;
    const char* track;
    const char* name;
    const char* worldName;
};
// The world comes first, then a key under that world's areas. CheckCodeNames reports a missing
// world once and does not look for its area as well.
const std::pair<const char*, const char*> kCodeAreas[] = {{"Verururezodu", "Fennokhouse"},
                                                          {"Verururezodu", "Beach"},
                                                          {"Verururezodu", "Hat"},
                                                          {"ZappelsIsland", "ZappelsIsland"},
                                                          {"ZappelsIsland", "ZappelsIslandHat"}};
// These values must agree with the data files. The first row needs an identifier Hat_Cloud1 in
// guids.xml and a track Cloud1 in an area Hat, whose name in worlds.xml is the third value.
// CheckCodeNames tests all of this, so a track renamed in worlds.xml needs its row changed here
// too.
const HatPrize kHatPrizes[] = {{"Hat", "Cloud1", "auvn8n", "ec95lh"},
                               {"Hat", "Cloud2", "b8hiit", "ec95lh"},
                               {"Hat", "Pumpkin", "bnggaf", "ec95lh"},
                               {"Hat", "River", "dlball", "ec95lh"},
                               {"Hat", "PineWood", "h1m094", "ec95lh"},
                               {"ZappelsIslandHat", "Hat1", "shqznz", "w7u84y"},
                               {"ZappelsIslandHat", "Hat2", "ray0hg", "w7u84y"},
                               {"ZappelsIslandHat", "Hat3", "ig0655", "w7u84y"},
                               {"ZappelsIslandHat", "Hat4", "1qepdf", "w7u84y"},
                               {"ZappelsIslandHat", "Hat5", "tzeuv2", "w7u84y"},
                               {"ZappelsIslandHat", "Hat6", "aygrba", "w7u84y"}};

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

// A label text that is to be translated: it has a letter and is not the version placeholder.
bool IsTextKey(const std::string& text) {
    if (text == "__FENNOK_VERSION") return false;
    // Bytes from 0x80 up count as letters, so UTF-8 text outside ASCII is looked up too, while a
    // label such as "12:30" is not. The unsigned char parameter keeps the argument of isalpha in
    // the range it is defined for.
    return std::any_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isalpha(c) || c >= 0x80; });
}

// A value that is neither text, number nor bool, such as nil or a table, gives an empty text.
// Callers rely on that: the checks that receive the result report an empty name as a finding of
// their own.
std::string TextOf(const Value& v) {
    if (v.IsText()) return v.AsText();
    if (v.IsNumber()) return FormatNumber(v.AsNumber());
    if (v.IsBool()) return v.AsBool() ? "true" : "false";
    return "";
}

// Both ends count as fractions. A value that stayed text fails here, even when the text would read
// as a number.
bool IsFraction(const Value& v) {
    return v.IsNumber() && v.AsNumber() >= 0 && v.AsNumber() <= 1;
}

// Restores the game's global state (search paths, scene services, log sink) when the check ends.
class GlobalsGuard {
public:
    // The paths and services are copied here, but the log sink has to be handed over through Keep.
    GlobalsGuard() : paths_(platform::GetSearchPaths()), services_(Services()) {}
    // The hooks and the log sink that Run installs hold a pointer to the Checker, so they must be
    // gone before the Checker is. The guard is a local of Run, which makes this happen on every
    // way out, an exception included.
    ~GlobalsGuard() {
        platform::SetSearchPaths(paths_);
        Services() = services_;
        SetLogSink(sink_);
    }
    // Takes the sink that was replaced. The destructor installs whatever is held here, which is an
    // empty sink if this was not called.
    void Keep(LogSink sink) { sink_ = std::move(sink); }

private:
    std::vector<std::string> paths_;
    SceneServices services_;
    LogSink sink_;
};

// Lets a unique_ptr own a surface, so the pictures kept for the cell checks are freed with the map
// that holds them.
struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Good for one Run only: Run moves the report out, and the sets of names already checked are not
// cleared, so a second Run on the same object would pass over them without a finding.
class Checker {
public:
    explicit Checker(const CheckOptions& options) : options_(options) {}

    Report Run();

private:
    // Where findings go.
    void Problem(const std::string& where, const std::string& what) {
        report_.problems.push_back({where, what});
    }
    void Warning(const std::string& where, const std::string& what) {
        report_.warnings.push_back({where, what});
    }
    void Count(const std::string& what, int n = 1);
    // Findings of the rule checks come as "worlds: ..." lines; they go under their file.
    void Rules(const Problems& problems, const std::string& prefix, const std::string& file);

    bool SetUpRoots();
    // The hand-written file for a relative name, or for a game path "data/game/...".
    fs::path HandWritten(const std::string& name) const;
    static std::string Relative(const std::string& gamePath);
    // A game path through the data roots ("" when none holds it).
    std::string Find(const std::string& gamePath);
    // A texture name in one texture set, the way sprites look it up ("" when missing).
    std::string FindTexture(const std::string& set, const std::string& name);

    std::optional<pugi::xml_document> ReadXml(const std::string& relative, bool required = true);
    void ReadGuids();
    void ReadTranslations();
    void CheckWorlds();
    void CheckMapCharacters(const std::string& world, const std::string& gamePath);
    void CheckTrackFolders();
    void CheckCharacters();
    void CheckTemplates();
    void CheckScreens();
    void CheckScreen(const std::string& relative, bool namedByCode);
    void CheckCodeNames();
    void CheckLanguagesAgree();

    // Reference checks; each reports the first place that names a broken reference.
    bool Identifier(const std::string& name, const std::string& where);
    void Text(const std::string& key, const std::string& where);
    // The texture in every set; with a cell, the cell lies inside it and holds some picture.
    platform::TexturePtr Texture(const std::string& name, const std::string& where,
                                 const std::optional<Rect>& cell = std::nullopt);
    void Skeleton(const std::string& json, const std::string& atlas,
                  const std::vector<std::string>& animations, const std::string& where);
    std::shared_ptr<platform::SkeletonData> LoadSkeleton(const std::string& json, const std::string& atlas,
                                                         const std::string& where);
    void File(const std::string& gamePath, const std::string& where, const std::string& what);
    bool CellHasPicture(const std::string& path, const Rect& cell);

    CheckOptions options_;
    Report report_;
    // The data folder as an absolute path with links resolved, set by SetUpRoots. HandWritten
    // builds its paths on it.
    fs::path dir_;
    // The root of the hand-written data comes first and the generated roots follow, so a size of 1
    // means that no generated data was found.
    std::vector<std::string> roots_;
    fs::path linkRoot_;  // a temporary root pointing at a data folder not laid out as data/game
    platform::NullRenderer renderer_;
    // What has been logged since the last clear. CheckScreen empties it before a screen is built
    // and reads it afterwards.
    std::vector<std::string> logLines_;

    // Never null once ReadGuids has run: without a readable guids.xml it is an empty table.
    TablePtr guids_;
    // The names of those entries of guids_ that are tables. Identifier and the rule checks look
    // names up here.
    std::set<std::string> identifiers_;
    // One is kept for each code in kLanguages, also when its file is missing or unreadable. In
    // that case strings and localizer are both null, so test strings before using either.
    struct Language {
        std::string code;
        TablePtr strings;
        std::unique_ptr<Localizer> localizer;
    };
    std::vector<Language> languages_;
    // Language code to its translation keys, without the "guid_" prefix. A language with no valid
    // entry is absent from the map, so CheckLanguagesAgree does not compare it and an unreadable
    // file does not give one finding per key.
    std::map<std::string, std::set<std::string>> languageKeys_;
    // Stays null when worlds.xml cannot be read, so the steps after CheckWorlds test it before
    // use.
    TablePtr worlds_;
    std::vector<std::pair<std::string, std::string>> trackOrder_;  // area, uid in document order
    std::set<std::string> mapCharacterFiles_;
    std::set<std::string> placedOnMaps_;  // identifiers of the map characters placed
    // The records that could be built, in document order. An element whose record raised an error
    // is not among them.
    std::vector<std::shared_ptr<CharacterData>> characters_;

    // Names go in at their first use, whether or not they turn out to be good. For textures this
    // silences only repeated findings about the picture itself; a cell is tested at each use.
    std::set<std::string> checkedKeys_, checkedTextures_, checkedFiles_;
    // The key is the skeleton file, a "|" and the atlas. A refused pair stays in the map as null,
    // so it is neither loaded nor reported a second time.
    std::map<std::string, std::shared_ptr<platform::SkeletonData>> skeletons_;
    // RGBA copies by full path, null for a picture that could not be loaded. They are kept because
    // many cells are cut from the same sheet, and loading it again for each cell would be slow.
    std::map<std::string, SurfacePtr> pictures_;
    std::string screenWhere_;  // the screen being built, for the texture and text hooks
};

// The counts are a list of pairs searched from the front, not a map, so Summary prints them in the
// order in which they were first counted. A name not seen before starts at n.
void Checker::Count(const std::string& what, int n) {
    for (auto& [name, count] : report_.counts)
        if (name == what) {
            count += n;
            return;
        }
    report_.counts.emplace_back(what, n);
}

// The prefix is cut only where a finding starts with it: "worlds: x" becomes "x", and a line
// without the prefix is passed on whole.
void Checker::Rules(const Problems& problems, const std::string& prefix, const std::string& file) {
    for (const auto& p : problems) Problem(file, p.rfind(prefix, 0) == 0 ? p.substr(prefix.size()) : p);
}

// True only when at least one generated root was found beside the hand-written one. On false, Run
// skips the other checks, since without textures nearly every reference would be reported as
// broken.
bool Checker::SetUpRoots() {
    std::error_code ec;
    // Resolved paths give a folder one spelling, whether it was named through "..", a link or a
    // relative path. The test for data/game below and the search for duplicate roots compare names
    // and depend on that.
    dir_ = fs::weakly_canonical(fs::absolute(options_.dataDir, ec), ec);
    if (!fs::is_directory(dir_, ec)) {
        Problem(options_.dataDir.string(), "no such data folder");
        return false;
    }
    fs::path root;
    // A folder that already ends in data/game fits the game paths as it is, so the folder two
    // levels up serves as the root: /work/data/game gives /work.
    if (dir_.filename() == "game" && dir_.parent_path().filename() == "data") {
        root = dir_.parent_path().parent_path();
    } else {
        // The tables name files as "data/game/...": give the folder that name below a root of its own.
        linkRoot_ = fs::temp_directory_path(ec) / ("fennok-datacheck-" + std::to_string(::getpid()));
        fs::remove_all(linkRoot_, ec);  // left behind by an earlier run that was stopped
        fs::create_directories(linkRoot_ / "data", ec);
        fs::create_directory_symlink(dir_, linkRoot_ / "data" / "game", ec);
        // Each call above sets ec anew, so this sees the result of making the link. If the folder
        // for the link could not be made, the link fails as well, so both cases end here.
        if (ec) {
            Problem(options_.dataDir.string(), "cannot make a data root for it: " + ec.message());
            return false;
        }
        root = linkRoot_;
    }
    roots_ = {root.string()};
    // Roots given in the options replace the search for generated data; they are not added to it.
    const auto generated = options_.generatedRoots.empty() ? GeneratedDataRoots() : options_.generatedRoots;
    for (const auto& r : generated) {
        const std::string canonical = fs::weakly_canonical(fs::absolute(r, ec), ec).string();
        // A root that is already listed is left out; otherwise its texture sets would be checked
        // and counted twice.
        if (std::find(roots_.begin(), roots_.end(), canonical) == roots_.end()) roots_.push_back(canonical);
    }
    if (roots_.size() == 1)
        Problem(options_.dataDir.string(),
                "no generated data found (build the game first, or set FENNOK_DATA_ROOT)");
    // The generated texture sets themselves: marked, complete and drawn at their sizes.
    for (std::size_t i = 1; i < roots_.size(); ++i) {
        const fs::path textures = fs::path(roots_[i]) / "data/game/textures";
        for (const auto& p : CheckTextureSets(textures)) Problem(textures.string(), p);
        // One for each name in TextureSets, so two generated roots count six. The number says how
        // many sets were looked at, not how many passed.
        Count("texture sets", 3);
    }
    platform::SetSearchPaths(roots_);
    return roots_.size() > 1;
}

// Goes straight to the data folder instead of the search paths, so a file of the same name in a
// generated root cannot stand in for a missing hand-written one.
fs::path Checker::HandWritten(const std::string& name) const {
    return dir_ / Relative(name);
}

std::string Checker::Relative(const std::string& gamePath) {
    // The prefix has 10 characters: "data/game/res/a.xml" becomes "res/a.xml", and a name without
    // the prefix comes back unchanged.
    return gamePath.rfind("data/game/", 0) == 0 ? gamePath.substr(10) : gamePath;
}

// Sets the paths again before the lookup, so the result does not depend on what ran before.
std::string Checker::Find(const std::string& gamePath) {
    platform::SetSearchPaths(roots_);
    return platform::FullPathForFilename(gamePath);
}

// The folder of the set goes ahead of the roots, so a name can be given relative to the set or as
// a whole game path. The search paths are global, hence the plain roots are put back before
// returning; a later lookup would otherwise still look into this set.
std::string Checker::FindTexture(const std::string& set, const std::string& name) {
    std::vector<std::string> paths{"data/game/textures/" + set};
    paths.insert(paths.end(), roots_.begin(), roots_.end());
    platform::SetSearchPaths(std::move(paths));
    std::string full = platform::FullPathForFilename(name);
    platform::SetSearchPaths(roots_);
    return full;
}

// `required` matters only for a missing file; one that exists and cannot be parsed is a problem
// either way. Only a file that was read counts as a table.
std::optional<pugi::xml_document> Checker::ReadXml(const std::string& relative, bool required) {
    const fs::path path = HandWritten(relative);
    if (!fs::exists(path)) {
        if (required) Problem(relative, "missing");
        return std::nullopt;
    }
    // A pugi document cannot be copied, so it is built inside the optional and moved out to the
    // caller.
    std::optional<pugi::xml_document> doc(std::in_place);
    std::string error;
    if (!ReadXmlFile(path.string(), *doc, &error)) {
        Problem(relative, "unreadable: " + error);
        return std::nullopt;
    }
    Count("tables");
    return doc;
}

Report Checker::Run() {
    // Must stand before the first change to the global state, because it remembers what it finds
    // at this point.
    GlobalsGuard guard;
    guard.Keep(SetLogSink([this](std::string_view line) { logLines_.emplace_back(line); }));
    SceneServices& services = Services();
    // Starts from empty services, so no hook the game had installed takes part in the check.
    services = SceneServices{};
    // Widgets ask for their textures through this hook. Building a screen is therefore enough to
    // check every texture it asks for, reported under the place held in screenWhere_.
    services.resolveTexture = [this](const std::string& name) { return Texture(name, screenWhere_); };
    // The key itself comes back as the label's text, so a screen is built even when a translation
    // is missing. Label texts without a letter are not looked up.
    services.translate = [this](const std::string& key) {
        if (IsTextKey(key)) Text(key, screenWhere_ + " label text " + Quote(key));
        return key;
    };
    services.language = [] { return std::string("en"); };

    if (SetUpRoots()) {
        ReadGuids();
        ReadTranslations();
        CheckWorlds();
        CheckTrackFolders();
        CheckCharacters();
        CheckTemplates();
        CheckScreens();
        CheckCodeNames();
        CheckLanguagesAgree();
    }
    // Character records log as they go; let them go while the check still holds the log.
    characters_.clear();
    // This also runs when SetUpRoots gave up after making the folder. Removing the tree deletes
    // the link inside it without following it, so the data folder stays as it was.
    if (!linkRoot_.empty()) {
        std::error_code ec;
        fs::remove_all(linkRoot_, ec);
    }
    // The report is a member, so without the move it would be copied. The Checker's own report
    // must not be read after this.
    return std::move(report_);
}

void Checker::ReadGuids() {
    auto doc = ReadXml(kGuidsFile);
    // Made before the test for a readable file, so that the character records and the lock test
    // are handed an empty table and not a null one.
    guids_ = MakeTable();
    if (!doc) return;
    // The game's reading: every value stays text.
    AnyXmlToTable(doc->document_element(), guids_, true);
    Rules(datacheck::CheckGuids(*doc), "guids: ", kGuidsFile);
    // Only entries that are tables become identifiers. A plain value in guids.xml is left out, and
    // a use of its name is then reported as unknown.
    for (const auto& [name, entry] : guids_->Entries())
        if (name.IsText() && entry.IsTable()) identifiers_.insert(name.AsText());
    Count("identifiers", static_cast<int>(identifiers_.size()));
}

// A file that is missing or unreadable is reported once here. Its language is still added to the
// list, without strings, and Text then passes over it.
void Checker::ReadTranslations() {
    std::map<std::string, std::set<std::string>> keys;
    for (const char* code : kLanguages) {
        const std::string relative = std::string("translations/") + code + ".xml";
        const fs::path path = HandWritten(relative);
        Language language{code, nullptr, nullptr};
        std::string error;
        if (!fs::exists(path)) {
            Problem(relative, "missing");
        } else if (!(language.strings = ReadTableFromXml(path.string(), &error))) {
            Problem(relative, "unreadable: " + error);
        } else {
            Count("tables");
            Localizer::Def def;
            // The Localizer is given this one language alone, so a key that is untranslated here
            // cannot be answered from another language's file.
            def.languages = Table::Make({{code, path.string()}});
            def.data = Table::Make({{"selectedLanguage", code}});
            def.developmentVersion = false;  // untranslated entries read as "" as in a release
            language.localizer = std::make_unique<Localizer>(def);
            for (const auto& [key, entry] : language.strings->Entries()) {
                const std::string k = TextOf(key);
                if (k.rfind("guid_", 0) != 0 || !entry.IsTable()) {
                    Problem(relative,
                            "entry " + Quote(k) + " is not a \"guid_<key>\" element with a translation");
                    // Only this entry is dropped; the others of the file are still collected.
                    continue;
                }
                // The prefix "guid_" has 5 characters, so an entry guid_auvn8n gives the key
                // auvn8n, which is the form worlds.xml and the code use.
                keys[code].insert(k.substr(5));
            }
        }
        languages_.push_back(std::move(language));
    }
    languageKeys_ = std::move(keys);
}

// Nothing is remembered here, so an unknown name is reported at each place that uses it.
// CheckMapCharacters needs the result: only a known identifier counts as placed on a map.
bool Checker::Identifier(const std::string& name, const std::string& where) {
    if (identifiers_.count(name)) return true;
    Problem(where, "unknown identifier " + Quote(name) + " (not in guids.xml)");
    return false;
}

void Checker::Text(const std::string& key, const std::string& where) {
    if (key.empty()) {
        // An empty key is reported before the keys are remembered, so each place that has one gets
        // its own finding.
        Problem(where, "empty translation key");
        return;
    }
    if (!checkedKeys_.insert(key).second) return;
    Count("translation keys");
    for (const auto& language : languages_) {
        if (!language.strings) continue;
        const std::string file = "translations/" + language.code + ".xml";
        // Two cases are told apart. An entry that is absent gives nil from the raw table, while
        // one that is present without a translation gives an empty text from the Localizer,
        // because the development setting was turned off for it.
        if (language.strings->Get("guid_" + key).IsNil())
            Problem(where, "translation key " + Quote(key) + " has no entry in " + file);
        else if (language.localizer->GetString(key).empty())
            Problem(where, "translation key " + Quote(key) + " is untranslated in " + file);
    }
}

// The path is remembered whether or not the file is found, so one missing sound used by twenty
// buttons gives a single finding.
void Checker::File(const std::string& gamePath, const std::string& where, const std::string& what) {
    if (!checkedFiles_.insert(gamePath).second) return;
    Count("files");
    if (Find(gamePath).empty()) Problem(where, what + " " + Quote(gamePath) + " not found");
}

// Looks the name up in all texture sets, so a picture missing from one set is found even where the
// others have it. The result is the picture of set 1080, or null, and the resolveTexture hook
// hands it to the widgets. Findings about the picture itself are made at its first use, while a
// cell is tested on each call.
platform::TexturePtr Checker::Texture(const std::string& name, const std::string& where,
                                      const std::optional<Rect>& cell) {
    if (name.empty()) {
        Problem(where, "names an empty texture");
        return nullptr;
    }
    platform::TexturePtr big;
    const bool first = checkedTextures_.insert(name).second;
    if (first) Count("textures");
    for (const auto& set : TextureSets()) {
        const std::string full = FindTexture(set, name);
        if (full.empty()) {
            if (first) Problem(where, "texture " + Quote(name) + " not found in texture set " + set);
            continue;
        }
        platform::TexturePtr texture = renderer_.LoadTexture(full);
        if (!texture) {
            if (first) Problem(where, "texture " + Quote(name) + " of set " + set + " is not a picture");
            continue;
        }
        if (set == "1080") big = texture;
        // The smaller sets are scaled pictures; the grid is drawn at full size.
        if (first && set == "1080")
            if (auto wrong = CheckSheetSize(name, texture->Width(), texture->Height()))
                Problem(where, *wrong);
        if (!cell) continue;
        const Rect& c = *cell;
        const double eps = 1e-6;
        // The far edges get a wider margin than the near ones. A cell at 0.6667 with width 0.3334
        // ends at 1.0001 and passes; one that ends at 1.002 does not. A rect part that was no
        // number arrives as -1 from CheckWorlds and is caught here too.
        if (c.x < -eps || c.y < -eps || c.width <= 0 || c.height <= 0 || c.x + c.width > 1 + 1e-3 ||
            c.y + c.height > 1 + 1e-3) {
            Problem(where, "cell " + FormatNumber(c.x) + " " + FormatNumber(c.y) + " " +
                               FormatNumber(c.width) + " " + FormatNumber(c.height) + " of texture " +
                               Quote(name) + " lies outside it");
            // The cell is given in fractions and so is the same for all sets; going on would
            // repeat this finding for the next one.
            return big;
        }
        // A sheet's cells lie on its grid, and the grid divides every set's picture evenly.
        if (set == "1080")
            if (auto wrong = CheckCellOnGrid(name, c)) Problem(where, *wrong);
        // The smallest set is enough to see that the drawing has something in that cell.
        if (set == "540") {
            // Counts uses and not distinct cells: a cell named in two places counts twice.
            Count("cells");
            if (!CellHasPicture(full, c))
                Problem(where, "cell " + FormatNumber(c.x) + " " + FormatNumber(c.y) + " " +
                                   FormatNumber(c.width) + " " + FormatNumber(c.height) + " of texture " +
                                   Quote(name) + " is empty");
        }
    }
    return big;
}

// Tells whether at least one pixel of the cell is visible, meaning its alpha is above 16 of 255.
// Pixels fainter than that do not make a cell count as drawn.
bool Checker::CellHasPicture(const std::string& path, const Rect& cell) {
    auto it = pictures_.find(path);
    if (it == pictures_.end()) {
        SurfacePtr loaded(IMG_Load(path.c_str()));
        // RGBA32 puts the bytes in the order red, green, blue, alpha on any machine, so the alpha
        // is at offset 3 of a pixel. A picture that failed to load stays null and is remembered as
        // such.
        SurfacePtr rgba(loaded ? SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0) : nullptr);
        it = pictures_.emplace(path, std::move(rgba)).first;
    }
    SDL_Surface* s = it->second.get();
    if (!s) return true;  // unreadable pictures are reported as such by the texture check
    // The start is rounded down and the end up, so pixels the cell covers only in part are
    // included. On a sheet 100 pixels wide, a cell at 1/6 with width 1/6 runs from 16.67 to 33.33
    // and covers the columns 16 to 33. The clamp is needed because the bounds test lets a cell
    // reach slightly past the picture, and reading there would leave the pixel memory.
    const int x0 = std::clamp(static_cast<int>(cell.x * s->w), 0, s->w);
    const int y0 = std::clamp(static_cast<int>(cell.y * s->h), 0, s->h);
    const int x1 = std::clamp(static_cast<int>(std::ceil((cell.x + cell.width) * s->w)), 0, s->w);
    const int y1 = std::clamp(static_cast<int>(std::ceil((cell.y + cell.height) * s->h)), 0, s->h);
    const auto* pixels = static_cast<const std::uint8_t*>(s->pixels);
    // Rows are found through the pitch, the length of a row in bytes, since it may be larger than
    // four times the width. The search ends at the first visible pixel, so only an empty cell is
    // read in full.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch) +
                       static_cast<std::size_t>(x) * 4 + 3] > 16)
                return true;
    return false;
}

// The files are loaded once per pair, but the animations are looked for on each call, because the
// callers need different ones: a map character needs animationLoop, a character those of
// CharacterAnimations. Only the first missing animation is reported per call.
void Checker::Skeleton(const std::string& json, const std::string& atlas,
                       const std::vector<std::string>& animations, const std::string& where) {
    if (json.empty() || atlas.empty()) {
        Problem(where, "names no skeleton file or no atlas");
        return;
    }
    // Read once per pair of files with the largest set's atlas; the other sets' atlases must hold
    // the same regions on pages that exist.
    const std::string pair = json + "|" + atlas;
    auto it = skeletons_.find(pair);
    if (it == skeletons_.end()) {
        it = skeletons_.emplace(pair, LoadSkeleton(json, atlas, where)).first;
        Count("skeletons");
    }
    const auto& data = it->second;
    if (!data) return;  // reported where it was first named
    for (const auto& a : animations)
        if (!data->FindAnimation(a)) {
            Problem(where, "skeleton " + Quote(json) + " has no animation " + Quote(a));
            return;
        }
}

// Gives null at the first fault in any texture set, even if the largest set loaded well. Skeleton
// stores that null, so one broken atlas leads to one finding and its animations are not tested.
std::shared_ptr<platform::SkeletonData> Checker::LoadSkeleton(const std::string& json,
                                                              const std::string& atlas,
                                                              const std::string& where) {
    const std::string jsonFull = Find(json);
    if (jsonFull.empty()) {
        Problem(where, "skeleton " + Quote(json) + " not found");
        return nullptr;
    }
    auto pages = [this](const std::string& page) { return renderer_.LoadTexture(page); };
    std::shared_ptr<platform::SkeletonData> data;
    // Goes from the largest set to the smallest. The first pass loads the skeleton itself, and the
    // later passes only compare their atlas with it.
    for (auto set = TextureSets().rbegin(); set != TextureSets().rend(); ++set) {
        const std::string atlasFull = FindTexture(*set, atlas);
        if (atlasFull.empty()) {
            Problem(where, "atlas " + Quote(atlas) + " not found in texture set " + *set);
            return nullptr;
        }
        std::string error;
        if (!data) {
            data = platform::SkeletonData::Load(jsonFull, atlasFull, 1, &error, pages);
            if (!data) {
                Problem(where, "skeleton " + Quote(json) + " with atlas " + Quote(atlas) + " of set " + *set +
                                   " is refused: " + error);
                return nullptr;
            }
            continue;
        }
        auto other = platform::Atlas::Load(atlasFull, &error);
        // Page pictures are looked for beside the atlas: the path is cut after its last slash, so
        // /t/720/a.atlas gives /t/720/. Loading them here shows that they exist and can be read.
        if (!other || !other->LoadPages(pages, atlasFull.substr(0, atlasFull.find_last_of('/') + 1))) {
            // An empty error means that the atlas itself was read, so what failed was one of its
            // pages.
            Problem(where, "atlas " + Quote(atlas) + " of set " + *set + " is refused" +
                               (error.empty() ? ": a page picture is missing" : ": " + error));
            return nullptr;
        }
        // Compares the regions by name. A region missing only in a smaller set would otherwise
        // show up only on a device that uses that set.
        for (const auto& attachment : data->Attachments())
            if (attachment.type == platform::AttachmentType::Region && !other->FindRegion(attachment.path)) {
                Problem(where, "atlas " + Quote(atlas) + " of set " + *set + " lacks region " +
                                   Quote(attachment.path) + " of skeleton " + Quote(json));
                return nullptr;
            }
    }
    return data;
}

void Checker::CheckWorlds() {
    auto doc = ReadXml(kWorldsFile);
    if (!doc) return;
    // The game's reading of the catalogue.
    worlds_ = MakeTable();
    // The walk below uses both forms: the document gives the order of the tracks and the element
    // names for the findings, the table gives the values as the game sees them.
    AnyXmlToTable(doc->document_element(), worlds_);
    // The authoring rules and every track's identifiers.
    Rules(datacheck::CheckWorlds(*doc, identifiers_), "worlds: ", kWorldsFile);

    // No rect gives nullopt, which tells Texture to check the picture without a cell. Parts left
    // out of a rect take the whole picture's values, so one with only x 0.5 and width 0.5 becomes
    // 0.5, 0, 0.5, 1.
    auto rectOf = [](const TablePtr& t) -> std::optional<Rect> {
        if (!t) return std::nullopt;
        TablePtr r = t->GetTable("rect");
        if (!r) return std::nullopt;
        // The reader keeps the parts as they were written; they are numbers where the sprite reads them.
        auto part = [&](const char* name, double fallback) {
            // A text that is no number becomes -1, which no valid cell contains, so Texture
            // reports the rect as lying outside the picture.
            const Value v = r->Get(name);
            double n = fallback;
            if (v.IsNumber())
                n = v.AsNumber();
            else if (v.IsText() && !ParseNumber(v.AsText(), n))
                n = -1;
            return n;
        };
        return Rect{part("x", 0), part("y", 0), part("width", 1), part("height", 1)};
    };
    const std::string file = kWorldsFile;
    int tracks = 0;
    for (auto wnode : doc->document_element().children()) {
        // Comments and plain text are nodes of the document too; only elements name a world. The
        // same test stands in the loops over areas and tracks.
        if (wnode.type() != pugi::node_element) continue;
        const std::string wkey = wnode.name();
        TablePtr world = worlds_->GetTable(wkey);
        if (!world) continue;
        const std::string wwhere = file + " " + wkey;
        if (TablePtr unlock = world->GetTable("unlock")) {
            const std::string guidId = TextOf(unlock->Get("guidId"));
            // The identifier itself is one of the rules above; the banner shows while it is locked.
            if (!guidId.empty() && guidId != "none")
                Texture(TextOf(unlock->Get("image")), wwhere + " unlock image");
        }
        if (TablePtr pieces = world->GetTable("pieces"))
            for (const Value& piece : pieces->ListPart())
                if (piece.IsTable()) Texture(TextOf(piece.AsTable()->Get("file")), wwhere + " map piece");
        if (TablePtr ingredients = world->GetTable("ingredients")) {
            const std::string name = TextOf(ingredients->Get("file"));
            // Six cells of equal width side by side.
            for (int i = 0; i < 6; ++i) Texture(name, wwhere + " ingredients", Rect{i / 6.0, 0, 1 / 6.0, 1});
        }
        if (TablePtr mc = world->GetTable("mapCharacters")) {
            const std::string path = TextOf(mc->Get("path"));
            if (!path.empty()) CheckMapCharacters(wkey, path);
        }
        // For a world without areas pugi returns an empty node, and the loop over its children
        // then does nothing.
        auto anode = wnode.child("areas");
        for (auto area : anode.children()) {
            if (area.type() != pugi::node_element) continue;
            const std::string akey = area.name();
            TablePtr areaT = world->GetTable("areas") ? world->GetTable("areas")->GetTable(akey) : nullptr;
            if (!areaT) continue;
            const std::string awhere = file + " " + wkey + "/" + akey;
            if (areaT->Get("name").IsNil())
                Problem(awhere, "area has no name key");
            else
                Text(TextOf(areaT->Get("name")), awhere + " name");
            if (TablePtr loading = areaT->GetTable("loading"))
                if (TablePtr image = loading->GetTable("image"))
                    Texture(TextOf(image->Get("file")), awhere + " loading image", rectOf(image));
            for (auto tnode : area.child("tracks").children()) {
                if (tnode.type() != pugi::node_element) continue;
                const std::string uid = tnode.name();
                TablePtr track =
                    areaT->GetTable("tracks") ? areaT->GetTable("tracks")->GetTable(uid) : nullptr;
                if (!track) continue;
                ++tracks;
                // CheckTrackFolders walks this list, so only tracks reached here have their folder
                // and recordings checked.
                trackOrder_.emplace_back(akey, uid);
                const std::string twhere = file + " " + akey + "/" + uid;
                // A track may go without a name key, unlike an area, where a missing name is a
                // problem.
                if (!track->Get("name").IsNil()) Text(TextOf(track->Get("name")), twhere + " name");
                // The tracks of an area share one sheet named after it, such as
                // tracks/Hat/tracks.png, and the rect says which cell of it belongs to this track.
                if (auto cell = rectOf(track))
                    Texture("tracks/" + akey + "/tracks.png", twhere + " rect", cell);
                if (TablePtr map = track->GetTable("map"))
                    if (TablePtr image = map->GetTable("image"))
                        Texture(TextOf(image->Get("file")), twhere + " map image", rectOf(image));
            }
        }
    }
    Count("tracks", tracks);
    // A map character that no map places can never be found, nor the characters won by finding it.
    if (!mapCharacterFiles_.empty())
        for (const auto& id : identifiers_)
            if (id.rfind("map_", 0) == 0 && !placedOnMaps_.count(id))
                Problem(kGuidsFile, "map character " + Quote(id) + " is placed on no world map");

    // Every world can be raced in as soon as it is entered: with a new player's save data one of
    // its tracks is open (the game's own lock test).
    std::string error;
    TablePtr data;
    try {
        data = DataTable::Create(HandWritten(kSaveTemplate).string());
    } catch (const Error&) {
        return;  // reported by the template check
    }
    // The context is shared by all worlds; its `world` is set before each lock test, because
    // IsLocked is asked about a track within that world.
    CatalogueContext c;
    c.worlds = worlds_;
    c.data = data;
    c.guids = guids_;
    for (const auto& [wkey, world] : worlds_->Entries()) {
        if (!world.IsTable()) continue;
        // `any` keeps a world without tracks from being reported as locked. Once one open track is
        // found, the lock test is not called again for this world.
        bool open = false, any = false;
        if (TablePtr areas = world.AsTable()->GetTable("areas"))
            for (const auto& [akey, area] : areas->Entries())
                if (area.IsTable())
                    if (TablePtr ts = area.AsTable()->GetTable("tracks"))
                        for (const auto& [uid, track] : ts->Entries())
                            if (track.IsTable()) {
                                any = true;
                                c.world = world.AsTable();
                                open = open || !TrackCatalogue::IsLocked(c, track.AsTable());
                            }
        if (any && !open)
            Problem(file + " " + TextOf(wkey), "no track is open for a new player when the world is entered");
    }
}

// Checks one description named by a world: groups of candidates, each with a place on the map, an
// identifier and a skeleton. A missing file is reported under worlds.xml, where the name stands.
void Checker::CheckMapCharacters(const std::string& world, const std::string& gamePath) {
    const std::string relative = Relative(gamePath);
    const std::string where = std::string(kWorldsFile) + " " + world + " mapCharacters";
    if (!fs::exists(HandWritten(relative))) {
        Problem(where, "map-character description " + Quote(gamePath) + " not found");
        return;
    }
    // Noted before the file is read, so CheckScreens leaves it alone even when it is unreadable. A
    // map-character description is not a screen and must not be built as one.
    mapCharacterFiles_.insert(relative);
    auto doc = ReadXml(relative);
    if (!doc) return;
    Count("map-character descriptions");
    auto root = doc->document_element();
    // These attributes may be left out; one that is present must read as a number.
    for (const char* a : {"x", "y", "scale"})
        if (root.attribute(a) && !ReadsAsNumber(root.attribute(a).value()))
            Problem(relative, std::string("root attribute ") + a + " is not a number");
    int groups = 0;
    for (auto group : root.children()) {
        if (group.type() != pugi::node_element) continue;
        ++groups;
        const std::string gwhere = relative + " " + group.name();
        int candidates = 0;
        for (auto c : group.children()) {
            if (c.type() != pugi::node_element) continue;
            ++candidates;
            const std::string cwhere = gwhere + "/" + c.name();
            // The game's reading of a candidate.
            auto t = MakeTable();
            AnyXmlToTable(c, t);
            if (!IsFraction(t->Get("x")) || !IsFraction(t->Get("y")))
                Problem(cwhere, "x and y are not fractions of the map");
            const std::string guidName = TextOf(t->Get("guidName"));
            if (guidName.empty())
                Problem(cwhere, "has no guidName");
            else if (Identifier(guidName, cwhere + " guidName"))
                placedOnMaps_.insert(guidName);
            // Optional values: nil is accepted, but something that stayed text after the game's
            // reading is not.
            for (const char* n : {"reward", "scale", "timeScale", "ax", "ay"})
                if (!t->Get(n).IsNil() && !t->Get(n).IsNumber())
                    Problem(cwhere, std::string(n) + " is not a number");
            if (!t->Get("labelText").IsNil()) Text(TextOf(t->Get("labelText")), cwhere + " labelText");
            // The skeleton is tested per candidate, but candidates that share the same two files
            // load them only once.
            Skeleton(TextOf(t->Get("json")), TextOf(t->Get("atlas")), {"animationLoop"}, cwhere);
        }
        // Only elements were counted, so a group that holds nothing but a comment is reported as
        // well.
        if (candidates == 0) Problem(gwhere, "group holds no candidate");
    }
    if (groups == 0) Problem(relative, "holds no group of map characters");
}

void Checker::CheckTrackFolders() {
    // Tracks arrive one by one: a catalogue track without its folder is not built yet (a warning);
    // a folder that exists must hold a track description the game reads, and every recording it
    // names must exist unless the description marks it as still to be made. A recording that
    // exists is read as the race reads it and checked against its track (RecordingCheck.h).
    const fs::path tracksDir = dir_ / "tracks";
    std::error_code ec;
    // Keyed by area and track, as in "Hat/River". If recordings.xml cannot be read the map stays
    // empty, and each track that is built is then also reported as having no ranges.
    std::map<std::string, RecordingRange> ranges;
    {
        const std::string rangesFile = "tracks/recordings.xml";
        pugi::xml_document doc;
        if (!doc.load_file((tracksDir / "recordings.xml").string().c_str())) {
            Problem(rangesFile, "missing or not XML");
        } else {
            std::vector<std::string> problems;
            ranges = ReadRecordingRanges(doc, problems);
            for (const std::string& p : problems) Problem(rangesFile, p);
        }
    }
    for (const auto& [area, uid] : trackOrder_) {
        const std::string where = std::string(kWorldsFile) + " " + area + "/" + uid;
        const fs::path folder = tracksDir / area / uid;
        // Only a missing folder is a warning. Once the folder exists, a missing or refused
        // description in it is a problem.
        if (!fs::is_directory(folder, ec)) {
            Warning(where, "track folder tracks/" + area + "/" + uid + "/ not yet built");
            continue;
        }
        Count("track folders");
        const std::string relative = "tracks/" + area + "/" + uid + "/track.xml";
        std::string error;
        // The entries' files are the folder followed by what the description names.
        const std::string prefix = folder.string() + "/";
        auto description = TrackDescription::Read((folder / "track.xml").string(), prefix, 1.0, &error);
        if (!description) {
            Problem(relative, error.empty() ? "track description refused" : error);
            continue;
        }
        // What the track's script looks up must be in its layers, maps and identifiers.
        for (const std::string& p : datacheck::CheckTrackScript(*description, folder, area, uid, identifiers_))
            Problem(relative, p);
        const auto range = ranges.find(area + "/" + uid);
        if (range == ranges.end()) Problem("tracks/recordings.xml", "has no ranges for " + area + "/" + uid);
        // The list first: a recording named twice is the fault to fix, not its second entry.
        auto relativeFile = [&prefix](const std::string& file) {
            return file.rfind(prefix, 0) == 0 ? file.substr(prefix.size()) : file;
        };
        std::vector<std::string> files;
        for (const auto& bot : description->GetBots()) files.push_back(relativeFile(bot.file));
        for (const std::string& p : CheckBotList(files)) Problem(relative, p);
        for (const auto& bot : description->GetBots()) {
            const std::string file = relativeFile(bot.file);
            const fs::path path = bot.file;
            // A missing recording that is marked pending passes silently. The mark excuses only
            // its absence: a pending recording that does exist is checked like the others.
            if (!fs::is_regular_file(path, ec)) {
                if (!bot.pending)
                    Problem(relative, "recording " + file + " is missing (and not marked pending)");
                continue;
            }
            // Read as binary, so the check gets the bytes of the file without any line-end
            // conversion.
            std::ifstream in(path, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Brings together what the description says about this run, its time, its score and
            // the track's start and finish, so that the recording can be tested against it.
            // Without ranges for the track, the range keeps its default.
            RecordingExpectation expected;
            expected.entryTime = bot.time;
            expected.entryScore = bot.score;
            expected.startX = description->GetStart().x;
            expected.finishX = description->GetFinish().x;
            if (range != ranges.end()) expected.range = range->second;
            for (const std::string& p : CheckRecording(text, expected))
                Problem("tracks/" + area + "/" + uid + "/" + file, p);
            Count("recordings");
        }
    }
}

void Checker::CheckCharacters() {
    auto doc = ReadXml(kCharactersFile);
    if (!doc) return;
    // The qualified name is needed: inside this class a plain CheckCharacters would mean this
    // member function and not the rule check.
    Rules(datacheck::CheckCharacters(*doc, identifiers_), "characters: ", kCharactersFile);
    // The game's reading: one record per element, each raising on a guidName it cannot resolve.
    for (auto node : doc->document_element().children()) {
        if (node.type() != pugi::node_element) continue;
        const std::string where = std::string(kCharactersFile) + " " + node.name();
        try {
            auto record = std::make_shared<CharacterData>(nullptr, node, guids_);
            // Kept for CheckTemplates and CheckCodeNames, which look characters up by id. Both
            // must therefore run after this step.
            characters_.push_back(record);
        } catch (const Error& e) {
            Problem(where, e.what());
            continue;
        }
        const CharacterData& c = *characters_.back();
        Text(c.GetName(), where + " labelname");
        // For these two unlock methods the price holds the translation key of a hint. For other
        // methods it is not treated as a text and is not looked up.
        const auto method = c.GetUnlockMethod();
        if (method && (*method == "achievement" || *method == "found") && c.GetPrice())
            Text(*c.GetPrice(), where + " hint (price)");
        std::vector<std::string> animations = CharacterAnimations();
        Skeleton(c.GetJsonFile(), c.GetAtlasFile(), animations, where);
    }
    Count("characters", static_cast<int>(characters_.size()));
}

// Tests that the save data of a new player can be read, and then that its choices of world, area
// and character exist. It needs the results of CheckWorlds and CheckCharacters.
void Checker::CheckTemplates() {
    TablePtr data;
    const fs::path path = HandWritten(kSaveTemplate);
    if (!fs::exists(path)) {
        Problem(kSaveTemplate, "missing");
        return;
    }
    try {
        data = DataTable::Create(path.string());
        Count("tables");
    } catch (const Error& e) {
        Problem(kSaveTemplate, std::string("refused by the save-data reader: ") + e.what());
        return;
    }
    std::string error;
    if (!fs::exists(HandWritten(kRunsTemplate)))
        Problem(kRunsTemplate, "missing");
    else if (!ReadTableFromXml(HandWritten(kRunsTemplate).string(), &error))
        Problem(kRunsTemplate, "unreadable: " + error);
    else
        Count("tables");

    // The new player's choices name things that exist.
    const std::string world = data->GetText("selectedWorld");
    // Null both when the world is unknown and when worlds.xml could not be read. The area is then
    // not tested, so a wrong world does not bring a second finding about its area.
    TablePtr w = worlds_ ? worlds_->GetTable(world) : nullptr;
    if (!w)
        Problem(std::string(kSaveTemplate) + " selectedWorld",
                "names no world of worlds.xml: " + Quote(world));
    const std::string area = data->GetText("selectedArea");
    if (w && !(w->GetTable("areas") && w->GetTable("areas")->GetTable(area)))
        Problem(std::string(kSaveTemplate) + " selectedArea",
                "names no area of world " + world + ": " + Quote(area));
    const std::string character = data->GetText("selectedCharacterId");
    if (std::none_of(characters_.begin(), characters_.end(),
                     [&](const auto& c) { return c->GetId() == character; }))
        Problem(std::string(kSaveTemplate) + " selectedCharacterId",
                "names no character: " + Quote(character));
}

// Builds the screen as the game would and takes findings from three sources: the hooks called
// while it is built, the lines it logs, and the finished widgets. A missing file is a problem only
// for a screen the code asks for by name.
void Checker::CheckScreen(const std::string& relative, bool namedByCode) {
    const fs::path path = HandWritten(relative);
    if (!fs::exists(path)) {
        if (namedByCode) Problem(relative, "screen description named by the code is missing");
        return;
    }
    // Without this, lines logged for an earlier screen would be reported under this one.
    logLines_.clear();
    auto doc = Interface::LoadDescription(path.string());
    if (!doc) {
        Problem(relative,
                "unreadable screen description" + (logLines_.empty() ? "" : ": " + logLines_.back()));
        return;
    }
    Count("screens");
    // Must be set before Create, because the hooks use it as the place of their findings.
    screenWhere_ = relative;
    InterfaceParams params;
    params.xml = doc->document_element();
    std::shared_ptr<Interface> screen;
    try {
        screen = Interface::Create(params);
    } catch (const std::exception& e) {
        Problem(relative, std::string("cannot be built: ") + e.what());
        return;
    }
    // Some faults are logged without stopping the build. Lines with one of these two words are
    // picked out of the log and reported; changing the wording of those messages would hide them
    // from the check.
    for (const auto& line : logLines_)
        if (line.find("refused") != std::string::npos || line.find("deeper") != std::string::npos)
            Problem(relative, line);
    // Cells of the textures the widgets cut, fonts of the labels, sounds of the buttons.
    for (const auto& sprite : screen->GetSprites()) {
        const std::string where = relative + " sprite " + Quote(sprite->GetId());
        // The hook was given the texture name without a cell; this second call adds the cell the
        // sprite cuts from it.
        if (sprite->GetTexture()) Texture(sprite->GetTextureName(), where, sprite->GetRect());
    }
    for (const auto& button : screen->GetButtons()) {
        const std::string where = relative + " button " + Quote(button->GetId());
        // A look whose rect has no size is passed over here, since Texture would report such a
        // cell as lying outside the picture.
        for (const Button::Look* look :
             {&button->GetNormalLook(), &button->GetSelectedLook(), &button->GetDisabledLook()})
            if (look->rect.width > 0 && look->rect.height > 0) Texture(look->image, where, look->rect);
        if (!button->GetSoundEffectPath().empty()) File(button->GetSoundEffectPath(), where, "sound");
    }
    for (const auto& label : screen->GetLabels())
        File(label->GetFontFile(), relative + " label " + Quote(label->GetId()), "font");
    screenWhere_.clear();
}

void Checker::CheckScreens() {
    // The screens named by the code can lie under res/ too, so they are noted here and not built
    // again by the search below.
    std::set<std::string> done;
    for (const char* named : kCodeScreens) {
        CheckScreen(Relative(named), true);
        done.insert(Relative(named));
    }
    // Every other description under res/ (the tables there aside); the screens that only the
    // tests build are left out.
    std::vector<std::string> found;
    std::error_code ec;
    const fs::path res = dir_ / "res";
    if (fs::is_directory(res, ec))
        for (auto it = fs::recursive_directory_iterator(res, ec); it != fs::recursive_directory_iterator();
             ++it) {
            if (it->is_directory() && it->path().filename() == "test-screens") {
                // Skips only what lies inside this folder; the walk goes on with its neighbours.
                it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file() && it->path().extension() == ".xml")
                found.push_back(fs::relative(it->path(), dir_).generic_string());
        }
    // A directory is listed in no fixed order. Sorting gives the same report for the same data on
    // every run.
    std::sort(found.begin(), found.end());
    // XML files below res/ that are not screens. The names are relative to the data folder, in the
    // same form as those in `found`, otherwise the comparison would miss them.
    std::set<std::string> tables = mapCharacterFiles_;
    tables.insert(kCharactersFile);
    for (const char* lib : kButtonLibraries) tables.insert(Relative(lib));
    for (const auto& f : found)
        if (!done.count(f) && !tables.count(f)) CheckScreen(f, false);

    // The button libraries: every entry builds a button and its inner sprite.
    for (const char* lib : kButtonLibraries) {
        const std::string relative = Relative(lib);
        if (!fs::exists(HandWritten(relative))) {
            Warning(relative, "not yet built (the menus' button library)");
            continue;
        }
        ButtonLibrary library;
        platform::SetSearchPaths(roots_);
        if (!library.Load(HandWritten(relative).string())) {
            Problem(relative, "unreadable button library");
            continue;
        }
        Count("screens");
        screenWhere_ = relative;
        // The library has loaded the file already; it is read again to get the ids of its entries,
        // so it counts as a screen and as a table.
        auto doc = ReadXml(relative);
        if (!doc) continue;
        for (auto entry : doc->document_element().children()) {
            if (entry.type() != pugi::node_element) continue;
            const std::string id = entry.name();
            screenWhere_ = relative + " " + id;
            if (!library.SpriteElement(id)) Problem(screenWhere_, "entry has no sprite of its own id");
            try {
                // The button is thrown away at once. Building it is the test, since that calls the
                // hooks and raises an error for an entry that cannot be built.
                library.MakeButton(id);
                if (library.SpriteElement(id)) library.MakeSprite(id);
            } catch (const std::exception& e) {
                Problem(screenWhere_, e.what());
            }
        }
        screenWhere_.clear();
    }
}

// Goes over all pairs in both directions. A key that fi and ja have and en lacks gives two
// findings against en.xml, one for each of the others. Text looks only at keys that something
// names, so this also finds gaps in keys nothing here refers to.
void Checker::CheckLanguagesAgree() {
    // Every language holds every key that another one has.
    for (const auto& [code, own] : languageKeys_)
        for (const auto& [other, theirs] : languageKeys_)
            for (const auto& key : theirs)
                if (!own.count(key))
                    Problem("translations/" + code + ".xml",
                            "no entry for key " + Quote(key) + " that translations/" + other + ".xml has");
}

// Holds the lists at the top of the file against the data, so renaming something the code looks up
// by name shows here and not in the running game.
void Checker::CheckCodeNames() {
    const std::string code = "the game's code";
    // The cells the code cuts from sheets, against the sheets' grids and pictures.
    for (const auto& c : CodeCells()) Texture(c.texture, code + ": " + c.where, c.cell);
    for (const char* f : kCodeFiles) File(f, code, "file");
    for (const char* id : kCodeIdentifiers) Identifier(id, code);
    for (const char* id : kCodeCharacters)
        if (std::none_of(characters_.begin(), characters_.end(),
                         [&](const auto& c) { return c->GetId() == id; }))
            Problem(kCharactersFile, std::string("character ") + Quote(id) + " named by the code is missing");
    // An unreadable worlds.xml has been reported already; the world, area and prize checks below
    // would only add findings that follow from it.
    if (!worlds_) return;
    for (const auto& [world, area] : kCodeAreas) {
        TablePtr w = worlds_->GetTable(world);
        if (!w)
            Problem(kWorldsFile, std::string("world ") + Quote(world) + " named by the code is missing");
        else if (!w->GetTable("areas") || !w->GetTable("areas")->GetTable(area))
            Problem(kWorldsFile, std::string("area ") + Quote(area) + " of world " + world +
                                     " named by the code is missing");
    }
    for (const HatPrize& prize : kHatPrizes) {
        const std::string where = std::string("the hat's prize ") + prize.area + "/" + prize.track;
        // The identifier is built from area and track, for instance Hat_River.
        Identifier(std::string(prize.area) + "_" + prize.track, where);
        // A prize names its area but no world, so all worlds are searched for an area of that
        // name.
        TablePtr track;
        for (const auto& [wkey, w] : worlds_->Entries())
            if (w.IsTable() && w.AsTable()->GetTable("areas"))
                if (TablePtr a = w.AsTable()->GetTable("areas")->GetTable(prize.area))
                    if (a->GetTable("tracks")) track = a->GetTable("tracks")->GetTable(prize.track);
        if (!track)
            Problem(where, "no such track in worlds.xml");
        else if (TextOf(track->Get("name")) != prize.name)
            Problem(where, std::string("worlds.xml names the track ") + Quote(TextOf(track->Get("name"))) +
                               ", the hat shows " + Quote(prize.name));
        // Both keys are looked up in all languages even if the track is missing or named
        // differently, because the hat shows these keys and not those of worlds.xml.
        Text(prize.name, where);
        Text(prize.worldName, where + " world name");
    }
}

}  // namespace

// A name that was never counted gives 0, so a caller cannot tell it from one counted as zero.
int Report::Count(const std::string& what) const {
    for (const auto& [name, n] : counts)
        if (name == what) return n;
    return 0;
}

// Joins the counts in the order they were first made, as in "3 texture sets, 1 tables, 40
// identifiers". No counts give an empty text.
std::string Report::Summary() const {
    std::string out;
    for (const auto& [name, n] : counts) out += (out.empty() ? "" : ", ") + std::to_string(n) + " " + name;
    return out;
}

// Lets the platform fill in its default search roots, keeps those that hold the file "_" in
// texture set 1080, and then restores the caller's paths. Clearing them first matters, as the
// caller's own paths would otherwise be taken for default roots.
std::vector<std::string> GeneratedDataRoots() {
    const auto saved = platform::GetSearchPaths();
    platform::ClearSearchPaths();
    platform::AddDefaultSearchRoots();
    std::vector<std::string> roots;
    std::error_code ec;
    for (const auto& r : platform::GetSearchPaths())
        if (fs::is_regular_file(fs::path(r) / "data/game/textures/1080/_", ec)) roots.push_back(r);
    platform::SetSearchPaths(saved);
    return roots;
}

// The animations a playable character's skeleton must have. A name added here is demanded at once
// of each character in the table.
const std::vector<std::string>& CharacterAnimations() {
    static const std::vector<std::string> names = {"idle",     "run",     "jump",   "doubleJump", "fall",
                                                   "fallDown", "victory", "finish", "trip"};
    return names;
}

// The order runs from small to large and is relied on: LoadSkeleton goes through it backwards to
// start with the largest set. Texture also compares with "540" and "1080" by name, and SetUpRoots
// counts three sets per root, so a change here needs changes there.
const std::vector<std::string>& TextureSets() {
    static const std::vector<std::string> sets = {"540", "720", "1080"};
    return sets;
}

// Uses a new Checker per call, so calls share no remembered names. Global search paths, services
// and the log sink are replaced while it runs, so nothing else may depend on them during that
// time.
Report CheckGameData(const CheckOptions& options) {
    Checker checker(options);
    return checker.Run();
}

}  // namespace Vesk::datacheck
