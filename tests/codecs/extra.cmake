# Unlike the tests around them, the models take longer to run than to compile.
set_source_files_properties(${shared_sources} PROPERTIES COMPILE_OPTIONS -O2)
