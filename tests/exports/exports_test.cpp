#include <gtest/gtest.h>

#include "exports/hostile_calls.h"

#ifndef _WIN32  // exports_win_test.cpp does the same to the DLL
TEST(Exports, SurviveHostileArgumentsUnderTheSanitizers) {
    EXPECT_GT(mivo::test::MakeHostileCalls(200, nullptr), 170);
}
#endif
