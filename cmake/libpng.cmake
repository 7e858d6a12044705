# Provides PNG::PNG and ZLIB::ZLIB; for Windows both are static, so that the DLL stands alone.
if(NOT WIN32)
    find_package(PNG REQUIRED)
    return()
endif()

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
find_package(PNG QUIET)
if(PNG_FOUND)
    set(PNG_LICENSE /usr/share/doc/libpng-dev/copyright CACHE FILEPATH "The notice of the libpng that was found")
    return()
endif()

execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/libpng-source
    OUTPUT_VARIABLE PNG_SOURCE_DIR OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(PNG_LICENSE ${PNG_SOURCE_DIR}/LICENSE)
configure_file(${PNG_SOURCE_DIR}/scripts/pnglibconf.h.prebuilt libpng/pnglibconf.h COPYONLY)
file(GLOB png_sources ${PNG_SOURCE_DIR}/png*.c ${PNG_SOURCE_DIR}/intel/*.c)
list(FILTER png_sources EXCLUDE REGEX "pngtest\\.c$")

add_library(png STATIC ${png_sources})
target_compile_definitions(png PRIVATE PNG_INTEL_SSE)
target_include_directories(png SYSTEM PUBLIC ${PNG_SOURCE_DIR} ${PROJECT_BINARY_DIR}/libpng)
target_link_libraries(png PUBLIC ZLIB::ZLIB)
add_library(PNG::PNG ALIAS png)
