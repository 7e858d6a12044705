// Keeps the ledger on Windows, by putting hooks into the import tables of the DLL and of the test program.
#include "support/hooks_win.h"

#include <string_view>
#include <tuple>
#include <type_traits>

#include "support/ledger.h"

namespace mivo::test {
namespace {

// The import table can lie in read-only pages, so the slot is made writable for the moment of the
// change and then gets its old protection back. Slot and address are both DWORDs, which fits
// 32-bit programs only.
void Overwrite(DWORD* slot, void* function) {
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    *slot = reinterpret_cast<DWORD>(function);
    VirtualProtect(slot, sizeof *slot, protection, &protection);
}

// The entry of the module's import table through which it calls `name`, if it does.
DWORD* ImportSlot(HMODULE module, std::string_view name) {
    // GetModuleHandleA gives null for a module that is not loaded.
    if (!module) return nullptr;
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* headers =
        reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const DWORD table = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + table); library->Name; ++library) {
        // Two parallel arrays: the loader overwrites FirstThunk with addresses, so the names are
        // read from OriginalFirstThunk, and the index found in one serves for the other.
        const auto* names = reinterpret_cast<DWORD*>(base + library->OriginalFirstThunk);
        for (int i = 0; names[i] != 0; ++i) {
            // An import by ordinal has no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names[i])) continue;
            const auto* import = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names[i]);
            if (name == reinterpret_cast<const char*>(import->Name)) {
                return reinterpret_cast<DWORD*>(base + library->FirstThunk) + i;
            }
        }
    }
    return nullptr;
}

// Sends the calls of one function to a Handler, a lambda that takes the real function and the arguments.
template <class Function, class Handler, int kUnique>
struct Hook;

// kUnique gives each hook a type, and so a `real`, of its own. GetDC and GetWindowDC share their
// signature and their handler; without the number, the second would overwrite the real function of
// the first.
template <class Result, class... Arguments, class Handler, int kUnique>
struct Hook<Result(WINAPI*)(Arguments...), Handler, kUnique> {
    static inline Result(WINAPI* real)(Arguments...);

    static Result WINAPI Call(Arguments... arguments) { return Handler{}(real, arguments...); }

    static void Install(std::string_view name) {
        for (const HMODULE module : {GetModuleHandleA(nullptr), GetModuleHandleA("MIVO52N.dll")}) {
            DWORD* slot = ImportSlot(module, name);
            if (!slot) continue;
            // Read before the slot changes, so that Call has a real function from its first use.
            // Installing the same hook twice would store Call here, which would then call itself
            // without end.
            real = reinterpret_cast<decltype(real)>(*slot);
            Overwrite(slot, reinterpret_cast<void*>(Call));
        }
    }
};

// The name is taken as written, before macros are expanded, so it has to be the exported one:
// CreateFileA, not CreateFile.
#define HOOK(function, handler) Hook<decltype(&function), decltype(handler), __COUNTER__>::Install(#function)

template <Resource kKind>
constexpr auto kMakes = [](auto real, auto... arguments) {
    const auto handle = real(arguments...);
    // CreateFileA reports failure by INVALID_HANDLE_VALUE. A null handle is passed on to the
    // ledger.
    if (handle != INVALID_HANDLE_VALUE) ledger::Made(kKind, handle);
    return handle;
};

template <Resource kKind>
constexpr auto kMayMake =
    [](auto real, auto... arguments) { return ledger::MayAllocate(0) ? kMakes<kKind>(real, arguments...) : nullptr; };

// The handle is the last argument.
template <Resource kKind>
constexpr auto kEnds = [](auto real, auto... arguments) {
    // Noted before the real call, since Windows may give out the same handle value again as soon
    // as it is free.
    ledger::Gone(kKind, std::get<sizeof...(arguments) - 1>(std::tuple(arguments...)));
    return real(arguments...);
};

constexpr auto kGlobalAlloc = [](auto real, UINT flags, SIZE_T size) {
    const HGLOBAL block = ledger::MayAllocate(size) ? real(flags, size) : nullptr;
    ledger::Made(Resource::GlobalMemory, block, size);
    return block;
};

constexpr auto kGlobalReAlloc = [](auto real, HGLOBAL old, SIZE_T size, UINT flags) {
    const HGLOBAL block = ledger::MayAllocate(size) ? real(old, size, flags) : nullptr;
    // A failed resize leaves the old block allocated, so its entry has to stay as it is.
    if (block) ledger::Resized(old, block, size);
    return block;
};

constexpr auto kCreateFileMapping = [](auto real, HANDLE file, auto security, DWORD protection, DWORD sizeHigh,
                                       DWORD size, LPCSTR name) {
    const HANDLE mapping = ledger::MayAllocate(size) ? real(file, security, protection, sizeHigh, size, name) : nullptr;
    ledger::Made(Resource::Handle, mapping, size);
    return mapping;
};

// The clipboard owns what it accepts.
constexpr auto kSetClipboardData = [](auto real, UINT format, HANDLE data) {
    const HANDLE accepted = real(format, data);
    if (accepted) {
        // A refused handle still belongs to the caller and stays in the ledger. Bitmaps and
        // palettes are GDI objects; the other formats are counted as global memory.
        ledger::Gone(format == CF_BITMAP || format == CF_PALETTE ? Resource::GdiObject : Resource::GlobalMemory, data);
    }
    return accepted;
};

void HookKernel() {
    HOOK(GlobalAlloc, kGlobalAlloc);
    HOOK(GlobalReAlloc, kGlobalReAlloc);
    HOOK(GlobalFree, kEnds<Resource::GlobalMemory>);
    HOOK(CreateFileA, kMakes<Resource::Handle>);
    HOOK(CreateFileMappingA, kCreateFileMapping);
    HOOK(CloseHandle, kEnds<Resource::Handle>);
    HOOK(MapViewOfFile, kMayMake<Resource::View>);
    HOOK(UnmapViewOfFile, kEnds<Resource::View>);
}

void HookGdiObjects() {
    HOOK(CreatePalette, kMayMake<Resource::GdiObject>);
    HOOK(CreateBitmap, kMakes<Resource::GdiObject>);
    HOOK(CreateBitmapIndirect, kMakes<Resource::GdiObject>);
    HOOK(CreateCompatibleBitmap, kMakes<Resource::GdiObject>);
    HOOK(CreateDIBitmap, kMakes<Resource::GdiObject>);
    HOOK(CreateDIBSection, kMakes<Resource::GdiObject>);
    HOOK(CreateSolidBrush, kMakes<Resource::GdiObject>);
    HOOK(CreatePatternBrush, kMakes<Resource::GdiObject>);
    HOOK(CreatePen, kMakes<Resource::GdiObject>);
    HOOK(CreateRectRgn, kMakes<Resource::GdiObject>);
    HOOK(CreateRectRgnIndirect, kMakes<Resource::GdiObject>);
    HOOK(DeleteObject, kEnds<Resource::GdiObject>);
    HOOK(SetClipboardData, kSetClipboardData);
}

void HookDeviceContexts() {
    HOOK(CreateCompatibleDC, kMakes<Resource::DeviceContext>);
    HOOK(CreateDCA, kMakes<Resource::DeviceContext>);
    HOOK(CreateICA, kMakes<Resource::DeviceContext>);
    HOOK(DeleteDC, kEnds<Resource::DeviceContext>);
    HOOK(GetDC, kMakes<Resource::DeviceContext>);
    HOOK(GetWindowDC, kMakes<Resource::DeviceContext>);
    HOOK(ReleaseDC, kEnds<Resource::DeviceContext>);
}

}  // namespace

// The DLL has to be loaded and to import `name`, for the slot is read at once; slot_ is declared
// before before_ and is therefore set first. If the ledger has hooked the function, before_ is
// that hook, which sees none of the DLL's calls until the destructor puts it back. Two
// replacements of one function have to end in reverse order.
ReplacedImport::ReplacedImport(const char* name, void* standIn)
    : slot_(ImportSlot(GetModuleHandleA("MIVO52N.dll"), name)), before_(*slot_) {
    Overwrite(slot_, standIn);
}

ReplacedImport::~ReplacedImport() {
    Overwrite(slot_, reinterpret_cast<void*>(before_));
}

void ledger::InstallHooks() {
    HookKernel();
    HookGdiObjects();
    HookDeviceContexts();
}

}  // namespace mivo::test
