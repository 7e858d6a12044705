// On Win32s every process shares the library's data, so attaches are counted: only the first sets up and only the
// last cleans up. The bitmap window's class shows which has happened.
#include <gtest/gtest.h>
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

namespace {

bool ClassIsRegistered(HINSTANCE module) {
    WNDCLASSA description;
    return GetClassInfoA(module, "ZORIZEZEDU", &description) != 0;
}

TEST(Attach, OnlyTheLastDetachCleansUp) {
    const HINSTANCE module = GetModuleHandleA(nullptr);  // the library's objects are linked into the program
    ASSERT_TRUE(ClassIsRegistered(module));
    ASSERT_TRUE(DllMain(module, DLL_PROCESS_ATTACH, nullptr));
    ASSERT_TRUE(DllMain(module, DLL_PROCESS_DETACH, nullptr));
    EXPECT_TRUE(ClassIsRegistered(module));
    DllMain(module, DLL_THREAD_ATTACH, nullptr);
    DllMain(module, DLL_THREAD_DETACH, nullptr);
    EXPECT_TRUE(ClassIsRegistered(module));

    ASSERT_TRUE(DllMain(module, DLL_PROCESS_DETACH, nullptr));
    EXPECT_FALSE(ClassIsRegistered(module));
    ASSERT_TRUE(DllMain(module, DLL_PROCESS_ATTACH, nullptr));  // as the program's start left it
    EXPECT_TRUE(ClassIsRegistered(module));
}

}  // namespace
