# Each folder with tests gives <folder>_tests (*_test.cpp, through the exports) and <folder>_unit_tests
# (*_unit_test.cpp, linked with the objects). The folder's other sources join both.
add_library(test_main OBJECT support/main.cpp)
target_link_libraries(test_main PUBLIC test_support)

# Registers one run of `program` with CTest, under the label of the current folder. Further arguments are NAME=VALUE.
function(mivo_add_run name program)
    add_test(NAME ${name} COMMAND ${program} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES LABELS ${folder} TIMEOUT 600 ENVIRONMENT "${ARGN}")
endfunction()

function(add_test_program program library tests)
    if(NOT tests)
        return()
    endif()
    add_executable(${program} ${tests} ${shared_sources})
    target_compile_options(${program} PRIVATE -O0) # They take longer to compile than to run.
    target_link_libraries(${program} PRIVATE test_main test_support ${library})
    add_dependencies(tests_of_${name} ${program})

    list(LENGTH tests shards)
    if(shards GREATER 8)
        set(shards 8)
    endif()
    foreach(shard RANGE 1 ${shards})
        math(EXPR index "${shard} - 1")
        mivo_add_run(${program}.${shard} ${program} GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index})
    endforeach()
    mivo_add_run(${program}.win32s ${program} MIVO_WIN32S=1)
endfunction()

function(add_test_folder folder)
    string(REPLACE / _ name ${folder})
    add_custom_target(tests_of_${name})

    mivo_glob(sources GLOB ${folder}/*.cpp)
    set(shared_sources ${sources})
    list(FILTER shared_sources EXCLUDE REGEX "(_test|_fuzzer|/fuzz/seeds|/tests/support/[^/]*)\\.cpp$")
    list(FILTER sources INCLUDE REGEX "_test\\.cpp$")
    set(unit_tests ${sources})
    list(FILTER unit_tests INCLUDE REGEX "_unit(_win)?_test\\.cpp$")
    list(FILTER sources EXCLUDE REGEX "_unit(_win)?_test\\.cpp$")

    add_test_program(${name}_tests $<IF:$<BOOL:${WIN32}>,mivo,mivo_linked_in> "${sources}")
    add_test_program(${name}_unit_tests mivo_linked_in "${unit_tests}")

    # For what else the folder needs: a stand-in DLL, a system library, another run.
    file(GLOB extra CONFIGURE_DEPENDS ${folder}/extra.cmake)
    if(extra)
        include(${extra})
    endif()
endfunction()

file(GLOB_RECURSE folders RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS *_test.cpp)
list(TRANSFORM folders REPLACE "/[^/]*$" "")
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
    add_test_folder(${folder})
endforeach()

if(WIN32)
    add_test(NAME dll_imports COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-imports ${CMAKE_OBJDUMP} $<TARGET_FILE:mivo>)
    add_test(NAME dll_alignment COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-alignment ${CMAKE_OBJDUMP} $<TARGET_FILE:mivo>)
    add_test(NAME dll_export_order COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-export-order ${CMAKE_OBJDUMP} $<TARGET_FILE:mivo>)

    add_executable(c_caller c_caller.c)
    target_compile_options(c_caller PRIVATE -std=c89 -pedantic -Wstrict-prototypes)
    target_link_libraries(c_caller PRIVATE mivo)
    add_test(NAME c_caller COMMAND c_caller)
endif()
