// Every test run keeps the copies an in-place save makes in a cache folder of its own, never in
// the machine's home.

#include "tests/support/ProcessHelpers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace rotaplan::testing {
namespace {

class CacheFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        folder_ = std::make_unique<TempDir>();
#ifdef _WIN32
        variable_ = std::make_unique<ScopedEnv>("LOCALAPPDATA", folder_->str());
#else
        variable_ = std::make_unique<ScopedEnv>("XDG_CACHE_HOME", folder_->str());
#endif
    }
    void TearDown() override {
        variable_.reset();
        folder_.reset();
    }

private:
    std::unique_ptr<TempDir> folder_;
    std::unique_ptr<ScopedEnv> variable_;
};

[[maybe_unused]] const auto* const kRegistered =
    ::testing::AddGlobalTestEnvironment(new CacheFolderEnvironment);

} // namespace
} // namespace rotaplan::testing
