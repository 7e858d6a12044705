/* Stands in for the data source manager, or for a data source under Wine's own, and relays every call to the Scanner of
 * support/scanner_win.h in the test program. */
#include <windows.h>

typedef WORD(WINAPI* Relay)(void* origin, DWORD group, WORD data, WORD message, void* argument);

__declspec(dllexport) WORD WINAPI DS_Entry(void* origin, DWORD group, WORD data, WORD message, void* argument) {
    const Relay relay = (Relay)(void*)GetProcAddress(GetModuleHandleA(NULL), "ScannerEntry@20");
    return relay(origin, group, data, message, argument);
}

__declspec(dllexport) WORD WINAPI DSM_Entry(void* origin, void* destination, DWORD group, WORD data, WORD message,
                                            void* argument) {
    (void)destination;
    return DS_Entry(origin, group, data, message, argument);
}
