/*
 * Builds the bundle of platform doubles that tests run on.
 */
#include "engine/platform/platform.h"

namespace bw {

std::unique_ptr<TestPlatform> makeTestPlatform() {
    return std::make_unique<TestPlatform>();
}

}  // namespace bw
