/*
 * Drives the TWAIN manager DLL through its one entry point and turns result codes into exceptions
 * or yes-or-no answers. Calls meet in Manager::Send, which picks the data group; Expect then
 * throws on failure, while Succeeded and Try report it after fetching the condition. A Manager
 * must outlive its Source, which keeps a reference and closes itself through it. Capability values
 * travel in global memory containers, and those that come back are checked against the size of
 * their block before they are read.
 */
#include "twain/session.h"

#include <algorithm>
#include <string_view>

#include "display/dib.h"

namespace mivo::twain {
namespace {

// Neither a caller nor a source can be relied on to end its strings.
void CopyString(String& target, const String& source) {
    // This is memmove because WalkSources passes one array as both arguments. 33 bytes are copied
    // and the 34th becomes the terminator.
    std::memmove(target, source, sizeof target - 1);
    target[sizeof target - 1] = '\0';
}

HMODULE LoadManager() {
    constexpr std::string_view kName = "\\TWAIN_32.DLL";
    // The zeros end the path, as copy adds no terminator: at most 259 + 13 characters go into 273
    // bytes.
    char path[MAX_PATH + kName.size()] = {};
    const UINT length = GetWindowsDirectoryA(path, MAX_PATH);
    Require(length > 0 && length < MAX_PATH, ErrTwainNotAvailable);
    kName.copy(path + length, kName.size());

    const UINT mode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    HMODULE library = LoadLibraryA(path);
    SetErrorMode(mode);
    Require(reinterpret_cast<uintptr_t>(library) >= HINSTANCE_ERROR, ErrTwainNotAvailable);
    return library;
}

Identity ApplicationIdentity(const TwainProperties& properties) {
    constexpr uint16_t kEnglish = 13;
    constexpr uint16_t kUnitedStates = 1;
    Identity identity = {.language = kEnglish, .country = kUnitedStates, .protocolMajor = 1, .protocolMinor = 5};
    identity.supportedGroups = static_cast<uint32_t>(Group::Control) | static_cast<uint32_t>(Group::Image);
    CopyString(identity.manufacturer, properties.Manufacturer);
    CopyString(identity.productFamily, properties.ProductFamily);
    CopyString(identity.productName, properties.ProductName);
    return identity;
}

// Of a Fix32, the whole part.
int ItemValue(ItemType type, uint32_t item) {
    // The low bits are read as the type demands: 0xFFFF is -1 as Int16 and 65535 as UInt16. In a
    // Fix32 the low half is the whole part, as Windows is little-endian.
    switch (type) {
        case ItemType::Int8: return static_cast<int8_t>(item);
        case ItemType::UInt8: return static_cast<uint8_t>(item);
        case ItemType::Int16:
        case ItemType::Fix32: return static_cast<int16_t>(item);
        case ItemType::UInt16: return static_cast<uint16_t>(item);
        case ItemType::Int32:
        case ItemType::UInt32:
        case ItemType::Bool: return static_cast<int>(item);
    }
    Fail(ErrTwainBadValue);
}

int CurrentItem(Container kind, ByteView container) {
    if (kind == Container::OneValue && container.size() >= sizeof(OneValue)) {
        const auto one = LoadUnaligned<OneValue>(container.data());
        return ItemValue(one.type, one.item);
    }
    Require(kind == Container::Enumeration && container.size() >= sizeof(Enumeration), ErrTwainBadValue);
    const auto list = LoadUnaligned<Enumeration>(container.data());
    // Must come before the type indexes kItemSizes, which ends at Fix32.
    Require(list.type <= ItemType::Fix32, ErrTwainBadValue);

    constexpr size_t kItemSizes[] = {1, 2, 4, 1, 2, 4, 2, 4};
    const size_t size = kItemSizes[static_cast<int>(list.type)];
    const ByteView items = container.subspan(sizeof list);
    // The index must lie below both the stated count and the number of items that fit. A block of
    // 22 bytes leaves 8 after the header, so 4 items of UInt16, whatever the count says.
    Require(list.currentIndex < std::min<size_t>(list.count, items.size() / size), ErrTwainBadValue);
    uint32_t item = 0;
    std::memcpy(&item, &items[list.currentIndex * size], size);
    return ItemValue(list.type, item);
}

// Takes twips from 0 up. 12240 gives 8 whole and a rest of 720, and (720 << 16) / 1440 = 32768, a
// half. The whole part stops at 32767.
Fix32 ToInches(int64_t twips) {
    return {static_cast<int16_t>(std::min<int64_t>(twips / kTwipsPerInch, INT16_MAX)),
            static_cast<uint16_t>((twips % kTwipsPerInch << 16) / kTwipsPerInch)};
}

}  // namespace

Manager::Manager(HWND window, const TwainProperties& properties)
    : window_(window),
      library_(LoadManager()),
      entry_(reinterpret_cast<Entry>(GetProcAddress(library_.get(), "DSM_Entry"))),
      application_(ApplicationIdentity(properties)) {
    // If either step throws, the destructor does not run, but library_ is already built and
    // unloads the DLL.
    Require(entry_ != nullptr, ErrTwainNotAvailable);
    Expect(Send(Data::Parent, Message::OpenDsm, &window_));
}

// A manager that will not close may still have windows and sources that run its code, so it stays loaded.
Manager::~Manager() {
    if (!Succeeded(Send(Data::Parent, Message::CloseDsm, &window_))) std::ignore = library_.release();
}

Result Manager::Send(Data data, Message message, void* argument, Identity* source) {
    return entry_(&application_, source, data >= Data::ImageInfo ? Group::Image : Group::Control, data, message,
                  argument);
}

int Manager::LastError() {
    Status status = {};
    if (Send(Data::Status, Message::Get, &status) != Result::Success) return ErrTwainFailure;
    switch (status.condition) {
        case Condition::LowMemory: return ErrTwainLowMemory;
        case Condition::NoDs: return ErrTwainNoSource;
        case Condition::MaxConnections: return ErrTwainMaxConnections;
        case Condition::OperationError: return ErrTwainOperation;
        case Condition::BadCap: return ErrTwainBadCap;
        case Condition::BadProtocol: return ErrTwainBadProtocol;
        case Condition::BadValue: return ErrTwainBadValue;
        case Condition::SeqError: return ErrTwainSequence;
        case Condition::BadDest: return ErrTwainBadDest;
    }
    return ErrTwainFailure;
}

bool Manager::Succeeded(Result result) {
    if (result != Result::Success) LastError();
    return result == Result::Success;
}

void Manager::Expect(Result result) {
    if (result != Result::Success) Fail(LastError());
}

bool Manager::WalkSources(FunctionRef<bool(Identity&)> visit, BrokenList broken) {
    for (Message message = Message::GetFirst;; message = Message::GetNext) {
        Identity identity = {};
        const Result result = Send(Data::Identity, message, &identity);
        const bool ended = result == Result::EndOfList || (broken == BrokenList::Ends && result != Result::Success);
        // An end at GetFirst is not taken as a normal end: it goes to Expect and throws. With
        // BrokenList::Ends, a failure at GetNext also ends the list.
        if (ended && message == Message::GetNext) return false;
        Expect(result);
        CopyString(identity.productName, identity.productName);
        if (!visit(identity)) return true;
    }
}

Source::Source(Manager& manager, const TwainProperties& properties, BrokenList broken) : manager_(manager) {
    String name;
    CopyString(name, properties.SourceName);
    const auto isAnother = [&](const Identity& identity) {
        // Kept before the comparison, so when the walk stops at a match, identity_ holds that
        // source for OpenDs. The comparison ignores case.
        identity_ = identity;
        return lstrcmpiA(identity.productName, name) != 0;
    };
    // An identity of zeros opens the default source.
    Require(name[0] == '\0' || manager.WalkSources(isAnother, broken), ErrTwainNoSource);
    manager.Expect(manager.Send(Data::Identity, Message::OpenDs, &identity_));
}

// A source that takes a value only after rounding it answers TWRC_CHECKSTATUS, and uses what it has rounded.
bool Source::TrySet(Data data, void* argument) {
    const Result result = Send(data, Message::Set, argument);
    return result == Result::CheckStatus || manager_.Succeeded(result);
}

bool Source::SetOneValue(Cap cap, ItemType type, int value) {
    const OwnedGlobal container(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(OneValue)));
    Require(container != nullptr, ErrNoMemory);
    // In a Fix32 item the low 16 bits are the whole part and the fraction stays 0, so a resolution
    // of 300 is stored as plain 300. Larger values are cut to 32767 to stay positive in 16 bits.
    const auto item = static_cast<uint32_t>(std::min<int>(value, INT16_MAX));
    // The temporary lock ends with this statement, before the source gets the handle.
    StoreUnaligned(LockedGlobal(container.get()).Bytes().data(), OneValue{type, item});

    Capability capability = {cap, Container::OneValue, container.get()};
    return TrySet(Data::Capability, &capability);
}

std::optional<int> Source::CurrentValue(Cap cap) {
    Capability capability = {cap, Container::DontCare, nullptr};
    if (!Try(Data::Capability, Message::GetCurrent, &capability)) return std::nullopt;
    // The source has allocated this block and the application must free it, even when its contents
    // are rejected and the answer is nullopt.
    const OwnedGlobal container(capability.container);
    return GuardOr<std::optional<int>>(
        std::nullopt, [&] { return CurrentItem(capability.kind, LockedGlobal(container.get()).Bytes()); });
}

bool Source::SetImageLayout(const TwainProperties& properties) {
    if (properties.FrameWidth < 0 || properties.FrameHeight < 0) return false;
    // 64 bits keep left plus width from overflowing. An unset left of -1 counts as 0, so a width
    // of 12240 puts the right edge at 8.5 inches.
    const int64_t left = std::max(properties.FrameLeft, 0);
    const int64_t top = std::max(properties.FrameTop, 0);
    ImageLayout layout = {ToInches(left), ToInches(top), ToInches(left + properties.FrameWidth),
                          ToInches(top + properties.FrameHeight)};
    layout.document = layout.page = layout.frame = kDontCare;
    return TrySet(Data::ImageLayout, &layout);
}

}  // namespace mivo::twain
