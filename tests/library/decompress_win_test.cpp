/*
 * Runs the library's public decompress calls and checks which end in a message box with a failure
 * status and which are refused without a box. A hook on the test's own thread copies the text of a
 * box into shared storage and presses OK, so that no call waits for a user. The hook must be in
 * place before the first call, and the text is emptied between calls so that a check sees only its
 * own box.
 */
#include <gtest/gtest.h>

#include "support/format_cases.h"
#include "support/tools.h"

namespace mivo::test {
namespace {

// Reads and dismisses the message boxes that appear while it lives.
class MessageBoxes {
public:
    MessageBoxes() : hook_(SetWindowsHookExA(WH_CBT, Watch, nullptr, GetCurrentThreadId())) {}
    // A copy would remove the same hook twice.
    MessageBoxes(const MessageBoxes&) = delete;
    ~MessageBoxes() { UnhookWindowsHookEx(hook_); }

    // A line for each box since the last call.
    static std::string Take() { return std::exchange(seen, {}); }

private:
    // Windows calls this as a plain function, so it is static and the text it fills is shared.
    static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam) {
        constexpr int kTextControl = 0xFFFF;
        const auto box = reinterpret_cast<HWND>(wParam);
        char caption[64];
        char text[64];
        // Other windows are activated too; those without text under this control number are left
        // alone.
        if (code == HCBT_ACTIVATE && GetDlgItemTextA(box, kTextControl, text, sizeof text)) {
            GetWindowTextA(box, caption, sizeof caption);
            seen += std::string(caption) + ": " + text + "\n";
            // Posted rather than sent, since the box is only about to be activated; its own
            // message loop takes the press later.
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static inline std::string seen;
    HHOOK hook_;
};

TEST(Decompress, EveryCallEndsInTheMessageBox) {
    Bitmap bitmap = MakePicture(20, 10);
    const File file = Saved(bitmap, FmtJfif, 0, 50);
    WriteFileBytes("source", file);
    const MessageBoxes boxes;
    const auto reported = [](int result) {
        return MessageBoxes::Take() == "ERROR: MV_DecompressFile was called!\n" && result == StatusFailed;
    };
    EXPECT_TRUE(reported(MV_DecompressFile(nullptr, nullptr, nullptr, 0, nullptr, 0)));
    EXPECT_TRUE(reported(MV_DecompressMemory(nullptr, nullptr, nullptr, 0, nullptr, 0, 0)));
    EXPECT_TRUE(reported(MV_DecompressBitmapMemory(file.data(), &bitmap, 24, file.size())));
    EXPECT_FALSE(bitmap.Flags & BmpFlagAllocated);
    EXPECT_TRUE(reported(MV_DecompressBitmap("source", &bitmap, 16)));
    // The memory call left no storage, so this call made it; it outlasts the failure, but no
    // access is held.
    EXPECT_EQ(bitmap.Flags & (BmpFlagAllocated | BmpFlagAccessed), unsigned{BmpFlagAllocated});
    EXPECT_TRUE(reported(MV_DecompressBMP("source", "bmp", 124)));
    EXPECT_TRUE(reported(MV_DecompressTGA("source", "tga", 2)));
    EXPECT_TRUE(reported(MV_DecompressTIF("source", "tif", 8)));
    EXPECT_TRUE(reported(MV_DecompressGIF("source", "none", 0)));
    EXPECT_TRUE(reported(MV_DecompressPCX("source", "none", 11)));
    // A BMP without a palette has 14 + 40 bytes of header and a Targa file 18, so no row was
    // written.
    EXPECT_EQ(ReadFileBytes("bmp").size(), 54u);
    EXPECT_EQ(ReadFileBytes("tga").size(), 18u);
    EXPECT_TRUE(FileExists("tif"));
    EXPECT_FALSE(FileExists("none"));

    EXPECT_EQ(MV_DecompressBitmap("source", &bitmap, 32), ErrBitsPerPixel);
    EXPECT_EQ(MV_DecompressBitmap("source", nullptr, 24), ErrNoBitmap);
    EXPECT_EQ(MV_DecompressBitmapMemory(nullptr, &bitmap, 24, 1), ErrBadParameter);
    EXPECT_EQ(MV_DecompressTIF("source", nullptr, 8), ErrNoFileName);
    EXPECT_EQ(MessageBoxes::Take(), "");
}

}  // namespace
}  // namespace mivo::test
