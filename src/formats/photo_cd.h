// The optional Photo CD access library, which is held from start-up to shut-down.
#pragma once

#include "mivo.h"

namespace mivo {

void PcdLoadLibrary();
void PcdFreeLibrary();

// Looks where software is installed, and never in the current directory. Null when it is not there.
HMODULE LoadInstalledLibrary(const char* name);

}  // namespace mivo
