if(WIN32)
    target_sources(${name}_tests PRIVATE display/reference.cpp)
    set_tests_properties(${name}_tests.1 PROPERTIES ENVIRONMENT MIVO_SCREEN_DEPTH=8)
endif()
