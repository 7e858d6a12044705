// The bitmap window's class, for start-up and shut-down.
#pragma once

#include <windows.h>

namespace mivo {

void WndRegisterClass(HINSTANCE module);
void WndUnregisterClass(HINSTANCE module);

}  // namespace mivo
