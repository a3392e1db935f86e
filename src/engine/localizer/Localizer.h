#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Value.h"

namespace Vesk {

// Offers the game in several languages: loads the translation table of the current language,
// translates text keys and puts the language's art folders first in the file lookup order.
class Localizer {
public:
    struct Def {
        TablePtr languages;  // language code -> translation file path (text)
        TablePtr data;       // the save data: `selectedLanguage` is read and stored here
        std::vector<std::string>
            resourcePaths;                // texture-set folders, chosen set first (View::GetResourcePaths)
        bool developmentVersion = false;  // untranslated keys are shown as themselves
        std::string deviceLanguage;       // "" asks the platform
    };

    explicit Localizer(const Def& def);

    // Switches to an offered language, stores it in the save data and saves; otherwise logs.
    void ChangeLanguage(const std::string& code);
    // Writes ":TEMPLATE<name>.xml" for translators from the file of an offered language.
    void CreateTranslationTemplate(const std::string& code, const std::string& name);
    // The text to show for a key (the key itself when it has no entry).
    std::string GetString(const std::string& key) const;

    const std::string& GetCurrentLanguage() const { return currentLanguage_; }
    bool IsOffered(const std::string& code) const { return languages_.count(code) > 0; }
    // The translation file of an offered language, or none when it is missing.
    std::optional<std::string> GetLanguageFile(const std::string& code) const;
    // The font for the current language's texts.
    std::string GetFont() const;

    // The game's languages: "en", "fi" and "ja" with their files under data/game/translations.
    static TablePtr DefaultLanguages();

private:
    void LoadStrings();
    void BuildLookupOrder(const std::vector<std::string>& resourcePaths);

    std::map<std::string, std::optional<std::string>> languages_;
    std::string currentLanguage_;
    TablePtr languageStrings_;
    TablePtr data_;
    bool developmentVersion_ = false;
};

// The font file for texts in a language: the Japanese font for "ja", the game's font otherwise.
std::string FontForLanguage(std::string_view code);

}  // namespace Vesk
