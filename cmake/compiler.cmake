# The flags of each build. The presets set no build type: there is one way to compile each of them.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(MIVO_SANITIZE)
    add_compile_options(-O1 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all)
    # The assertions catch an index past the end of a span, which ASan may not see.
    add_compile_definitions(MIVO_SANITIZE _GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=address,undefined -fuse-ld=lld-19)
else()
    add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-O3>)
endif()

# The DLL's code generation, which the 32-bit benchmark shares. SSE2 is the floor, and arithmetic on doubles rounds as
# on the host. Callers align the stack to 4 bytes only, so a function that keeps 16-byte data on it realigns it. GCC
# for Windows stores outgoing arguments rather than pushing them; GCC for 32-bit Linux is told so. -mstackrealign
# turns the STV pass off, but GCC for 32-bit Linux turns it back on in functions with gnu::target("avx2"), and then
# inlines nothing into them whose options differ: -mno-stv keeps the AVX2 copies of the loops. The DLL's code is the
# same with or without the last two.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(generation -msse2 -mfpmath=sse -mstackrealign -mno-stv -maccumulate-outgoing-args)
    add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${generation}>")
endif()
if(WIN32)
    add_compile_definitions($<$<COMPILE_LANGUAGE:CXX>:NOMINMAX> $<$<COMPILE_LANGUAGE:CXX>:WIN32_LEAN_AND_MEAN>)
    add_link_options(-static)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # Debian's GCC makes position-independent executables, whose 32-bit code gives up a register to reach its data.
    # The DLL's code pays nothing for that, so the 32-bit benchmark does not either.
    add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-fno-pie>)
    add_link_options(-no-pie)
endif()

# GCC 12 takes `record = Call()` to overwrite the record even when the call throws, and so drops the value that it had
# before, which the code after a Guard still reads. tests/core/guard_unit_test.cpp shows it.
add_compile_options($<$<COMPILE_LANG_AND_ID:CXX,GNU>:-fno-tree-dse>)

set(warnings -Werror -Wall -Wextra -Wvla -Wimplicit-fallthrough
    -Wno-sign-compare -Wno-missing-field-initializers -Wno-cast-function-type)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # At -O3, GCC 12 raises the last three inside the standard library and in loops that it has vectorised.
    list(APPEND warnings -Wshadow=local -Wduplicated-cond -Wno-restrict -Wno-stringop-overflow -Wno-array-bounds)
else()
    list(APPEND warnings -Wshadow -Wshadow-uncaptured-local)
endif()
set(MIVO_WARNINGS "$<$<COMPILE_LANGUAGE:C,CXX>:${warnings}>")

# With paths made relative, all checkouts on a machine share one cache.
find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1 ${CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
