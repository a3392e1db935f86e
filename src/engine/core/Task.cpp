/*
 * Keeps one current-root pointer per thread, which callers change through the reference.
 */
#include "engine/core/Task.h"

namespace Vesk::detail {

PromiseBase*& CurrentRoot() {
    static thread_local PromiseBase* current = nullptr;
    return current;
}

}  // namespace Vesk::detail
