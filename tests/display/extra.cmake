if(WIN32)
    mivo_add_run(display_tests.palette_screen display_tests
        MIVO_SCREEN_DEPTH=8 GTEST_ALSO_RUN_DISABLED_TESTS=1 GTEST_FILTER=*PaletteScreen.*)
endif()
