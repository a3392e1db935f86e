/*
 * Sells the next pot for jam and emeralds. Offer compares the current pot's prices with what the
 * save holds, and UpdateKettle starts UpgradeTask only if that offer can be paid. The task shows
 * the price counting down first and takes it afterwards, so it checks the holdings a second time
 * before changing the save. The entry under kTask marks an upgrade in progress until the task
 * removes it.
 */
#include "game/progression/KitchenUpgrade.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "game/save/DataTable.h"
#include "platform/Log.h"

namespace Vesk {

KitchenUpgrade::KitchenUpgrade(Def def) : def_(std::move(def)) {
    if (!def_.data) throw Error("Missing parameter: `data` required by kitchen interface.");
    if (!def_.tasks) throw Error("Missing parameter: `menuState` required by kitchen interface.");
}

KitchenUpgrade::~KitchenUpgrade() {
    def_.tasks->Remove(kTask);
}

TablePtr KitchenUpgrade::Player() const {
    return def_.data->Ensure("player");
}

bool KitchenUpgrade::Write() {
    return def_.write ? def_.write(def_.data) : WriteSaveData(def_.data);
}

std::string KitchenUpgrade::CurrentPotName() const {
    TablePtr k = Player()->GetTable("kitchen");
    // The lookup turns a missing or unknown name into "small", so callers always get a pot from
    // the table.
    return KitchenPot::Get(k ? k->GetText("currentPot", "small") : "small").name;
}

KettleOffer KitchenUpgrade::Offer() const {
    const KitchenPot& pot = KitchenPot::Get(CurrentPotName());
    KettleOffer o;
    o.canUpgrade = !pot.next.empty();
    o.jamPrice = pot.updateCost;
    o.emeraldPrice = pot.updateEmerald;
    TablePtr p = Player();
    // A currency that is not a number in the save counts as none held.
    const double jam = p->GetNumber("jam"), emerald = p->GetNumber("emerald");
    // Written as a negated >= so that NaN counts as short; a plain < would be false for NaN and
    // let it pass.
    o.jamShort = !(jam >= pot.updateCost);
    o.emeraldShort = !(emerald >= pot.updateEmerald);
    // canUpgrade is needed as well because the large pot's prices are 0, which alone would look
    // affordable.
    o.canPay = o.canUpgrade && !o.jamShort && !o.emeraldShort;
    o.oldText = "0/" + std::to_string(pot.size);
    o.oldBoiling = pot.boiling;
    if (o.canUpgrade) {
        const KitchenPot& next = KitchenPot::Get(pot.next);
        o.newText = "0/" + std::to_string(next.size);
        o.newBoiling = next.boiling;
    }
    return o;
}

bool KitchenUpgrade::UpdateKettle() {
    // A second touch during the show is refused, so one upgrade cannot be started on top of
    // another.
    if (def_.tasks->Has(kTask)) return false;
    const KettleOffer o = Offer();
    if (!o.canPay) {
        Log(o.canUpgrade ? "KitchenInterface: upgrade refused, the price is not held"
                         : "KitchenInterface: upgrade refused, the pot is the largest");
        return false;
    }
    def_.tasks->Start(kTask, UpgradeTask());
    return true;
}

Task KitchenUpgrade::UpgradeTask() {
    const KitchenPot& pot = KitchenPot::Get(CurrentPotName());
    // Prices are fixed before the first wait, so the amount shown and the amount taken are the
    // same.
    const double jamPrice = pot.updateCost, emeraldPrice = pot.updateEmerald;
    TablePtr p = Player();
    const double j = p->GetNumber("jam"), e = p->GetNumber("emerald");
    KitchenUpgradeView* v = def_.view;
    if (v) v->PlaySound("data/game/sounds/count-score-menu.mp3", true);
    double t = 0;
    while (t <= kPayMs) {
        t += Delta();
        const double part = std::min(t, kPayMs) / kPayMs;
        // Display only; the save is untouched during the count. Halfway through, a jam price of 80
        // shows 40 less than was held. The exact result is drawn once more after the loop.
        if (v) v->ShowPayCount(j - std::floor(jamPrice * part), e - std::floor(emeraldPrice * part));
        co_await Yield();
    }
    if (v) {
        v->ShowPayCount(j - jamPrice, e - emeraldPrice);
        v->StopSounds();
        v->PlaySound("data/game/sounds/jam.mp3", false);
    }
    // The jam label's grow and shrink.
    co_await WaitMs(620);
    if (v) v->PlaySound("data/game/sounds/scale-label.mp3", false);
    // Paid only with the price still held now: jam or emeralds may have gone during the show.
    p = Player();
    const std::string current = CurrentPotName();
    // The pot is compared too, since these prices belong only to the pot the show began with. The
    // negated comparisons refuse NaN, as in Offer.
    if (current != pot.name || !(p->GetNumber("jam") >= jamPrice) ||
        !(p->GetNumber("emerald") >= emeraldPrice)) {
        Log("KitchenInterface: upgrade refused, the price is no longer held");
        if (v) {
            v->UpdateLabels();
            v->HideBanner();
        }
        def_.tasks->Remove(kTask);
        co_return;
    }
    // The new pot and both payments reach the file in the one Write below, and the task does not
    // suspend between the check above and that write.
    p->Ensure("kitchen")->Set("currentPot", pot.next);
    p->Set("jam", p->GetNumber("jam") - jamPrice);
    p->Set("emerald", p->GetNumber("emerald") - emeraldPrice);
    Write();
    if (v) {
        v->SetCurrentPot(pot.next);
        v->UpdateLabels();
    }
    co_await WaitMs(600);
    if (v) v->HideBanner();
    // Removed only after the banner is gone, so UpdateKettle keeps refusing until the whole show
    // has ended.
    def_.tasks->Remove(kTask);
}

}  // namespace Vesk
