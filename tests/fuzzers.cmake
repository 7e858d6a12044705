# Each fuzz/*_fuzzer.cpp is a libFuzzer program and fuzz/seeds.cpp makes their seeds. The folder's other sources join them.
target_compile_options(mivo_objects PRIVATE -O2 -fsanitize=fuzzer-no-link)
# The pixel loops hold no secrets for the fuzzer to find, and counting their turns only slows it.
file(CONFIGURE OUTPUT unguided.txt CONTENT "src:*/src/core/*\nsrc:*/src/color/*\n")
target_compile_options(mivo_objects PRIVATE -fsanitize-coverage-ignorelist=${CMAKE_CURRENT_BINARY_DIR}/unguided.txt)
target_compile_definitions(attach PRIVATE MIVO_FUZZ)

file(GLOB shared_sources CONFIGURE_DEPENDS fuzz/*.cpp)
list(FILTER shared_sources EXCLUDE REGEX "(_test|_fuzzer|/seeds)\\.cpp$")

file(GLOB fuzzers CONFIGURE_DEPENDS fuzz/*_fuzzer.cpp)
foreach(fuzzer IN LISTS fuzzers)
    cmake_path(GET fuzzer STEM name)
    add_executable(${name} ${fuzzer} ${shared_sources})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE mivo_linked_in -fsanitize=fuzzer)
endforeach()

file(GLOB seed_maker CONFIGURE_DEPENDS fuzz/seeds.cpp)
if(seed_maker)
    add_executable(fuzz_seeds ${seed_maker} ${shared_sources})
    target_link_libraries(fuzz_seeds PRIVATE mivo_linked_in)
endif()
