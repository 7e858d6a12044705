if(WIN32)
    mivo_add_run(color_tests.palette_screen color_tests MIVO_SCREEN_DEPTH=8 GTEST_FILTER=StaticColors.*)
endif()
