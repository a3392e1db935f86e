/*
 * Resumes a second task table once per frame until the owner of that table is gone.
 */
#include "game/menus/screens/ScreenTaskDriver.h"

#include <exception>

#include "game/ui/Node.h"
#include "platform/Log.h"

namespace Vesk {

Task DriveScreenTasks(std::weak_ptr<Node> owner, TaskTable* tasks, std::string name) {
    for (;;) {
        {
            // The lock ends before the yield, so a waiting driver never keeps the owner alive.
            auto alive = owner.lock();
            if (!alive) co_return;
            try {
                tasks->ResumeAll();
            } catch (const std::exception& e) {
                Log(name + ": " + e.what());
            }
        }
        co_await Yield();
    }
}

}  // namespace Vesk
