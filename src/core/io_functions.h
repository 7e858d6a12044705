// The five functions through which image files are reached, and their defaults on Windows files.
#pragma once

#include <cstdint>

#include "mivo.h"

namespace mivo {

int MV_CDECL FileOpenDefault(const char* name, int flags, int permission);
int MV_CDECL FileReadDefault(int handle, void* buffer, int count);
int MV_CDECL FileWriteDefault(int handle, const void* buffer, int count);
int MV_CDECL FileSeekDefault(int handle, int offset, int origin);
int MV_CDECL FileCloseDefault(int handle);

struct IoFunctions {
    FileIoOpen open = FileOpenDefault;
    FileIoRead read = FileReadDefault;
    FileIoWrite write = FileWriteDefault;
    FileIoSeek seek = FileSeekDefault;
    FileIoClose close = FileCloseDefault;
};

// The functions that MV_RedirectIO has put in force.
const IoFunctions& CurrentIo();

// Windows keeps file handles within 32 bits, which lets the default functions pass them as int.
inline int FileNumber(HANDLE handle) {
    return static_cast<int>(reinterpret_cast<intptr_t>(handle));
}
inline HANDLE FileHandle(int number) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(number));  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace mivo
