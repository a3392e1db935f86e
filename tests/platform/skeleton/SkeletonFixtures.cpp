/*
 * Finds the runner's files under the fixture folder and loads them as skeleton data at scale 1.
 */
#include "SkeletonFixtures.h"

#include "support/TestSupport.h"

namespace Vesk::platform::testing {

std::string FixturePath(const std::string& file) {
    return Vesk::testing::SourcePath("tests/platform/skeleton/fixture/" + file);
}
std::string RunnerJsonPath() {
    return FixturePath("runner.json");
}
std::string RunnerAtlasPath() {
    return FixturePath("runner.atlas");
}

// The error text stays local, so a failed load reaches the caller only as a null pointer.
std::shared_ptr<SkeletonData> LoadRunner(const PageLoader& loader) {
    std::string error;
    return SkeletonData::Load(RunnerJsonPath(), RunnerAtlasPath(), 1, &error, loader);
}

}  // namespace Vesk::platform::testing
