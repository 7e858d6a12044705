// The host has no windows, so start-up has no class to register.
#include "display/window/window_class.h"

void mivo::WndRegisterClass(HINSTANCE) {}

void mivo::WndUnregisterClass(HINSTANCE) {}
