set_source_files_properties(core/guard_unit_test.cpp PROPERTIES COMPILE_OPTIONS -O3) # as the library is
