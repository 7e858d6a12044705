/*
 * Stands in for the Windows file calls on a POSIX host. A handle is simply a file descriptor cast
 * to a pointer, so a failed open's -1 is already INVALID_HANDLE_VALUE. CreateFileA enters each
 * opened file in the ledger, and CloseHandle, which lives with the mappings in memory.cpp, takes
 * it out again.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "support/ledger.h"

using namespace mivo::test;

namespace {

// The standard streams are no files of the library's: a stray handle 0, 1 or 2 fails as it would on Windows.
int Descriptor(HANDLE file) {
    const auto descriptor = static_cast<int>(reinterpret_cast<intptr_t>(file));
    // -1 makes the system call that gets it fail.
    return descriptor > STDERR_FILENO ? descriptor : -1;
}

int OpenFlags(DWORD access, DWORD creation) {
    const int mode = !(access & GENERIC_WRITE) ? O_RDONLY : access & GENERIC_READ ? O_RDWR : O_WRONLY;
    switch (creation) {
        case CREATE_NEW: return mode | O_CREAT | O_EXCL;
        case CREATE_ALWAYS: return mode | O_CREAT | O_TRUNC;
        case OPEN_ALWAYS: return mode | O_CREAT;
        case TRUNCATE_EXISTING: return mode | O_TRUNC;
        // OPEN_EXISTING needs no further flag.
        default: return mode;
    }
}

// Reading at the end of the file gives 0 bytes and still succeeds, as on Windows.
BOOL Transferred(ssize_t result, DWORD* done) {
    *done = result < 0 ? 0 : result;
    return result >= 0;
}

}  // namespace

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, void*, DWORD creation, DWORD, HANDLE) {
    struct stat status;
    // Opening a folder for reading would succeed here, so it is refused first.
    if (!name || (stat(name, &status) == 0 && S_ISDIR(status.st_mode))) return INVALID_HANDLE_VALUE;
    const auto file = reinterpret_cast<HANDLE>(intptr_t{open(name, OpenFlags(access, creation) | O_CLOEXEC, 0666)});
    if (file != INVALID_HANDLE_VALUE) ledger::Made(Resource::Handle, file);
    return file;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, DWORD* done, void*) {
    return Transferred(read(Descriptor(file), buffer, size), done);
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, DWORD* done, void*) {
    return Transferred(write(Descriptor(file), buffer, size), done);
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG*, DWORD origin) {
    static_assert(FILE_BEGIN == SEEK_SET && FILE_CURRENT == SEEK_CUR && FILE_END == SEEK_END);
    // The origins have equal values and pass through unchanged. A failed lseek gives -1, which as
    // a DWORD is INVALID_SET_FILE_POINTER.
    return origin > FILE_END ? INVALID_SET_FILE_POINTER : lseek(Descriptor(file), distance, origin);
}

BOOL SetEndOfFile(HANDLE file) {
    // Cuts or extends the file at the current position.
    return ftruncate(Descriptor(file), lseek(Descriptor(file), 0, SEEK_CUR)) == 0;
}

BOOL DeleteFileA(LPCSTR name) {
    return name && unlink(name) == 0;
}

DWORD GetTempPathA(DWORD size, LPSTR path) {
    const char* folder = std::getenv("TMP");
    return std::snprintf(path, size, "%s/", folder ? folder : P_tmpdir);
}

UINT GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT, LPSTR name) {
    std::snprintf(name, MAX_PATH, "%s/%.3sXXXXXX", folder, prefix);
    // mkstemp creates the file as well as naming it. The descriptor is closed because the caller
    // gets only the name.
    const int descriptor = mkstemp(name);
    return descriptor >= 0 && close(descriptor) == 0;
}
