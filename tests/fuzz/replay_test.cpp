// The inputs in regressions/ once found a fault, or stand for a kind of fault.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/format_cases.h"
#include "support/resources.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

TEST(Fuzzing, OldFindingsStayMended) {
    const AllocationCeiling ceiling(64 << 20);
    int replayed = 0;
    for (const auto& input : std::filesystem::directory_iterator(SourcePath("tests/fuzz/regressions"))) {
        SCOPED_TRACE(input.path().string());
        const LeakCheck leaks;
        ExerciseLoaders(ReadFileBytes(input.path().string()));
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace mivo::test
