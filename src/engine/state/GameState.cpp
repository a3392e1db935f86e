/*
 * Logs each construction of the base state; the parameters are ignored and no root node is set.
 */
#include "engine/state/GameState.h"

#include "platform/Log.h"

namespace Vesk {

GameState::GameState(const TablePtr&) { Log("GameState.__constructor"); }

}  // namespace Vesk
