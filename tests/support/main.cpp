// The main of every test program: it gives each test a folder and a leak check.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/ledger.h"
#include "support/resources.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

namespace fs = std::filesystem;

// The form that GoogleTest's filter matches against, which KeepOnlyStorageTests relies on.
std::string FullName(const testing::TestInfo& test) {
    return std::string(test.test_suite_name()) + "." + test.name();
}

class Surroundings : public testing::EmptyTestEventListener {
public:
    explicit Surroundings(const fs::path& folder) : folder_(folder) {
        fs::create_directories(folder_);
        fs::current_path(folder_);
    }

    void OnTestStart(const testing::TestInfo& test) override {
        std::error_code ignored;
        fs::remove_all(FolderOf(test), ignored);
        fs::create_directory(FolderOf(test));
        fs::current_path(FolderOf(test));
        // Started last, so that the work on the folder is not counted against the test.
        leakCheck_.emplace();
    }

    void OnTestEnd(const testing::TestInfo& test) override {
        if (test.result()->HasFatalFailure()) ForgiveLeaks();  // It was cut short.
        leakCheck_.reset();
        // Windows does not remove a folder that is a program's current one, so the test's folder
        // is left first.
        fs::current_path(folder_);
        std::error_code ignored;
        if (!test.result()->Failed() && !std::getenv("MIVO_KEEP")) fs::remove_all(FolderOf(test), ignored);
    }

private:
    fs::path FolderOf(const testing::TestInfo& test) const {
        std::string name = FullName(test);
        // Parameterized tests have slashes in their names: All/Sizes.Load/3 becomes the single
        // folder All.Sizes.Load.3. create_directory makes one level only and would fail on nested
        // ones.
        std::ranges::replace(name, '/', '.');
        return folder_ / name;
    }

    fs::path folder_;
    std::optional<LeakCheck> leakCheck_;
};

// Narrows the filter to the tests that the kind of storage matters to.
void KeepOnlyStorageTests() {
    std::string filter = GTEST_FLAG_GET(filter);
    // Patterns after the '-' exclude, so '*' grows into '*-:A.B:C.D'. A filter from the command
    // line keeps its effect and is only narrowed further.
    if (filter.find('-') == std::string::npos) filter += '-';
    const testing::UnitTest& all = *testing::UnitTest::GetInstance();
    for (int s = 0; s < all.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *all.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const std::string name = FullName(*suite.GetTestInfo(t));
            if (name.find("Storage") == std::string::npos) filter += ":" + name;
        }
    }
    GTEST_FLAG_SET(filter, filter);
}

#ifdef _WIN32
// Programs that run side by side share one screen, clipboard and printer: tests in *_win_test.cpp take turns.
class TakingTurns : public testing::EmptyTestEventListener {
    static bool NeedsTurn(const testing::TestInfo& test) {
        return std::string(test.file()).find("_win_") != std::string::npos;
    }

    void OnTestStart(const testing::TestInfo& test) override {
        if (NeedsTurn(test)) WaitForSingleObject(turn_, INFINITE);
    }

    void OnTestEnd(const testing::TestInfo& test) override {
        if (NeedsTurn(test)) ReleaseMutex(turn_);
    }

    // The name makes programs that run at the same time share one mutex. It starts unowned.
    HANDLE turn_ = CreateMutexA(nullptr, FALSE, "mivo-test-desktop");
};

// Ends the program at once, where Windows would wait for a debugger.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* crash) {
    // Null when the crash comes outside a test.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // The difference of the two addresses places a crash inside the DLL, wherever it was loaded.
    std::printf("Crashed with exception %08lX at %p (MIVO52N.dll is at %p) in %s\n",
                crash->ExceptionRecord->ExceptionCode, crash->ExceptionRecord->ExceptionAddress,
                GetModuleHandleA("MIVO52N.dll"), test ? FullName(*test).c_str() : "no test");
    // TerminateProcess does not flush the buffers of stdio.
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), EXIT_FAILURE);
    return EXCEPTION_EXECUTE_HANDLER;
}

void PrepareWindows() {
    SetUnhandledExceptionFilter(ReportCrash);
    ledger::InstallHooks();
    // GoogleTest calls OnTestStart in the order of appending and OnTestEnd in reverse. Appended
    // before Surroundings, this listener takes the turn before the leak check starts and gives it
    // back after the check has ended.
    testing::UnitTest::GetInstance()->listeners().Append(new TakingTurns);
}
#endif

}  // namespace
}  // namespace mivo::test

int main(int argc, char** argv) {
    using namespace mivo::test;
    testing::InitGoogleTest(&argc, argv);
    if (OnWin32s() != (std::getenv("MIVO_WIN32S") != nullptr)) {
        std::puts("Windows does not report the version that MIVO_WIN32S asks for.");
        return EXIT_FAILURE;
    }
    // This has to come after InitGoogleTest, which reads the filter and registers the
    // parameterized tests, and before the run.
    if (OnWin32s()) KeepOnlyStorageTests();
#ifdef _WIN32
    PrepareWindows();
#endif
    const std::string program = fs::path(argv[0]).stem().string();
    // GoogleTest owns the listeners appended to it and deletes them.
    testing::UnitTest::GetInstance()->listeners().Append(
        new Surroundings(BuildPath("tmp/" + (OnWin32s() ? "win32s" : program))));
    return RUN_ALL_TESTS();
}
