/*
 * Settles on one language, loads its strings into memory and answers text lookups from that table.
 * The constructor's order matters: the offered languages are collected first, then the current
 * code is chosen from them, and only then are the strings loaded and the search paths built, since
 * both depend on that code. An entry sits under "guid_" plus the text key and holds its text under
 * "translation".
 */
#include "engine/localizer/Localizer.h"

#include <algorithm>

#include "engine/system/Path.h"
#include "engine/xml/DataConverter.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"
#include "platform/system/Device.h"

namespace Vesk {

Localizer::Localizer(const Def& def)
    : languageStrings_(Table::Make()), data_(def.data), developmentVersion_(def.developmentVersion) {
    Log("Localizer.__constructor");
    if (def.languages) {
        for (const auto& [code, file] : def.languages->Entries()) {
            if (!code.IsText()) continue;
            std::string path = Path(file.AsText());
            // A language whose file is missing stays in the map without a path, so it still counts
            // as offered and its texts show as their keys.
            if (file.IsText() && platform::FileExists(path))
                languages_[code.AsText()] = path;
            else
                languages_[code.AsText()] = std::nullopt;
        }
    }

    Value stored = data_ ? data_->Get("selectedLanguage") : Value();
    std::string code = stored.IsText()              ? stored.AsText()
                       : def.deviceLanguage.empty() ? platform::DeviceLanguage()
                                                    : def.deviceLanguage;
    // The device language matters only when no text is stored: with a stored "sv" that is not
    // offered, the result is "en" even on a Finnish device.
    currentLanguage_ = IsOffered(code) ? code : "en";
    LoadStrings();
    BuildLookupOrder(def.resourcePaths);
}

// An unknown code and an offered language without a file both give none.
std::optional<std::string> Localizer::GetLanguageFile(const std::string& code) const {
    auto it = languages_.find(code);
    return it == languages_.end() ? std::nullopt : it->second;
}

void Localizer::LoadStrings() {
    // Starting from an empty table keeps the previous language's strings from lingering when the
    // file is missing or unreadable, and keeps the pointer non-null for GetString.
    languageStrings_ = Table::Make();
    auto file = GetLanguageFile(currentLanguage_);
    if (!file) return;
    std::string error;
    if (TablePtr strings = ReadTableFromXml(*file, &error))
        languageStrings_ = strings;
    else
        Log("Localizer: could not read " + *file + ": " + error);
}

void Localizer::BuildLookupOrder(const std::vector<std::string>& resourcePaths) {
    if (resourcePaths.empty()) return;
    // Each set's folder for this language comes before the set itself; the data roots stay last.
    std::vector<std::string> order;
    // For folders "hd" and "sd" in Finnish the order is hd/translations/fi, hd,
    // sd/translations/fi, sd, followed by the present search paths not already listed.
    for (const auto& folder : resourcePaths) {
        order.push_back(folder + "/translations/" + currentLanguage_);
        order.push_back(folder);
    }
    for (const auto& dir : platform::GetSearchPaths())
        if (std::find(order.begin(), order.end(), dir) == order.end()) order.push_back(dir);
    platform::SetSearchPaths(std::move(order));
}

void Localizer::ChangeLanguage(const std::string& code) {
    if (!IsOffered(code)) {
        Log("Localizer:ChangeLanguage No langugage support for " + code);
        return;
    }
    currentLanguage_ = code;
    LoadStrings();
    if (data_) data_->Set("selectedLanguage", code);
    Log("Current language: " + code);
    // Writes the whole save table, so other changes waiting in it are saved as well.
    if (data_) WriteTableToXml(":data.xml", data_, "data");
}

void Localizer::CreateTranslationTemplate(const std::string& code, const std::string& name) {
    auto file = GetLanguageFile(code);
    if (!file) return;
    std::string error;
    TablePtr strings = ReadTableFromXml(*file, &error);
    if (!strings) {
        Log("Localizer: could not read " + *file + ": " + error);
        return;
    }
    // The entries are copies, but their nested tables are shared, so the edits below reach
    // `strings` itself. The old text moves to "base" for reference.
    for (const auto& [key, entry] : strings->Entries()) {
        if (!entry.IsTable()) continue;
        const TablePtr& t = entry.AsTable();
        t->Set("base", t->Get("translation"));
        t->Set("translation", " ");
    }
    WriteTableToXml(":TEMPLATE" + name + ".xml", strings, name);
}

std::string Localizer::GetString(const std::string& key) const {
    Value entry = languageStrings_->Get("guid_" + key);
    if (entry.IsNil()) return key;
    if (entry.IsTable()) {
        // A single blank counts as untranslated, because that is what the templates are filled
        // with.
        Value translation = entry.AsTable()->Get("translation");
        if (translation.IsText() && translation.AsText() != "" && translation.AsText() != " ")
            return translation.AsText();
    }
    // The entry exists but has no usable text: a development version shows the key, otherwise
    // nothing is shown.
    return developmentVersion_ ? key : "";
}

std::string Localizer::GetFont() const {
    return FontForLanguage(currentLanguage_);
}

TablePtr Localizer::DefaultLanguages() {
    return Table::Make({{"en", "data/game/translations/en.xml"},
                        {"fi", "data/game/translations/fi.xml"},
                        {"ja", "data/game/translations/ja.xml"}});
}

std::string FontForLanguage(std::string_view code) {
    return code == "ja" ? "data/game/res/fonts/NotoSansJP-Black.otf" : "data/game/res/fonts/FennokFont.otf";
}

}  // namespace Vesk
