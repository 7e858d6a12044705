/*
 * Finds and loads a DLL by its full path, trying the program's own folder, the system and Windows
 * folders and then the entries of PATH. LoadFrom turns down relative folders and skips those
 * without the file, and the search ends with the first module that loads.
 */
#include <string>

#include "formats/photo_cd.h"

namespace mivo {
namespace {

// What `get` puts into a buffer of MAX_PATH; empty if it fails or needs more.
template <class Get>
std::string PathFrom(Get get) {
    char path[MAX_PATH];
    const DWORD length = get(path, MAX_PATH);
    return {path, length < MAX_PATH ? length : 0};
}

std::string ProgramFolder() {
    const std::string program =
        PathFrom([](char* path, DWORD size) { return GetModuleFileNameA(nullptr, path, size); });
    return program.substr(0, program.rfind('\\') + 1);
}

std::string PathVariable() {
    std::string list(GetEnvironmentVariableA("PATH", nullptr, 0), '\0');
    // The first call counts the terminating null and the second does not, so this drops it.
    // Without a PATH the list stays empty.
    list.resize(std::min<size_t>(GetEnvironmentVariableA("PATH", list.data(), list.size()), list.size()));
    return list;
}

// A folder that is not absolute depends on the current directory.
HMODULE LoadFrom(const std::string& folder, const char* name) {
    // Lets through \\server\share and C:\tools, but not C:tools or the empty string that stands
    // for a failed lookup.
    if (!folder.starts_with("\\\\") && folder.find(":\\") != 1) return nullptr;
    const std::string path = folder + (folder.ends_with('\\') ? "" : "\\") + name;
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

HMODULE LoadInstalledLibrary(const char* name) {
    for (const std::string& folder : {ProgramFolder(), PathFrom(GetSystemDirectoryA), PathFrom(GetWindowsDirectoryA)}) {
        if (const HMODULE module = LoadFrom(folder, name)) return module;
    }
    const std::string list = PathVariable();
    for (size_t start = 0, end = 0; start < list.size(); start = end + 1) {
        end = std::min(list.find(';', start), list.size());
        if (const HMODULE module = LoadFrom(list.substr(start, end - start), name)) return module;
    }
    return nullptr;
}

}  // namespace mivo
