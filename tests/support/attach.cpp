// Where the library is linked in as objects, nobody loads it: the linker's --wrap=main puts this around main instead.
#include <windows.h>

#include "support/resources.h"

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
int __real_main(int argc, char** argv);

int __wrap_main(int argc, char** argv) {
#ifdef MIVO_FUZZ
    const mivo::test::AllocationCeiling ceiling(64 << 20);
#endif
#ifdef _WIN32
    const HINSTANCE module = GetModuleHandleA(nullptr);
#else
    const HINSTANCE module = nullptr;
#endif
    if (!DllMain(module, DLL_PROCESS_ATTACH, nullptr)) return 1;
    const int status = __real_main(argc, argv);
    DllMain(module, DLL_PROCESS_DETACH, nullptr);
    return status;
}

const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

// A failed assertion of the standard library aborts; this gives it a stack trace.
const char* __asan_default_options() {
    return "handle_abort=1";
}
}
