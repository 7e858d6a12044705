/*
 * Drives the library's TWAIN calls against the scripted Scanner and compares the pictures, the
 * result codes and the operations sent. A test fills batches with pages, may refuse an operation
 * or step in through intercept and tamper, and then acquires, with or without a callback. With
 * batches left empty the user closes the dialog at once, so tests of negotiation alone expect
 * ErrTwainCancelled. Properties given to MV_TwainSetProps are used by later acquisitions. As
 * setting them already negotiates, settings is cleared in between where only the acquisition's own
 * requests count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/scanner_win.h"

namespace mivo::test {
namespace {

using namespace twain;
using Settings = std::vector<std::pair<Cap, uint32_t>>;

// A width of 11 is awkward on purpose: 11 pixels of 3 bytes make 33, which a DIB row pads to 36,
// and 11 pixels of 1 bit end inside a byte. Different seeds tell the pages of one scan apart.
Image Picture(unsigned seed = 1) {
    Bitmap bitmap = MakePicture(11, 7, {}, seed);
    return ImageOf(bitmap);
}

// Without a callback the acquisition ends with one picture, which is left in the record.
int Acquire(Bitmap& bitmap, unsigned flags = 0) {
    return MV_TwainAcquireExt(nullptr, &bitmap, flags, nullptr, nullptr);
}

struct Pages {
    // Copies the pixels and frees the record at once, so the pages outlive the library's bitmaps.
    // Returning 1 asks for the next page, and 7 stops the scan and comes back as the result of the
    // acquisition.
    static int MV_CDECL Take(BitmapRecord* bitmap, void* self) {
        auto& pages = *static_cast<Pages*>(self);
        pages.images.push_back(ImageOf(*bitmap));
        MV_FreeBitmap(bitmap);
        return std::ssize(pages.images) == pages.stopAfter ? 7 : 1;
    }

    // With 0 the callback never stops, as images already holds at least one entry when the two are
    // compared.
    int stopAfter = 0;
    std::vector<Image> images{};
};

// Three names for the application, no source name, and -1 in each of the eight numbers, which
// leaves that setting to the source.
TwainProperties Properties() {
    return {"Maker", "Family", "Product", "", -1, -1, -1, -1, -1, -1, -1, -1};
}

TEST(Twain, EveryKindOfTransferGivesThePicture) {
    Bitmap blackWhite = MakePicture(11, 7, {1});
    const Scanner::Page pages[] = {{.image = Picture()},
                                   {.image = Picture(), .planes = 3},
                                   {.image = ImageOf(blackWhite), .pixelType = TwainPixelBlackWhite}};
    for (const TwainManager manager : {TwainManager::Scripted, TwainManager::Wines}) {
        // One native transfer, then three in strips: chunky colour, colour in three separate
        // planes, and 1 bit. The braces around the flag make it unsigned, so that all pairs have
        // one type.
        for (const auto& [flags, page] :
             {std::pair{unsigned{TwainFlagNative}, pages[0]}, {0u, pages[0]}, {0u, pages[1]}, {0u, pages[2]}}) {
            Scanner scanner(manager);
            scanner.batches = {{page}};
            Bitmap bitmap;
            ASSERT_EQ(Acquire(bitmap, flags), StatusOk);
            EXPECT_EQ(ImageOf(bitmap), page.image);
            EXPECT_FALSE(bitmap.Flags & BmpFlagAccessed);
            // The resolution is compared for strips only. The two axes differ, so swapping them
            // would show.
            EXPECT_TRUE(flags || (bitmap.XResolution == 300 && bitmap.YResolution == 200));
        }
    }
}

TEST(Twain, GreyAndPaletteImagesGetTheirColors) {
    const struct {
        int pixelType;
        PaletteType paletteType;
        COLORREF color;
    } cases[] = {{TwainPixelGrey, PaletteType::Rgb, RGB(9, 9, 9)},
                 {TwainPixelPalette, PaletteType::Gray, RGB(9, 9, 9)},
                 {TwainPixelPalette, PaletteType::Rgb, RGB(9, 1, 2)},
                 {TwainPixelPalette, PaletteType::Cmy, RGB(246, 254, 253)}};
    for (const auto& c : cases) {
        Scanner scanner;
        scanner.batches = {{{{1, 1, {9}}, c.pixelType, 0, c.paletteType}}};
        Bitmap bitmap;
        ASSERT_EQ(Acquire(bitmap), StatusOk);
        EXPECT_EQ(ImageOf(bitmap).pixels[0], c.color);
        // The flag follows the colours and not the pixel type: a palette image with a Gray palette
        // has it too.
        EXPECT_EQ((bitmap.Flags & BmpFlagGreyPalette) != 0, c.color == RGB(9, 9, 9));
    }
}

TEST(Twain, TheFlagsAndTheCallbackDecideHowManyPagesCome) {
    const struct {
        unsigned flags;
        int stopAfter, pages, result;
    } cases[] = {{0, 0, 2, StatusOk},
                 {TwainFlagShowUI, 0, 2, StatusOk},
                 {TwainFlagMultiImage, 0, 2, StatusOk},
                 {TwainFlagShowUI | TwainFlagMultiImage, 0, 3, StatusOk},
                 {TwainFlagShowUI | TwainFlagMultiImage, 1, 1, 7}};
    const std::vector all = {Picture(1), Picture(2), Picture(3)};
    for (const auto& c : cases) {
        Scanner scanner;
        scanner.batches = {{{all[0]}, {all[1]}}, {{all[2]}}};
        Bitmap bitmap;
        Pages pages{c.stopAfter};
        EXPECT_EQ(MV_TwainAcquireExt(nullptr, &bitmap, c.flags, Pages::Take, &pages), c.result);
        EXPECT_EQ(pages.images, std::vector(all.begin(), all.begin() + c.pages));
        EXPECT_EQ(scanner.dialogShown, (c.flags & TwainFlagShowUI) != 0);
    }

    // Without a callback a batch of two still gives only its first page.
    Scanner scanner;
    scanner.batches = {{{all[0]}, {all[1]}}};
    Bitmap first;
    ASSERT_EQ(MV_TwainAcquire(nullptr, &first), StatusOk);
    EXPECT_EQ(ImageOf(first), all[0]);
}

// A source that cannot hide its dialog shows it and answers TWRC_CHECKSTATUS. It is enabled all the same, and the first
// batch ends the acquisition as it would without the dialog.
TEST(Twain, ASourceThatCannotHideItsDialogStillScans) {
    for (const TwainManager manager : {TwainManager::Scripted, TwainManager::Wines}) {
        Scanner scanner(manager);
        scanner.dialogAlways = true;
        scanner.batches = {{{Picture(1)}, {Picture(2)}}};
        Bitmap bitmap;
        ASSERT_EQ(Acquire(bitmap), StatusOk);
        EXPECT_EQ(ImageOf(bitmap), Picture(1));
        EXPECT_TRUE(scanner.dialogShown);
    }
}

// However the session leaves the enabled source, a transfer is ended or reset first, and the source is disabled before
// it is closed.
TEST(Twain, EveryWayOutOfTheEnabledStateStepsDown) {
    using Operation = std::pair<Data, Message>;
    using Operations = std::vector<Operation>;
    const Operation enable = {Data::UserInterface, Message::EnableDs};
    const Operation disable = {Data::UserInterface, Message::DisableDs};
    // The way down from the enabled state, which every path must end with, in this order.
    const Operations closing = {disable, {Data::Identity, Message::CloseDs}, {Data::Parent, Message::CloseDsm}};
    const Operation transfer = {Data::ImageMemXfer, Message::Get};
    const Operation end = {Data::PendingXfers, Message::EndXfer};
    const Operation reset = {Data::PendingXfers, Message::Reset};
    const Operation event = {Data::Event, Message::ProcessEvent};
    const struct {
        const char* path;
        int pages = 0, stopAfter = 0;
        std::optional<Operation> refused = {};
        bool quit = false;
        int result;
        Operations before;
    } paths[] = {
        {.path = "a picture", .pages = 1, .result = StatusOk, .before = {transfer, end}},
        {.path = "a failed transfer",
         .pages = 1,
         .refused = transfer,
         .result = ErrTwainBadValue,
         .before = {transfer, end}},
        {.path = "a callback that stops", .pages = 2, .stopAfter = 1, .result = 7, .before = {end, reset}},
        {.path = "a close request", .result = ErrTwainCancelled, .before = {event}},
        {.path = "the end of the message loop", .quit = true, .result = ErrTwainCancelled, .before = {event}},
    };
    for (const bool dialogAlways : {false, true}) {
        for (const auto& p : paths) {
            Scanner scanner;
            scanner.dialogAlways = dialogAlways;
            // A path without pages keeps batches empty, and the event then brings the user's close
            // request.
            if (p.pages > 0) scanner.batches = {std::deque<Scanner::Page>(p.pages, {Picture()})};
            if (p.refused) scanner.Refuse(p.refused->first, p.refused->second, 10);
            if (p.quit) {
                // Events are answered as not meant for the source, so its dialog never closes and
                // only the quit message can end the loop.
                scanner.intercept = [](Data data, Message, void*) {
                    return data == Data::Event ? std::optional(Result::NotDsEvent) : std::nullopt;
                };
                PostQuitMessage(0);
            }
            Bitmap bitmap;
            Pages pages{p.stopAfter};
            EXPECT_EQ(MV_TwainAcquireExt(nullptr, &bitmap, 0, p.stopAfter ? Pages::Take : nullptr, &pages), p.result)
                << p.path;
            MSG quit = {};
            // The quit must be in the queue again after the acquisition, for the program's own
            // loop to see. Taking it out here also keeps it from ending the next path.
            EXPECT_EQ(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, p.quit);

            Operations tail = p.before;
            tail.insert(tail.end(), closing.begin(), closing.end());
            const Operations& sent = scanner.operations;
            // Stops the test before the iterator below could step back past the beginning.
            ASSERT_GE(sent.size(), tail.size());
            EXPECT_EQ(Operations(sent.end() - std::ssize(tail), sent.end()), tail) << p.path << ", " << dialogAlways;
            // Also holds where enabling answered TWRC_CHECKSTATUS: that counts as enabled, so it
            // is neither tried again nor left without its DisableDs.
            EXPECT_EQ(std::ranges::count(sent, enable), 1);
            EXPECT_EQ(std::ranges::count(sent, disable), 1);
        }
    }
}

// Each image is the callback's to keep: the next one is built without freeing it, natively or in strips.
TEST(Twain, TheCallbackMayKeepEachImage) {
    // Takes over the record as it is, without copying pixels. The new Bitmap in the vector then
    // holds the storage, and the library must not touch it again.
    const auto keep = [](BitmapRecord* bitmap, void* kept) {
        static_cast<std::vector<Bitmap>*>(kept)->emplace_back();
        static_cast<BitmapRecord&>(static_cast<std::vector<Bitmap>*>(kept)->back()) = *bitmap;
        return int{StatusOk};
    };
    for (const unsigned flags : {0u, unsigned{TwainFlagNative}}) {
        Scanner scanner;
        // The pages differ in size and format, so whatever one left behind in the shared record
        // would spoil the next.
        scanner.batches = {{{Picture(1)}, {{1, 1, {9}}, TwainPixelPalette}, {Picture(3)}}};
        std::vector<Bitmap> kept;
        // With room for all three, no kept Bitmap has to move while the vector grows.
        kept.reserve(3);
        Bitmap bitmap;
        ASSERT_EQ(MV_TwainAcquireExt(nullptr, &bitmap, flags, keep, &kept), StatusOk);
        ASSERT_EQ(kept.size(), 3u);
        EXPECT_EQ(ImageOf(kept[0]), Picture(1));
        // In strips, index 9 goes through palette entry 9 to (9, 1, 2). Natively the pixel is
        // expected as 9, which as a COLORREF is red 9 with no green or blue.
        EXPECT_EQ(ImageOf(kept[1]).pixels, (std::vector{flags ? 9u : RGB(9, 1, 2)}));
        EXPECT_EQ(ImageOf(kept[2]), Picture(3));
        // Two records now describe the same storage. Clearing this one leaves a single owner to
        // free it.
        static_cast<BitmapRecord&>(bitmap) = {};  // it is the last one kept
    }
}

TEST(Twain, CancellingLeavesTheRecordAndAQuitIsPassedOn) {
    Scanner scanner;
    // The record starts out with a picture, and the three cancelled acquisitions that follow must
    // all leave it as it is. That is compared once, after the last of them.
    Bitmap bitmap = FromImage(Picture(2));
    EXPECT_EQ(MV_TwainAcquire(nullptr, &bitmap), ErrTwainCancelled);

    scanner.batches = {{{Picture()}}};
    scanner.intercept = [](Data data, Message, void*) {
        return data == Data::ImageNativeXfer ? std::optional(Result::Cancel) : std::nullopt;
    };
    EXPECT_EQ(Acquire(bitmap, TwainFlagNative), ErrTwainCancelled);

    scanner.intercept = [](Data data, Message, void*) {
        return data == Data::Event ? std::optional(Result::NotDsEvent) : std::nullopt;
    };
    // The 42 must come back with the quit message, so the library has to pass on the exit code and
    // not just the fact of quitting.
    PostQuitMessage(42);
    EXPECT_EQ(MV_TwainAcquire(nullptr, &bitmap), ErrTwainCancelled);
    MSG message = {};
    EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 42u);
    EXPECT_EQ(ImageOf(bitmap), Picture(2));

    // Calling off a transfer in strips part way fails it, with the manager's condition, and leaves no picture.
    scanner.batches = {{{Picture()}}};
    // The counter lives in the lambda, so the first strip goes through and the second is called
    // off. By then storage for the picture may exist, which is why the flag is checked below.
    scanner.intercept = [strips = 0](Data data, Message, void*) mutable {
        return data == Data::ImageMemXfer && ++strips == 2 ? std::optional(Result::Cancel) : std::nullopt;
    };
    Bitmap partly;
    EXPECT_EQ(Acquire(partly), ErrTwainFailure);
    EXPECT_FALSE(partly.Flags & BmpFlagAllocated);
}

TEST(Twain, EachConditionHasItsCodeAndEveryFailureClosesDown) {
    const struct {
        Data data;
        Message message;
        // Each row refuses one operation with a condition and expects the code that belongs to it.
        // The rows fail at different depths, from opening the manager to fetching the palette, so
        // Scanner's own check covers closing down from each of them.
        int condition, status;
    } cases[] = {{Data::Parent, Message::OpenDsm, 2, -81},    {Data::Identity, Message::OpenDs, 3, -82},
                 {Data::Identity, Message::OpenDs, 4, -83},   {Data::UserInterface, Message::EnableDs, 5, -84},
                 {Data::ImageInfo, Message::Get, 6, -85},     {Data::SetupMemXfer, Message::Get, 9, -86},
                 {Data::ImageMemXfer, Message::Get, 10, -87}, {Data::Palette8, Message::Get, 11, -88},
                 {Data::ImageInfo, Message::Get, 12, -89},    {Data::ImageInfo, Message::Get, 1, -80}};
    for (const auto& c : cases) {
        Scanner scanner;
        // The first page has a palette, or Palette8 would never be asked for. The second is still
        // waiting when the first one fails.
        scanner.batches = {{{Picture(), TwainPixelPalette}, {Picture()}}};
        scanner.Refuse(c.data, c.message, c.condition);
        Bitmap bitmap;
        EXPECT_EQ(Acquire(bitmap), c.status);
        EXPECT_FALSE(bitmap.Flags & BmpFlagAllocated);
    }
    const Scanner none(TwainManager::Missing);
    Bitmap bitmap;
    EXPECT_EQ(Acquire(bitmap), ErrTwainNotAvailable);
}

TEST(Twain, ASourceThatRefusesStripsIsUsedNatively) {
    Scanner scanner;
    scanner.batches = {{{Picture()}}};
    // The source cannot be switched to strips. Refusing ImageMemXfer as well proves that none is
    // tried: a strip would end the acquisition with the code for condition 11, and not with
    // StatusOk.
    scanner.Refuse(Data::Capability, Message::Set, 6);
    scanner.Refuse(Data::ImageMemXfer, Message::Get, 11);
    Bitmap bitmap;
    ASSERT_EQ(Acquire(bitmap), StatusOk);
    EXPECT_EQ(ImageOf(bitmap), Picture());
}

// Overwrites one field of an otherwise good answer at a time. Sizes, offsets and row lengths that
// do not fit the 11 by 7 picture must give ErrBadImageSize, and bit depths that do not fit it
// ErrBitsPerPixel, without storage left in the record.
TEST(Twain, ASourceIsNotTrusted) {
    const struct {
        Data data;
        size_t field;
        uint32_t value;
        int planes = 0;
        int status = ErrBadImageSize;
    } lies[] = {{Data::ImageInfo, offsetof(ImageInfo, length), kDontCare},
                {Data::ImageInfo, offsetof(ImageInfo, width), INT_MAX},
                {Data::ImageMemXfer, offsetof(ImageMemXfer, rows), 4},
                {Data::ImageMemXfer, offsetof(ImageMemXfer, columns), 12},
                {Data::ImageMemXfer, offsetof(ImageMemXfer, xOffset), kDontCare},
                {Data::ImageMemXfer, offsetof(ImageMemXfer, yOffset), 5},
                {Data::ImageMemXfer, offsetof(ImageMemXfer, bytesPerRow), 0x80000000},
                {Data::ImageMemXfer, offsetof(ImageMemXfer, yOffset), 1, 3},
                {Data::ImageMemXfer, offsetof(ImageMemXfer, xOffset), 0, 4},
                {Data::ImageInfo, offsetof(ImageInfo, bitsPerPixel), 16, 0, ErrBitsPerPixel},
                {Data::ImageInfo, offsetof(ImageInfo, bitsPerPixel), 32, 0, ErrBitsPerPixel}};
    for (const auto& lie : lies) {
        Scanner scanner;
        scanner.batches = {{{.image = Picture(), .planes = lie.planes}}};
        scanner.tamper = [&](Data data, void* answer) {
            // Four bytes are written whatever the field's width. Where it has 16 bits, the low
            // half lands in it and the zero upper half in the two bytes that follow.
            if (data == lie.data) std::memcpy(static_cast<char*>(answer) + lie.field, &lie.value, sizeof lie.value);
        };
        Bitmap bitmap;
        EXPECT_EQ(Acquire(bitmap), lie.status) << "field " << lie.field;
        EXPECT_FALSE(bitmap.Flags & BmpFlagAllocated);
    }

    // A palette of more colours than its record holds is cut to those that the picture has.
    Scanner scanner;
    scanner.batches = {{{{1, 1, {9}}, TwainPixelPalette, 0, PaletteType::Rgb}}};
    scanner.tamper = [](Data data, void* answer) {
        if (data == Data::Palette8) static_cast<Palette8*>(answer)->count = UINT16_MAX;
    };
    Bitmap bitmap;
    ASSERT_EQ(Acquire(bitmap), StatusOk);
    EXPECT_EQ(ImageOf(bitmap).pixels[0], RGB(9, 1, 2));
}

// The DIB of a native transfer is read as every other packed DIB is.
TEST(Twain, ANativeImageWithAHeaderTooShortForItsSizeIsRefused) {
    for (const TwainManager manager : {TwainManager::Scripted, TwainManager::Wines}) {
        // A DIB begins with the size of its header, lowest byte first. For the usual 40 the upper
        // three bytes are 0, so changing the first byte alone makes the size 4 or 13.
        for (const uint8_t size : {4, 13}) {
            Scanner scanner(manager);
            scanner.batches = {{{Picture()}}};
            scanner.tamper = [size](Data data, void* answer) {
                if (data != Data::ImageNativeXfer) return;
                // The answer to a native transfer is a pointer to the handle of the DIB, not to
                // the DIB itself.
                HGLOBAL dib = *static_cast<HGLOBAL*>(answer);
                *static_cast<uint8_t*>(GlobalLock(dib)) = size;
                GlobalUnlock(dib);
            };
            Bitmap bitmap;
            EXPECT_EQ(Acquire(bitmap, TwainFlagNative), ErrBadParameter) << int{size};
            EXPECT_FALSE(bitmap.Flags & BmpFlagAllocated);
        }
    }
}

TEST(Twain, PropertiesAreTriedKeptAndAppliedInOrder) {
    Scanner scanner;
    // The name differs from the source's in case only and must still find it. The pixel type 4 and
    // the left edge -7 are not usable, and both come back as -1.
    TwainProperties properties = {"Maker", "Family", "Product", "sheet FEEDER", 5, 4, 8, 300, -7, 720, 2880, 360};
    ASSERT_EQ(MV_TwainSetProps(nullptr, &properties), StatusOk);
    const TwainProperties used = {"Maker", "Family", "Product", "sheet FEEDER", 5, -1, 8, 300, -1, 720, 2880, 360};
    // This compares the bytes behind the names' terminators too, which the initializers have set
    // to zero.
    EXPECT_EQ(std::memcmp(&properties, &used, sizeof used), 0);

    scanner.settings.clear();
    scanner.layout = {};
    Bitmap bitmap;
    EXPECT_EQ(Acquire(bitmap), ErrTwainCancelled);
    EXPECT_EQ(scanner.opened, "Sheet Feeder");
    const Identity& application = scanner.application;
    EXPECT_EQ(std::string(application.manufacturer) + "/" + application.productFamily + "/" + application.productName,
              "Maker/Family/Product");
    EXPECT_EQ(std::tuple(application.language, application.country, application.protocolMajor,
                         application.protocolMinor, application.supportedGroups),
              std::tuple(13, 1, 1, 5, 3));
    // XferCount is 1 although 5 was asked for, as there is no callback to take more. The
    // resolution is sent for both axes, and the pixel type, now -1, is not sent.
    EXPECT_EQ(scanner.settings, (Settings{{Cap::Indicators, 0},
                                          {Cap::XferMech, 2},
                                          {Cap::XferCount, 1},
                                          {Cap::XResolution, 300},
                                          {Cap::YResolution, 300},
                                          {Cap::BitDepth, 8}}));
    // The frame is 2880 / 1440 = 2 inches wide. It ends at 720 + 360 = 1080, which is 1080 / 1440
    // = 0.75 inch, and 0.75 * 65536 = 0xC000.
    EXPECT_TRUE(scanner.layout.right.whole == 2 && scanner.layout.bottom.fraction == 0xC000);

    scanner.Refuse(Data::Capability, Message::Set, 10);
    scanner.Refuse(Data::ImageLayout, Message::Set, 10);
    ASSERT_EQ(MV_TwainSetProps(nullptr, &properties), StatusOk);
    // Refused settings do not fail the call. All eight numbers, from TransferCount to the end of
    // the record, come back as -1.
    EXPECT_EQ(std::memcmp(&properties.TransferCount, std::vector(8, -1).data(), 8 * sizeof(int)), 0);

    // This fills the field to its last byte, so the name has no terminator, and it matches no
    // source.
    std::memset(properties.SourceName, 'x', sizeof properties.SourceName);
    EXPECT_EQ(MV_TwainSetProps(nullptr, &properties), ErrTwainNoSource);

    // Forgetting them needs no manager.
    int calls = 0;
    scanner.intercept = [&calls](Data, Message, void*) {
        ++calls;
        return std::optional<Result>();
    };
    EXPECT_EQ(MV_TwainSetProps(nullptr, nullptr), StatusOk);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Acquire(bitmap), ErrTwainCancelled);
    // Both names are empty again: the acquisition asks for no particular source, and the
    // application has lost its product name.
    EXPECT_EQ(scanner.opened + "/" + scanner.application.productName, "/");
}

TEST(Twain, TheFlagsAndTheCallbackDecideWhatIsNegotiated) {
    const struct {
        unsigned flags;
        bool callback;
        int transferCount;
        Settings sent;
    } cases[] = {
        {TwainFlagShowUI | TwainFlagShowProgress, false, 4, {{Cap::XferMech, 2}, {Cap::XferCount, 1}}},
        {TwainFlagNative, true, 4, {{Cap::Indicators, 0}, {Cap::XferCount, 4}}},
        {TwainFlagNative | TwainFlagShowProgress, true, -1, {}},
    };
    for (const auto& c : cases) {
        Scanner scanner;
        TwainProperties properties = Properties();
        properties.TransferCount = c.transferCount;
        ASSERT_EQ(MV_TwainSetProps(nullptr, &properties), StatusOk);
        scanner.settings.clear();
        Bitmap bitmap;
        Pages pages;
        EXPECT_EQ(MV_TwainAcquireExt(nullptr, &bitmap, c.flags, c.callback ? Pages::Take : nullptr, &pages),
                  ErrTwainCancelled);
        EXPECT_EQ(scanner.settings, c.sent) << &c - cases;
    }
}

// What the source says it will use is read back as its item type gives it, and the frame in 1/1440 inch.
TEST(Twain, ReadBackConvertsEachItemType) {
    const struct {
        Cap cap;
        uint16_t type;
        uint32_t item;
        int TwainProperties::* field;
        int read;
    } cases[] = {
        {Cap::BitDepth, 0, 0x1F8, &TwainProperties::BitDepth, -8},
        {Cap::BitDepth, 3, 0x1F8, &TwainProperties::BitDepth, 0xF8},
        {Cap::BitDepth, 1, 0x18001, &TwainProperties::BitDepth, -0x7FFF},
        {Cap::BitDepth, 4, 0x18001, &TwainProperties::BitDepth, 0x8001},
        {Cap::BitDepth, 2, 0x10002, &TwainProperties::BitDepth, 0x10002},
        {Cap::BitDepth, 5, 0x10002, &TwainProperties::BitDepth, 0x10002},
        {Cap::BitDepth, 6, 0x10001, &TwainProperties::BitDepth, 0x10001},
        {Cap::BitDepth, 8, 0x10001, &TwainProperties::BitDepth, 8},
        {Cap::XResolution, 7, 0x80000258, &TwainProperties::Resolution, 600},
        {Cap::XferCount, 1, 0xFFFF, &TwainProperties::TransferCount, -1},
        {Cap::PixelType, 4, 1, &TwainProperties::PixelType, 1},
        {Cap::PixelType, 4, 5, &TwainProperties::PixelType, 2},
    };
    for (const auto& c : cases) {
        Scanner scanner;
        scanner.intercept = [&c](Data data, Message message, void* argument) -> std::optional<Result> {
            // Other operations pass other types here. The reference is read only in the last part
            // of the condition, once the data is known to be a capability.
            auto& capability = *static_cast<Capability*>(argument);
            if (data != Data::Capability || message != Message::GetCurrent || capability.cap != c.cap) {
                return std::nullopt;
            }
            const OneValue value = {ItemType{c.type}, c.item};
            // A fixed block's handle is also its address, so the copy can go straight into it.
            void* block = std::memcpy(GlobalAlloc(GMEM_FIXED, sizeof value), &value, sizeof value);
            capability = {c.cap, Container::OneValue, block};
            return Result::Success;
        };
        // These are the values asked for. A reading that cannot be used leaves them: item type 8
        // is not a plain number, so BitDepth stays 8.
        TwainProperties properties = {"", "", "", "", 1, TwainPixelRgb, 8, 300, -1, -1, -1, -1};
        ASSERT_EQ(MV_TwainSetProps(nullptr, &properties), StatusOk);
        // The low bytes decide. 0x1F8 as type 0 is 0xF8 with a sign, or -8, and as type 3 it is
        // 248. 0x18001 keeps 0x8001 in 16 bits, which is -0x7FFF with a sign. For 0x80000258 the
        // whole part is 0x258 = 600, and the fraction above it is not counted.
        EXPECT_EQ(properties.*c.field, c.read) << &c - cases;
    }

    // A source that accepts a value or a frame, but not quite, says so with TWRC_CHECKSTATUS.
    Scanner scanner;
    // In inches this is left 1.5, top 0.25, right 3 and bottom 1. The record holds sizes and not
    // edges: 1.5 * 1440 = 2160, 0.25 * 1440 = 360, (3 - 1.5) * 1440 = 2160 and (1 - 0.25) * 1440 =
    // 1080.
    const ImageLayout rounded = {{1, 0x8000}, {0, 0x4000}, {3, 0}, {1, 0}};
    scanner.intercept = [&](Data data, Message message, void* argument) -> std::optional<Result> {
        if (data == Data::ImageLayout) {
            scanner.layout = rounded;
            *static_cast<ImageLayout*>(argument) = rounded;
            return message == Message::Set ? Result::CheckStatus : Result::Success;
        }
        if (data != Data::Capability || message != Message::Set) return std::nullopt;
        if (static_cast<Capability*>(argument)->cap != Cap::BitDepth) return std::nullopt;
        // The source settles on 6 where 7 was asked for. Only Set is answered here, so the 6 has
        // to come from reading the value back.
        scanner.settings.emplace_back(Cap::BitDepth, 6);
        return Result::CheckStatus;
    };
    TwainProperties properties = {"", "", "", "", -1, -1, 7, -1, 0, 0, 1440, 1440};
    ASSERT_EQ(MV_TwainSetProps(nullptr, &properties), StatusOk);
    EXPECT_EQ(properties.BitDepth, 6);
    EXPECT_EQ(std::tuple(properties.FrameLeft, properties.FrameTop, properties.FrameWidth, properties.FrameHeight),
              std::tuple(2160, 360, 2160, 1080));

    // What was asked for is kept, and asked for again when scanning.
    scanner.layout = {};
    scanner.intercept = nullptr;
    Bitmap bitmap;
    EXPECT_EQ(Acquire(bitmap), ErrTwainCancelled);
    // The edges are those first asked for, 0 to 1440, or 0 to 1 inch, and not the rounded ones
    // that were reported, whose left edge is at 1.5.
    EXPECT_TRUE(scanner.layout.left.whole == 0 && scanner.layout.right.whole == 1 && scanner.layout.bottom.whole == 1);
}

TEST(Twain, AListThatBreaksOffHasNoSourceToAcquireFrom) {
    Scanner scanner;
    TwainProperties properties = Properties();
    std::strcpy(properties.SourceName, "Sheet Feeder");
    ASSERT_EQ(MV_TwainSetProps(nullptr, &properties), StatusOk);
    // The named source is the second in the list, so the search needs GetNext. When that fails,
    // acquiring reports that there is no such source, while setting the properties reports the
    // condition itself.
    scanner.Refuse(Data::Identity, Message::GetNext, 2);
    Bitmap bitmap;
    EXPECT_EQ(Acquire(bitmap), ErrTwainNoSource);
    EXPECT_EQ(MV_TwainSetProps(nullptr, &properties), ErrTwainLowMemory);
}

TEST(Twain, ReadBackTakesTheCurrentItemOfAListIfItIsThere) {
    // Index 2 is the third item, 400. Index 3 lies past the end, and the 300 asked for stays.
    // 0x40000000 items of 4 bytes are 0x100000000 bytes, which wraps to 0 in 32 bits and would
    // pick the first item, 100.
    for (const auto& [index, resolution] : {std::pair{2u, 400}, {3u, 300}, {0x40000000u, 300}}) {
        Scanner scanner;
        scanner.intercept = [index](Data, Message message, void* argument) -> std::optional<Result> {
            if (message != Message::GetCurrent) return std::nullopt;
            const struct {
                Enumeration list;
                Fix32 items[3];
            } answer = {{ItemType::Fix32, kDontCare, index}, {{100}, {200}, {400, 9}}};
            // The list gives kDontCare as its length instead of 3, so that field cannot show that
            // index 3 is out of range.
            void* block = std::memcpy(GlobalAlloc(GMEM_FIXED, sizeof answer), &answer, sizeof answer);
            *static_cast<Capability*>(argument) = {Cap::XResolution, Container::Enumeration, block};
            return Result::Success;
        };
        TwainProperties properties = Properties();
        properties.Resolution = 300;
        ASSERT_EQ(MV_TwainSetProps(nullptr, &properties), StatusOk);
        EXPECT_EQ(properties.Resolution, resolution);
    }
}

TEST(Twain, SourcesAreListedAndChosen) {
    Scanner scanner;
    std::string names;
    const TwainSourceCallback append = [](char* name, int length, void* list) {
        // The length includes the terminator, so the names are collected with their zeros. The
        // enumeration goes on while fewer than 30 bytes are held: 8 after "Flatbed" and 21 after
        // "Sheet Feeder".
        return int(static_cast<std::string*>(list)->append(name, length).size() < 30);
    };
    EXPECT_EQ(MV_TwainEnumSources(nullptr, append, &names), StatusOk);
    EXPECT_EQ(names, std::string("Flatbed\0Sheet Feeder\0", 21));
    EXPECT_EQ(MV_TwainSelect(nullptr), StatusOk);

    scanner.intercept = [](Data, Message message, void* identity) -> std::optional<Result> {
        if (message == Message::UserSelect) return Result::Cancel;
        if (message != Message::GetFirst) return std::nullopt;
        // No string in the identity is terminated now. The name must be cut to 33 characters and a
        // zero, which makes 34 bytes. The callback then returns 0, which ends the enumeration and
        // becomes its result.
        std::memset(identity, 'x', sizeof(Identity));
        return Result::Success;
    };
    names.clear();
    EXPECT_EQ(MV_TwainEnumSources(nullptr, append, &names), 0);
    EXPECT_EQ(names, std::string(33, 'x') + '\0');
    EXPECT_EQ(MV_TwainSelect(nullptr), ErrTwainCancelled);
}

}  // namespace
}  // namespace mivo::test
