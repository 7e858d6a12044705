// The account of what has been taken from Windows, behind the checks of resources.h. On the host the stand-in keeps it;
// on Windows, hooks in the import tables of the DLL and of the test program do.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mivo::test {

enum class Resource { GlobalMemory, Handle, View, GdiObject, DeviceContext };

namespace ledger {

// Asked before each allocation; false when it has to fail.
bool MayAllocate(size_t bytes);

void Made(Resource kind, const void* handle, size_t bytes = 0);
void Resized(const void* oldBlock, const void* newBlock, size_t bytes);
void Gone(Resource kind, const void* handle);

// Windows only.
void InstallHooks();

}  // namespace ledger
}  // namespace mivo::test
