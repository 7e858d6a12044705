# What `cmake --install` and CPack give a caller, who finds it with find_package(mivo) and links mivo::mivo.
include(CMakePackageConfigHelpers)

install(TARGETS mivo EXPORT mivo INCLUDES DESTINATION include)
install(DIRECTORY include/ DESTINATION include)
install(FILES src/library/mivo.def DESTINATION lib)

install(EXPORT mivo NAMESPACE mivo:: FILE mivo-config.cmake DESTINATION lib/cmake/mivo)
write_basic_package_version_file(mivo-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/mivo-config-version.cmake DESTINATION lib/cmake/mivo)

install(DIRECTORY examples docs DESTINATION share/mivo)
install(FILES README.md DESTINATION share/mivo)

# The notices of all that is linked into the DLL.
function(install_notice name file)
    file(REAL_PATH ${file} file)
    install(FILES ${file} DESTINATION share/mivo/licenses RENAME ${name}.txt)
endfunction()
install_notice(libpng ${PNG_LICENSE})
install_notice(zlib /usr/share/doc/libz-mingw-w64-dev/copyright)
install_notice(mingw-w64 /usr/share/doc/mingw-w64-common/copyright)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME MIVO52N-${PROJECT_VERSION}-win32)
set(CPACK_STRIP_FILES ON)
include(CPack)
