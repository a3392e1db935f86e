/*
 * Holds the single, lazily created set of services shared by nodes.
 */
#include "game/ui/SceneServices.h"

namespace Vesk {

SceneServices& Services() {
    static SceneServices services;
    return services;
}

void ResetServices() {
    Services() = SceneServices();
}

}  // namespace Vesk
