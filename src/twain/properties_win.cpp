// Choosing a source, and the properties to ask of it.
#include "core/memory.h"
#include "twain/session.h"

namespace mivo::twain {
namespace {

constexpr int kNotSet = -1;
constexpr TwainProperties kNoProperties = {"",      "",      "",      "",      kNotSet, kNotSet,
                                           kNotSet, kNotSet, kNotSet, kNotSet, kNotSet, kNotSet};

// Shared state: SetProperties and a null MV_TwainSetProps replace it, and acquisitions read it
// through StoredProperties. A number of -1 asks nothing of the source.
constinit TwainProperties stored = kNoProperties;

bool IsPixelType(int value) {
    return value >= TwainPixelBlackWhite && value <= TwainPixelPalette;
}

// Overwrites what the source refuses with kNotSet, so that the caller's record keeps what was
// accepted. A value that the source rounds counts as accepted and still stands as requested.
void ApplyProperties(Source& source, TwainProperties& wanted) {
    const bool framed = source.SetImageLayout(wanted);
    for (int* edge : {&wanted.FrameLeft, &wanted.FrameTop, &wanted.FrameWidth, &wanted.FrameHeight}) {
        if (!framed || *edge < 0) *edge = kNotSet;
    }
    const auto apply = [&](int& value, Cap cap, ItemType type) {
        if (value >= 0 && !source.SetOneValue(cap, type, value)) value = kNotSet;
    };
    apply(wanted.TransferCount, Cap::XferCount, ItemType::Int16);
    // One value serves both axes. If X is refused, it turns to -1 and Y is not asked; if Y is
    // refused, the resolution is dropped although X was taken.
    apply(wanted.Resolution, Cap::XResolution, ItemType::Fix32);
    apply(wanted.Resolution, Cap::YResolution, ItemType::Fix32);
    if (wanted.PixelType > TwainPixelPalette) wanted.PixelType = kNotSet;
    // The pixel type goes first, because in TWAIN the bit depth belongs to the current pixel type.
    apply(wanted.PixelType, Cap::PixelType, ItemType::Int16);
    apply(wanted.BitDepth, Cap::BitDepth, ItemType::Int16);
}

void ReadBackFrame(Source& source, TwainProperties& properties) {
    ImageLayout layout;
    // An edge that the source leaves unfilled then reads as whole -1 and fraction 65535, which
    // twips turns into -1440 + 1439 = -1, the value of kNotSet.
    std::memset(&layout, 0xFF, sizeof layout);
    if (properties.FrameWidth < 0 || !source.Try(Data::ImageLayout, Message::Get, &layout)) return;
    const auto twips = [](Fix32 inches) {
        // For 8.5 inches, whole is 8 and fraction is 32768: 11520 + 720 = 12240 twips.
        return inches.whole * kTwipsPerInch + (inches.fraction * kTwipsPerInch >> 16);
    };
    if (properties.FrameLeft >= 0) properties.FrameLeft = twips(layout.left);
    if (properties.FrameTop >= 0) properties.FrameTop = twips(layout.top);
    properties.FrameWidth = twips(layout.right) - twips(layout.left);
    properties.FrameHeight = twips(layout.bottom) - twips(layout.top);
}

void ReadBackProperties(Source& source, TwainProperties& properties) {
    const auto current = [&](int value, Cap cap) {
        return value >= 0 ? source.CurrentValue(cap).value_or(value) : value;
    };
    properties.TransferCount = current(properties.TransferCount, Cap::XferCount);
    properties.Resolution = current(properties.Resolution, Cap::XResolution);
    if (const int type = current(properties.PixelType, Cap::PixelType); IsPixelType(type)) properties.PixelType = type;
    properties.BitDepth = current(properties.BitDepth, Cap::BitDepth);
    ReadBackFrame(source, properties);
}

void SetProperties(HWND window, TwainProperties& properties) {
    Manager manager(window, properties);
    Source source(manager, properties, BrokenList::Fails);
    ApplyProperties(source, properties);
    // Stored before the read-back, so later acquisitions ask for the requested values while the
    // caller gets those in force. If the manager or the source cannot be opened, the old
    // properties remain.
    stored = properties;
    ReadBackProperties(source, properties);
}

void SelectSource(HWND window) {
    Manager manager(window, stored);
    Identity identity = {};
    // Fetching the default first gives the selection dialog its initial choice.
    manager.Expect(manager.Send(Data::Identity, Message::GetDefault, &identity));
    const Result result = manager.Send(Data::Identity, Message::UserSelect, &identity);
    Require(result != Result::Cancel, ErrTwainCancelled);
    manager.Expect(result);
}

}  // namespace

const TwainProperties& StoredProperties() {
    return stored;
}

}  // namespace mivo::twain

using namespace mivo;
using namespace mivo::twain;

int MV_API MV_TwainSelect(HWND window) {
    return Guard([&] { SelectSource(window); });
}

int MV_API MV_TwainEnumSources(HWND window, TwainSourceCallback callback, void* userData) {
    return Guard([&] {
        Require(callback != nullptr, ErrBadParameter);
        Manager(window, stored).WalkSources([&](Identity& source) {
            // The length counts the terminator: a name of 5 characters gives 6. A failure status
            // from the callback makes Check throw, which ends the walk.
            Check(callback(source.productName, lstrlenA(source.productName) + 1, userData));
            return true;
        });
    });
}

int MV_API MV_TwainSetProps(HWND window, TwainProperties* properties) {
    if (properties) return Guard([&] { SetProperties(window, *properties); });
    // Null resets the properties without loading the manager.
    stored = kNoProperties;
    return StatusOk;
}
