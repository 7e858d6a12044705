/*
 * Opens, reads, writes, seeks and closes files through five replaceable function pointers, whose
 * defaults call the Windows file API. A handle travels as an int and each default turns it back
 * into a HANDLE; -1 is their common sign of failure. MV_RedirectIO changes the shared table and
 * CurrentIo returns a reference to it, so a file must be closed under the same functions that
 * opened it.
 */
#include "core/io_functions.h"

namespace mivo {
namespace {

constinit IoFunctions current;

constexpr int kAccessMask = OpenWriteOnly | OpenReadWrite;

DWORD DesiredAccess(int flags) {
    switch (flags & kAccessMask) {
        case OpenReadOnly: return GENERIC_READ;
        case OpenWriteOnly: return GENERIC_WRITE;
        default: return GENERIC_READ | GENERIC_WRITE;
    }
}

DWORD Sharing(int permission) {
    // Without PermitRead the file is opened exclusively, even when PermitWrite is set.
    if (!(permission & PermitRead)) return 0;
    return permission & PermitWrite ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
}

DWORD Creation(int flags) {
    // OpenCreate wins over OpenTruncate, and CREATE_ALWAYS also empties a file that already
    // exists.
    if (flags & OpenCreate) return CREATE_ALWAYS;
    return flags & OpenTruncate ? TRUNCATE_EXISTING : OPEN_EXISTING;
}

}  // namespace

int MV_CDECL FileOpenDefault(const char* name, int flags, int permission) {
    const DWORD attributes = flags & kAccessMask ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    // A failed open gives INVALID_HANDLE_VALUE, which FileNumber turns into -1.
    return FileNumber(
        CreateFileA(name, DesiredAccess(flags), Sharing(permission), nullptr, Creation(flags), attributes, nullptr));
}

int MV_CDECL FileReadDefault(int handle, void* buffer, int count) {
    DWORD done = 0;
    // A short count, or 0 at the end of the file, is a success.
    return ReadFile(FileHandle(handle), buffer, count, &done, nullptr) ? static_cast<int>(done) : -1;
}

int MV_CDECL FileWriteDefault(int handle, const void* buffer, int count) {
    DWORD done = 0;
    return WriteFile(FileHandle(handle), buffer, count, &done, nullptr) ? static_cast<int>(done) : -1;
}

int MV_CDECL FileSeekDefault(int handle, int offset, int origin) {
    const DWORD method = origin == SeekStart ? FILE_BEGIN : origin == SeekCurrent ? FILE_CURRENT : FILE_END;
    // With no high half the offset is a signed 32-bit one, and INVALID_SET_FILE_POINTER becomes -1
    // as an int.
    return static_cast<int>(SetFilePointer(FileHandle(handle), offset, nullptr, method));
}

int MV_CDECL FileCloseDefault(int handle) {
    return CloseHandle(FileHandle(handle)) ? 0 : -1;
}

const IoFunctions& CurrentIo() {
    return current;
}

}  // namespace mivo

using namespace mivo;

void MV_API MV_RedirectIO(FileIoOpen open, FileIoRead read, FileIoWrite write, FileIoSeek seek, FileIoClose close) {
    // Starting from the defaults means that a null argument restores the default, not the function
    // set by an earlier call.
    current = {};
    if (open) current.open = open;
    if (read) current.read = read;
    if (write) current.write = write;
    if (seek) current.seek = seek;
    if (close) current.close = close;
}
