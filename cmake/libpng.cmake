# Provides PNG::PNG and ZLIB::ZLIB. The DLL links both statically, so that it stands alone, and builds libpng from
# Debian's sources, with its SSE2 code. So does the 32-bit benchmark, over the zlib that its peers are built with,
# which it builds first (in MIVO_PEERS). The host builds take Debian's.
if(NOT WIN32 AND NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
    find_package(PNG REQUIRED)
    return()
endif()

if(WIN32)
    set(ZLIB_USE_STATIC_LIBS ON)
    find_package(ZLIB REQUIRED)
    find_package(PNG QUIET)
    if(PNG_FOUND)
        set(PNG_LICENSE /usr/share/doc/libpng-dev/copyright CACHE FILEPATH "The notice of the libpng that was found")
        return()
    endif()
else()
    set(MIVO_PEERS ${PROJECT_BINARY_DIR}/peers)
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/peers32 ${MIVO_PEERS} COMMAND_ERROR_IS_FATAL ANY)
    add_library(ZLIB::ZLIB STATIC IMPORTED)
    set_target_properties(ZLIB::ZLIB PROPERTIES
        IMPORTED_LOCATION ${MIVO_PEERS}/lib/libz.a INTERFACE_INCLUDE_DIRECTORIES ${MIVO_PEERS}/include)
endif()

execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/debian-source libpng1.6
    OUTPUT_VARIABLE PNG_SOURCE_DIR OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(PNG_LICENSE ${PNG_SOURCE_DIR}/LICENSE)
configure_file(${PNG_SOURCE_DIR}/scripts/pnglibconf.h.prebuilt libpng/pnglibconf.h COPYONLY)
file(GLOB png_sources ${PNG_SOURCE_DIR}/png*.c ${PNG_SOURCE_DIR}/intel/*.c)
list(FILTER png_sources EXCLUDE REGEX "pngtest\\.c$")

add_library(png STATIC ${png_sources})
target_compile_definitions(png PRIVATE PNG_INTEL_SSE)
# At -O2, as libpng's own and Debian's builds are: at -O3 GCC spills more in its SSE2 row filters, and the Paeth filter
# of 24-bit rows takes 40 % longer in 32-bit code.
target_compile_options(png PRIVATE -O2)
target_include_directories(png SYSTEM PUBLIC ${PNG_SOURCE_DIR} ${PROJECT_BINARY_DIR}/libpng)
target_link_libraries(png PUBLIC ZLIB::ZLIB)
add_library(PNG::PNG ALIAS png)
