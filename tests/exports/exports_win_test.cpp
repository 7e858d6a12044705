// Holds the header, the .def file and the built DLL to one another.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "exports/hostile_calls.h"
#include "support/desktop_win.h"
#include "support/hooks_win.h"
#include "support/scanner_win.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

// DllMain is not counted. Numbered from 2, the last of these has ordinal 216.
constexpr int kExports = 215;

using Ordinals = std::map<std::string, int>;

// Adds up the parameter sizes at compile time, 0 for a function without any. Only a pointer to a
// __stdcall function matches, so on 32-bit x86 an export with another calling convention does not
// compile.
template <class Result, class... Args>
constexpr size_t ArgumentBytes(Result(__stdcall*)(Args...)) {
    return (0 + ... + sizeof(Args));
}

Ordinals InTheDefinitionFile() {
    Ordinals ordinals;
#define EXPORT(name, bytes, ordinal)             \
    static_assert(ArgumentBytes(name) == bytes); \
    ordinals[#name] = ordinal;
#include "export_list.inc"
#undef EXPORT
    return ordinals;
}

// Reads the export directory of the DLL as it lies in memory, where each address in the table is
// an offset from the module's base. GetModuleHandleA loads nothing, so the DLL must already be in
// the process.
Ordinals InTheDll() {
    const auto* base = reinterpret_cast<const char*>(GetModuleHandleA("MIVO52N.dll"));
    const auto at = [base]<class T>(DWORD offset, const T*& pointer) {
        pointer = reinterpret_cast<const T*>(base + offset);
    };
    const IMAGE_NT_HEADERS* headers;
    const IMAGE_EXPORT_DIRECTORY* table;
    const DWORD* names;
    const WORD* indices;
    at(reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew, headers);
    at(headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT].VirtualAddress, table);
    at(table->AddressOfNames, names);
    at(table->AddressOfNameOrdinals, indices);
    // The function count includes gaps between ordinals and exports without a name, so equality
    // rules out both.
    EXPECT_EQ(table->NumberOfFunctions, table->NumberOfNames);

    Ordinals ordinals;
    // The table holds indices counted from 0; with a Base of 1, index 0 is ordinal 1.
    for (DWORD i = 0; i < table->NumberOfNames; ++i) ordinals[base + names[i]] = table->Base + indices[i];
    return ordinals;
}

// Numbered as the rule has it: from 2, in ASCII order.
Ordinals InTheHeaders() {
    constexpr std::string_view kMark = "MV_API MV_";
    Ordinals ordinals;
    for (const auto& header : std::filesystem::directory_iterator(SourcePath("include/mivo"))) {
        const std::vector<uint8_t> bytes = ReadFileBytes(header.path().string());
        const std::string text(bytes.begin(), bytes.end());
        for (size_t at = 0; (at = text.find(kMark, at)) != text.npos;) {
            // Skips "MV_API " to reach the name, which runs up to the bracket. The next search
            // starts from there.
            at = text.find(' ', at) + 1;
            ordinals[text.substr(at, text.find('(', at) - at)] = 0;
        }
    }
    // The map is sorted by name, so the numbers do not depend on the order in which the directory
    // yields its headers.
    for (int next = 2; auto& [name, ordinal] : ordinals) ordinal = next++;
    return ordinals;
}

TEST(Exports, AreExactlyThoseOfTheHeaderAtTheirOrdinals) {
    Ordinals expected = InTheHeaders();
    EXPECT_EQ(std::ssize(expected), kExports);
    EXPECT_EQ(InTheDefinitionFile(), expected);
    // Added only now, because the definition list has no DllMain and was compared without it.
    expected["DllMain"] = 1;
    EXPECT_EQ(InTheDll(), expected);
}

TEST(Exports, TheVersionResourceSays5200) {
    const std::string path = BuildPath("MIVO52N.dll");
    std::vector<uint8_t> block(GetFileVersionInfoSizeA(path.c_str(), nullptr));
    VS_FIXEDFILEINFO* info = nullptr;
    UINT size = 0;
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, block.size(), block.data()));
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &size));
    // 0x50002 holds 5 in its high word and 2 in its low word; with the zero in the other half this
    // reads 5.2.0.0.
    EXPECT_EQ(std::pair(info->dwFileVersionMS, info->dwFileVersionLS), std::pair(DWORD{0x50002}, DWORD{0}));
}

int WINAPI AnswerAtOnce(HWND /*owner*/, const char* /*text*/, const char* /*caption*/, UINT /*kind*/) {
    return IDOK;
}

TEST(Exports, SurviveHostileArguments) {
    const Scanner scanner;
    const ScratchClipboard clipboard;
    // A real message box would wait for somebody to close it, and the test would hang.
    const ReplacedImport noBoxes("MessageBoxA", reinterpret_cast<void*>(AnswerAtOnce));
    const Canvas canvas(40, 30);
    // The calls may change the display mode and RestoreSettings leaves it alone, so it is kept
    // here and put back at the end.
    const unsigned mode = MV_GetDisplayMode();
    EXPECT_EQ(MakeHostileCalls(40, canvas), kExports);
    MV_SetDisplayMode(~0u, mode);
}

}  // namespace
}  // namespace mivo::test
