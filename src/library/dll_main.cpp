// Start-up and shut-down.
#include "core/settings.h"
#include "display/window/window_class.h"
#include "formats/photo_cd.h"

namespace mivo {
namespace {

unsigned attachCount = 0;

bool RunsOnWin32s() {
    OSVERSIONINFOA version = {.dwOSVersionInfoSize = sizeof version};
    return !GetVersionExA(&version) || version.dwPlatformId == VER_PLATFORM_WIN32s;
}

void StartUp(HINSTANCE module) {
    settings.win32s = RunsOnWin32s();
    settings.module = module;
    PcdLoadLibrary();
    WndRegisterClass(module);
}

void ShutDown() {
    PcdFreeLibrary();
    WndUnregisterClass(settings.module);
}

}  // namespace
}  // namespace mivo

using namespace mivo;

// Attaches are counted because on Win32s all processes share the library's data.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, void* /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH && attachCount++ == 0) StartUp(module);
    if (reason == DLL_PROCESS_DETACH && --attachCount == 0) ShutDown();
    return TRUE;
}
