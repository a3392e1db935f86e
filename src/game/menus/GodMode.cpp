/*
 * Turns releases on four transparent buttons into a switch of the cheat flag. CreateButtons gives
 * its handlers one common history, each finished touch goes through Release, and Release calls
 * Toggle when the window of recent ids equals kSequence. The flag lives in the globals, where IsOn
 * reads it and Reset clears it; only Toggle also touches the save data.
 */
#include "game/menus/GodMode.h"

#include "game/Globals.h"
#include "game/save/DataTable.h"
#include "game/ui/Button.h"
#include "platform/Log.h"

namespace Vesk {

namespace {
struct Place {
    const char* id;
    double x, y;
    double z;
};
// The ids are what Release compares, so they must be spelled as in kSequence. A z of 0 means that
// the button's default depth is left alone.
constexpr Place kPlaces[] = {
    {"up", 0, 0.07, 0}, {"down", 0, -0.07, 0}, {"left", -0.09, 0, 100}, {"right", 0.09, 0, 0}};

void Add(const TablePtr& table, const char* key, double amount) {
    table->Set(key, table->GetNumber(key) + amount);
}
}  // namespace

bool GodMode::IsOn() {
    return G().godMode;
}

void GodMode::Reset() {
    G().godMode = false;
}

void GodMode::Toggle() {
    Globals& g = G();
    g.godMode = !g.godMode;
    Log(g.godMode ? "GOD MODE ON" : "GOD MODE OFF");
    // Without loaded save data the flag has still changed, but nothing is granted or written.
    if (!g.data) return;
    TablePtr player = g.data->Ensure("player");
    // Counted as bought, so the most-jam score (total less bought) stays as it was.
    Add(player, "jam", 10);
    Add(player, "boughtJam", 10);
    Add(player, "totalJam", 10);
    Add(player, "emerald", 1);
    Add(player, "ingredients", 1000);
    WriteSaveData(g.data);
}

bool GodMode::Release(Deque<std::string>& history, const std::string& id) {
    while (history.GetSize() >= kHistory) history.PopFront();
    // Room was made beforehand, so the history never leaves here with more than kHistory entries.
    history.PushBack(id);
    if (history.GetSize() != kHistory) return false;
    // The deque counts from 1 and the array from 0. Wrapping the expected id in a string compares
    // text, not pointers, and an absent entry equals nothing.
    for (std::size_t i = 0; i < kHistory; ++i)
        if (history.At(static_cast<long long>(i + 1)) != std::optional<std::string>(kSequence[i]))
            return false;
    // The history is not cleared. No shorter tail of the sequence is also its beginning, so
    // switching again takes eight further releases.
    Toggle();
    return true;
}

NodePtr GodMode::CreateButtons(const NodePtr& parent) {
    NodeParams gp;
    gp.parent = parent;
    gp.x = 0.1;
    gp.y = 0.1;
    gp.localZ = 10;
    NodePtr group = Node::Create(gp);
    Deque<std::string> history;  // shared by the four handlers: copies share their storage
    for (const Place& place : kPlaces) {
        ButtonParams bp;
        bp.id = place.id;
        bp.parent = group;
        bp.x = place.x;
        bp.y = place.y;
        if (place.z != 0) bp.localZ = place.z;
        bp.scale = 1.7;
        // A small picture: the spots must stay clear of the title's real buttons.
        bp.normal.image = "pre-menu/cheat-spot.png";
        bp.normal.rect = Rect{0, 0, 1, 1};
        bp.opacity = 0;
        auto button = Button::Create(bp);
        // The handler is mutable because Release changes the captured history.
        button->SetTouchHandler([history](Button& sender, TouchPhase phase, const TouchEvent&) mutable {
            const std::string id = sender.GetId();
            if (id.empty()) return;
            Log("setOpacity");
            sender.SetOpacity(100);
            // The other phases add nothing, so one touch enters its id once.
            if (phase == TouchPhase::Ended) Release(history, id);
        });
    }
    return group;
}

}  // namespace Vesk
