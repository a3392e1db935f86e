#pragma once

#include <string>

namespace Vesk {

// One of the eleven tracks that are won only from the hat.
struct HatTrack {
    std::string uid;        // track uid, such as "Cloud1"
    std::string name;       // translation key of the track's name
    std::string mapName;    // translation key of the world's name
    std::string guidName;   // identifier name in GUIDS
    std::string hatButton;  // the pop-up button of the new-track pop-up
    std::string guid;       // from GUIDS; "" when GUIDS lacks the name
};

// Where a prize's pop-up flies to.
enum class HatItemTarget {
    Banner,   // just right of the hat's banner (the ruby)
    Counter,  // the emerald counter of the foreground
    Default,  // the pop-up's own end (the kitchen button, for ingredients)
};

// What the hat asks of the menu hub and of the screen that shows it. Every call has an empty
// default so a screen overrides only what it shows; positions are normalized units.
class HatHub {
public:
    virtual ~HatHub() = default;
    // The new-character pop-up; its tap unlocks the character on the character panel.
    virtual void EnableCharacter(const std::string& /*id*/, const std::string& /*key*/, double /*x*/,
                                 double /*y*/) {}
    // The new-track pop-up.
    virtual void EnableTrack(const HatTrack& /*track*/, double /*x*/, double /*y*/) {}
    // An item pop-up ("ruby", "emerald", "ingredients") with its amount text.
    virtual void EnableItem(const std::string& /*item*/, const std::string& /*amount*/, double /*x*/,
                            double /*y*/, HatItemTarget /*target*/) {}
    // Opens the character panel at the character the ruby buys.
    virtual void GuideToMagrel() {}
    // The hub's counters and the hat screen's buttons, video timer and won counts.
    virtual void UpdateLabels() {}
    virtual void AddJamRibbons() {}
    virtual void PlayHatAnimation(const std::string& /*name*/, bool /*loop*/) {}
};

}  // namespace Vesk
