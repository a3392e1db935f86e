/*
 * Works out whether a world has to be bought, what it costs, and carries out the purchase on the
 * save data tables. IsLocked and Buy form the same key through GuidKey, so what Buy writes under
 * guids/mapUnlock is what IsLocked later finds. CountedValue serves the display alone and changes
 * no data.
 */
#include "game/menus/screens/WorldUnlock.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

namespace Vesk {

std::string WorldUnlock::GuidKey(const TablePtr& guids, const std::string& name) {
    TablePtr entry = guids ? guids->GetTable(name) : nullptr;
    const std::string guid = entry ? entry->GetText("guid") : "";
    return guid.empty() ? "" : "guid_" + guid;
}

bool WorldUnlock::IsLocked(const TablePtr& world, const TablePtr& data, const TablePtr& guids) {
    // A world without an unlock table, or whose guidId is "none", is free.
    TablePtr unlock = world ? world->GetTable("unlock") : nullptr;
    const std::string guidId = unlock ? unlock->GetText("guidId", "none") : "none";
    if (guidId == "none") return false;
    const std::string key = GuidKey(guids, guidId);
    if (key.empty()) {
        Log("WorldMap: the purchase key " + guidId + " is not in GUIDS; the world is taken as free");
        return false;
    }
    TablePtr guidTables = data ? data->GetTable("guids") : nullptr;
    TablePtr bought = guidTables ? guidTables->GetTable("mapUnlock") : nullptr;
    // The presence of the key decides, not its value: anything but nil counts as bought.
    return !(bought && !bought->Get(key).IsNil());
}

int WorldUnlock::Price(const TablePtr& world) {
    TablePtr unlock = world ? world->GetTable("unlock") : nullptr;
    return unlock ? static_cast<int>(std::max(0.0, unlock->GetNumber("price"))) : 0;
}

int WorldUnlock::EmeraldPrice(const TablePtr& world) {
    TablePtr unlock = world ? world->GetTable("unlock") : nullptr;
    return unlock ? static_cast<int>(std::max(0.0, unlock->GetNumber("emerald"))) : 0;
}

std::optional<WorldUnlock::Purchase> WorldUnlock::Buy(const TablePtr& world, const TablePtr& data,
                                                      const TablePtr& guids) {
    // Passing IsLocked also proves that the unlock table exists and that its key is known, which
    // the writes below rely on.
    if (!world || !data || !IsLocked(world, data, guids)) return std::nullopt;
    TablePtr player = data->Ensure("player");
    Purchase p;
    p.oldJam = static_cast<int>(player->GetNumber("jam"));
    p.oldEmerald = static_cast<int>(player->GetNumber("emerald"));
    const int price = Price(world), emerald = EmeraldPrice(world);
    // Both balances are checked before either is changed, so a refused purchase leaves the data as
    // it was.
    if (p.oldJam < price || p.oldEmerald < emerald) return std::nullopt;
    p.newJam = p.oldJam - price;
    p.newEmerald = p.oldEmerald - emerald;
    player->Set("jam", p.newJam);
    player->Set("emerald", p.newEmerald);
    const std::string guidId = world->GetTable("unlock")->GetText("guidId");
    data->Ensure("guids")->Ensure("mapUnlock")->Set(GuidKey(guids, guidId), true);
    data->Set("selectedWorld", world->GetText("uid"));
    return p;
}

// With old 100 and price 30, 200 ms gives a share of 0.5 and shows 85; from 400 ms on it stays at
// 70.
int WorldUnlock::CountedValue(int old, int price, double elapsedMs) {
    const double share = std::clamp(elapsedMs / kCountMs, 0.0, 1.0);
    return old - std::min(price, static_cast<int>(std::floor(price * share)));
}

}  // namespace Vesk
