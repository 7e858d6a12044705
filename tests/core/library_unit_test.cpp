// The progress protocol and the default I/O functions, which every long operation and every file call rely on.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "core/io_functions.h"
#include "core/progress.h"
#include "core/status.h"

namespace mivo {
namespace {

struct Report {
    int unit;  // after which it came; 0 before the first
    int percent;
    bool operator==(const Report&) const = default;
};

// Record gets nothing but the percentage, so these globals carry the rest: the list it fills, the
// step under way, and the percentage at which it is to stop. Tests that use them must reset what
// they change.
std::vector<Report> reports;
int unitsDone = 0;
int stopAt = -1;

// Returns 7, which stands for no particular status here, once the percentage equals stopAt. With
// stopAt at -1 it lets the operation run on, as no percentage is negative.
int MV_CDECL Record(int percent) {
    reports.push_back({unitsDone, percent});
    return percent == stopAt ? 7 : int{StatusOk};
}

// The callback must be in place and unitsDone at 0 before Progress is constructed, because the
// constructor already reports `from`. The loop counts a unit before its Step, so a report made
// within the second Step carries unit 2.
std::vector<Report> Reports(int units, int from, int to) {
    reports.clear();
    unitsDone = 0;
    const ScopedValue<StatusCallback> callback(settings.statusCallback, Record);
    Progress progress(units, from, to);
    for (unitsDone = 1; unitsDone <= units; ++unitsDone) progress.Step();
    return reports;
}

TEST(Progress, ReportsTheStartAndEachRiseInWholePercent) {
    // Percentages round down: 2 of 3 units is 66.67 and is reported as 66.
    EXPECT_EQ(Reports(3, 0, 100), (std::vector<Report>{{0, 0}, {1, 33}, {2, 66}, {3, 100}}));
    EXPECT_EQ(Reports(7, 30, 100),
              (std::vector<Report>{{0, 30}, {1, 40}, {2, 50}, {3, 60}, {4, 70}, {5, 80}, {6, 90}, {7, 100}}));
    // With 300 units only each third step raises the whole percentage, so unit 3 brings 1, unit 6
    // brings 2, and the steps between stay silent.
    std::vector<Report> everyThird = {{0, 0}};
    for (int percent = 1; percent <= 100; ++percent) everyThird.push_back({3 * percent, percent});
    EXPECT_EQ(Reports(300, 0, 100), everyThird);
    // An empty range never rises, which leaves the report from the start alone.
    EXPECT_EQ(Reports(4, 50, 50), (std::vector<Report>{{0, 50}}));
}

// The percentages reported over `units` and then over `second` more, taken in chunks of varied sizes that run past
// the end, by Advance or by as many calls of Step.
std::vector<int> Percents(int units, int from, int to, int second, int chunk, bool advance) {
    reports.clear();
    const ScopedValue<StatusCallback> callback(settings.statusCallback, Record);
    Progress progress(units, from, to);
    const auto take = [&](int total) {
        for (int done = 0, call = 0; done < total + 3; ++call) {
            // Even calls take `chunk` units and odd ones chunk + 1 + call % 3, so a chunk of 2
            // gives 2, 4, 2, 3, 2, 5. The odd calls take at least one, which ends the loop even
            // for a chunk of 0. The last call is cut to finish three units past the total.
            const int steps = std::min(call % 2 ? chunk + 1 + call % 3 : chunk, total + 3 - done);
            if (advance) {
                progress.Advance(steps);
            } else {
                for (int i = 0; i < steps; ++i) progress.Step();
            }
            done += steps;
        }
    };
    take(units);
    if (second) {
        // The second stage is given what the first leaves of the hundred: 60 when `to` is 40, and
        // nothing when it is 100.
        progress.NextStage(second, 100 - to);
        take(second);
    }
    std::vector<int> percents;
    for (const Report& report : reports) percents.push_back(report.percent);
    return percents;
}

TEST(Progress, AdvanceReportsAsTheStepsWould) {
    for (const auto& [from, to] : {std::pair{0, 100}, {30, 100}, {50, 50}, {0, 7}, {13, 40}}) {
        for (int units = 0; units <= 260; ++units) {
            for (const int chunk : {0, 1, 2, 3, 5, 9, 40, 101, 300}) {
                for (const int second : {0, 1, 7, 150}) {
                    ASSERT_EQ(Percents(units, from, to, second, chunk, true),
                              Percents(units, from, to, second, chunk, false))
                        << units << " units from " << from << " to " << to << " in chunks of " << chunk << ", then "
                        << second;
                }
            }
        }
    }
}

// A spiral over a huge target takes some 2^60 steps, so the percentage of them takes more than 64 bits to work out.
TEST(Progress, ReportsEachPercentOfMoreStepsThan64BitsMultiply) {
    reports.clear();
    const ScopedValue<StatusCallback> callback(settings.statusCallback, Record);
    constexpr int64_t kUnits = int64_t{1} << 60;
    Progress progress(kUnits);
    // This stops one unit short of half, where the percentage is still 49. The single Step then
    // has to bring exactly 50, and the last Advance 51 to 100.
    progress.Advance(kUnits / 2 - 1);
    progress.Step();
    progress.Advance(kUnits / 2);
    std::vector<int> percents;
    for (const Report& report : reports) percents.push_back(report.percent);
    std::vector<int> everyPercent(101);
    std::iota(everyPercent.begin(), everyPercent.end(), 0);
    EXPECT_EQ(percents, everyPercent);
}

TEST(Progress, StopsWithTheCallbacksOwnValue) {
    stopAt = 66;
    EXPECT_EQ(Guard([] { Reports(3, 0, 100); }), 7);
    EXPECT_EQ(reports.back(), (Report{2, 66}));
    // 0 is reported by the constructor, so the stop comes before the first Step and leaves a
    // single report.
    stopAt = 0;
    EXPECT_EQ(Guard([] { Reports(3, 0, 100); }), 7);
    EXPECT_EQ(reports.size(), 1u);
    // Back to never stopping, for tests that run later in the same process.
    stopAt = -1;
}

std::string ReadAll(const char* name) {
    const int file = FileOpenDefault(name, OpenReadOnly | OpenBinary, PermitRead);
    EXPECT_GE(file, 0);
    std::string bytes(16, '\0');
    // A failed read returns a negative count, which becomes an empty string here. Files longer
    // than 16 bytes would come back cut.
    bytes.resize(std::max(FileReadDefault(file, bytes.data(), 16), 0));
    FileCloseDefault(file);
    return bytes;
}

TEST(DefaultIo, OpensSeeksAndTruncatesAsTheFlagsSay) {
    constexpr int kCreate = OpenReadWrite | OpenCreate | OpenTruncate | OpenBinary;
    int file = FileOpenDefault("file", kCreate, PermitWrite);
    ASSERT_GE(file, 0);
    EXPECT_EQ(FileWriteDefault(file, "abcdef", 6), 6);
    // From place 6 after the write, 2 back from the end is 4 and 1 back from there is 3, so the
    // "D" replaces the "d".
    EXPECT_EQ(FileSeekDefault(file, -2, 7), 4) << "any origin but the start and the current place is the end";
    EXPECT_EQ(FileSeekDefault(file, -1, SeekCurrent), 3);
    EXPECT_EQ(FileWriteDefault(file, "D", 1), 1);
    EXPECT_EQ(FileSeekDefault(file, 1, SeekStart), 1);
    EXPECT_EQ(FileCloseDefault(file), 0);
    EXPECT_EQ(ReadAll("file"), "abcDef");

    file = FileOpenDefault("file", OpenReadWrite | OpenAppend | OpenBinary, PermitWrite);
    ASSERT_GE(file, 0);
    EXPECT_EQ(FileSeekDefault(file, 0, SeekEnd), 6) << "appending leaves the seeking to the writer";
    FileCloseDefault(file);

    // The file still holds six bytes, so an end at 0 shows that opening it truncated it.
    file = FileOpenDefault("file", kCreate, PermitWrite);
    EXPECT_EQ(FileSeekDefault(file, 0, SeekEnd), 0);
    FileCloseDefault(file);
    EXPECT_EQ(FileOpenDefault("missing", OpenReadWrite | OpenAppend | OpenBinary, PermitWrite), -1);
    EXPECT_EQ(FileOpenDefault("missing", OpenReadOnly | OpenBinary, PermitRead), -1);
}

}  // namespace
}  // namespace mivo
