#include "SkeletonFixtures.h"

#include "support/TestSupport.h"

namespace Vesk::platform::testing {

std::string SpeedyJsonPath() {
    return Vesk::testing::SharedTestData("skeleton/speedy/speedy-ess.json");
}
std::string SpeedyAtlasPath() {
    return Vesk::testing::SharedTestData("skeleton/speedy/speedy.atlas");
}

std::shared_ptr<SkeletonData> LoadSpeedy(const PageLoader& loader) {
    std::string error;
    return SkeletonData::Load(SpeedyJsonPath(), SpeedyAtlasPath(), 1, &error, loader);
}

}  // namespace Vesk::platform::testing
