// The checks that all other tests lean on must themselves be able to fail.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "support/resources.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

// INVALID_HANDLE_VALUE asks for a mapping backed by the paging file, so no file on disk is
// involved.
HANDLE NewMapping(DWORD size) {
    return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, nullptr);
}

TEST(LeakCheck, SeesEachKindOfResource) {
    const LeakCheck check;
    const LOGPALETTE black = {0x300, 1, {}};
    // The block grows from 5 to 7 bytes and is to be listed once, at its new size.
    const HGLOBAL block = GlobalReAlloc(GlobalAlloc(GMEM_MOVEABLE, 5), 7, GMEM_MOVEABLE);
    const HANDLE mapping = NewMapping(9);
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
    const HPALETTE palette = CreatePalette(&black);
    EXPECT_EQ(check.Outstanding(), "global memory of 7 bytes\nfile or mapping of 9 bytes\nview\nGDI object\n");

    // All four are released before check goes, since its destructor fails the test for whatever is
    // still held.
    GlobalFree(block);
    CloseHandle(mapping);
    UnmapViewOfFile(view);
    DeleteObject(palette);
}

TEST(LeakCheck, FailsTheTest) {
    // Declared outside the lambda, so that the block outlives the inner check and can still be
    // freed.
    HGLOBAL block = nullptr;
    const auto leak = [&] {
        const LeakCheck check;
        block = GlobalAlloc(GMEM_FIXED, 3);
    };
    EXPECT_NONFATAL_FAILURE(leak(), "global memory of 3 bytes");
    GlobalFree(block);
}

TEST(FailingAllocation, FailsOnlyTheNth) {
    const FailingAllocation failing(2);
    // Of the three allocations only the second returns null, and GlobalFree accepts a null handle.
    for (const bool fails : {false, true, false}) {
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 1);
        EXPECT_EQ(block == nullptr, fails);
        GlobalFree(block);
    }
    EXPECT_TRUE(failing.Fired());
}

TEST(PeakMemory, IsTheMostHeldAtOnce) {
    const PeakMemory peak;
    const HANDLE mapping = NewMapping(1000);
    // The mapping and this block make 1000 + 200 = 1200, the next pair 1000 + 100 = 1100. A total
    // that ignored the frees would give 1300.
    GlobalFree(GlobalAlloc(GMEM_FIXED, 200));
    GlobalFree(GlobalAlloc(GMEM_FIXED, 100));
    CloseHandle(mapping);
    EXPECT_EQ(peak.Bytes(), 1200);
}

TEST(Tools, ShareTheFolderOfTheTestOnEveryKindOfStorage) {
    // Zero, line ends, 26 and 255 are bytes that text mode or a signed char could change or take
    // for the end.
    const std::vector<uint8_t> bytes = {0, '\r', '\n', 26, 255};
    WriteFileBytes("in", bytes);
    const RunResult result = RunTool("tee out <in; echo oh >&2; exit 3");
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.output, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(result.errors, "oh\n");
    EXPECT_EQ(ReadFileBytes("out"), bytes);
    EXPECT_TRUE(FileExists(SourcePath("include/mivo.h")));
}

TEST(Tools, FailTheTestWhenMissingOrUnsuccessful) {
    EXPECT_NONFATAL_FAILURE(RunTool("no-such-tool | cat"), "missing");
    EXPECT_NONFATAL_FAILURE(MustRun("false | cat"), "ended with 1");
}

}  // namespace
}  // namespace mivo::test
