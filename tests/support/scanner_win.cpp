#include "support/scanner_win.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/tools.h"

namespace mivo::test {

using namespace twain;

namespace {

constexpr UINT kWakeUp = WM_APP + 77;
constexpr int kRowsPerStrip = 3;
const char* const kSourceNames[] = {"Flatbed", "Sheet Feeder"};

Scanner* installed = nullptr;

std::string InWindowsFolder(const char* name) {
    char folder[MAX_PATH];
    GetWindowsDirectoryA(folder, MAX_PATH);
    return std::string(folder) + "\\" + name;
}

void Install(TwainManager manager) {
    const std::string path = InWindowsFolder("twain_32.dll");
    const std::string wines = InWindowsFolder("twain_32.wine");
    const std::string relay = BuildPath("twain_relay.dll");
    CopyFileA(path.c_str(), wines.c_str(), TRUE);  // the first time only
    if (manager == TwainManager::Missing) return WriteFileBytes(path, {});
    EXPECT_TRUE(CopyFileA((manager == TwainManager::Wines ? wines : relay).c_str(), path.c_str(), FALSE));
    // This fails once Wine's manager has loaded the source, which it never lets go of.
    CopyFileA(relay.c_str(), InWindowsFolder("twain_32\\sane.ds").c_str(), FALSE);
}

HGLOBAL GlobalCopy(const void* bytes, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    return block;
}

HGLOBAL DibOf(const Image& image) {
    Bitmap bitmap = FromImage(image);
    std::vector<uint8_t> dib = StorageOf(bitmap);
    const auto* header = reinterpret_cast<const uint8_t*>(&bitmap.InfoHeader);
    dib.insert(dib.begin(), header, header + sizeof bitmap.InfoHeader);
    return GlobalCopy(dib.data(), dib.size());
}

}  // namespace

// Wine's manager goes through states 2 and 3 by itself.
Scanner::Scanner(TwainManager manager) : state_(manager == TwainManager::Wines ? 3 : 2), restingState_(state_) {
    Install(manager);
    installed = this;
}

Scanner::~Scanner() {
    EXPECT_EQ(state_, restingState_) << "the session did not step all the way down";
    EXPECT_EQ(GetModuleHandleA("twain_32.dll"), nullptr);
    MV_TwainSetProps(nullptr, nullptr);
    for (MSG message; PeekMessageA(&message, nullptr, kWakeUp, kWakeUp, PM_REMOVE);) {
    }
    Install(TwainManager::Missing);
    installed = nullptr;
}

void Scanner::Refuse(Data data, Message message, int condition) {
    refusals_[{data, message}] = condition;
}

Result Scanner::Handle(const Identity* origin, Data data, Message message, void* argument) {
    if (origin) application = *origin;
    if (data != Data::Status) operations.emplace_back(data, message);
    if (const auto answer = intercept ? intercept(data, message, argument) : std::nullopt) return *answer;
    if (const auto refusal = refusals_.find({data, message}); refusal != refusals_.end()) {
        condition_ = refusal->second;
        return Result::Failure;
    }
    switch (data) {
        case Data::Status: *static_cast<uint16_t*>(argument) = std::exchange(condition_, 0); return Result::Success;
        case Data::Parent: return message == Message::OpenDsm ? Step(2, 3) : Step(3, 2);
        case Data::Identity: return Identify(message, *static_cast<Identity*>(argument));
        case Data::Capability: return Negotiate(message, *static_cast<Capability*>(argument));
        case Data::Event: return Signal(*static_cast<Event*>(argument));
        case Data::PendingXfers: return EndTransfer(message, *static_cast<PendingXfers*>(argument));
        case Data::ImageLayout:
            if (message == Message::Set) layout = *static_cast<ImageLayout*>(argument);
            *static_cast<ImageLayout*>(argument) = layout;
            return Step(4, 4);
        case Data::UserInterface: return EnableOrDisable(message, *static_cast<UserInterface*>(argument));
        default: break;
    }
    const Result result = Transfer(data, argument);
    if (tamper) tamper(data, argument);
    return result;
}

Result Scanner::Step(int from, int to) {
    EXPECT_EQ(state_, from) << "an operation came out of sequence";
    state_ = to;
    if (to == 5) PostMessageA(nullptr, kWakeUp, 0, 0);
    return Result::Success;
}

Result Scanner::EnableOrDisable(Message message, const UserInterface& request) {
    if (message == Message::DisableDs) return Step(5, 4);
    const bool hidden = !request.show && !dialogAlways;
    dialogShown = !hidden;
    Step(4, 5);
    return request.show || hidden ? Result::Success : Result::CheckStatus;
}

Result Scanner::Identify(Message message, Identity& identity) {
    if (message == Message::CloseDs) return Step(4, 3);
    if (message == Message::OpenDs) {
        opened = identity.productName;
        return Step(3, 4);
    }
    if (message != Message::GetNext) nextSource_ = 0;
    if (nextSource_ == std::ssize(kSourceNames)) return Result::EndOfList;
    identity = {.protocolMajor = 1, .protocolMinor = 5, .supportedGroups = 3};
    std::strcpy(identity.productName, kSourceNames[nextSource_++]);
    return Result::Success;
}

Result Scanner::Negotiate(Message message, Capability& capability) {
    if (message == Message::Set) {
        settings.emplace_back(Cap{capability.cap},
                              uint32_t{static_cast<OneValue*>(GlobalLock(capability.container))->item});
        GlobalUnlock(capability.container);
        return Step(4, 4);
    }
    const OneValue value = {ItemType::UInt16, std::map(settings.rbegin(), settings.rend())[Cap{capability.cap}]};
    capability.kind = Container::OneValue;
    capability.container = GlobalCopy(&value, sizeof value);
    return Result::Success;
}

Result Scanner::Signal(Event& event) {
    if (event.event->message != kWakeUp) return Result::NotDsEvent;
    event.message = batches.empty() ? Message::CloseDsReq : Message::XferReady;
    if (!batches.empty()) Step(5, 6);
    return Result::DsEvent;
}

Result Scanner::EndTransfer(Message message, PendingXfers& pending) {
    rowsSent_ = 0;
    batches.front().pop_front();
    pending.count = message == Message::Reset ? 0 : static_cast<uint16_t>(batches.front().size());
    if (pending.count == 0) batches.pop_front();
    return Step(6, pending.count == 0 ? 5 : 6);
}

Result Scanner::Transfer(Data data, void* argument) {
    const Page& page = batches.at(0).at(0);
    if (data == Data::ImageMemXfer) return SendStrip(*static_cast<ImageMemXfer*>(argument));
    if (data == Data::ImageNativeXfer) {
        *static_cast<HGLOBAL*>(argument) = DibOf(page.image);
        return Result::XferDone;
    }
    if (data == Data::ImageInfo) {
        auto& info =
            *static_cast<ImageInfo*>(argument) = {{300, 0}, {200, 0x8000}, page.image.width, page.image.height};
        info.bitsPerPixel = page.pixelType == TwainPixelRgb ? 24 : page.pixelType == TwainPixelBlackWhite ? 1 : 8;
        info.planar = page.planes > 0;
        info.pixelType = static_cast<int16_t>(page.pixelType);
    } else if (data == Data::SetupMemXfer) {
        static_cast<SetupMemXfer*>(argument)->preferred = kRowsPerStrip * (3 * page.image.width + 1);
    } else {
        auto& palette = *static_cast<Palette8*>(argument) = {256, page.paletteType};
        for (int i = 0; i < 256; ++i) palette.colors[i] = {uint8_t(i), uint8_t(i), 1, 2};
    }
    return Step(6, 6);
}

Result Scanner::SendStrip(ImageMemXfer& strip) {
    const Page& page = batches.front().front();
    const Image& image = page.image;
    const bool bits = page.pixelType == TwainPixelBlackWhite;
    const int samples = page.pixelType == TwainPixelRgb && page.planes == 0 ? 3 : 1;
    const int plane = rowsSent_ / image.height % 3;
    const int top = rowsSent_ % image.height;
    const int rows = std::min(kRowsPerStrip, image.height - top);
    strip.bytesPerRow = (bits ? (image.width + 7) / 8 : samples * image.width) + 1;
    strip.columns = image.width;
    strip.rows = rows;
    strip.xOffset = 0;
    strip.yOffset = top;
    for (int y = 0; y < rows; ++y) {
        auto* row = static_cast<uint8_t*>(strip.memory) + y * strip.bytesPerRow;
        if (bits) {
            // Padding bits are left set, as a source may.
            std::memset(row, 0xFF, strip.bytesPerRow);
            for (int x = 0; x < image.width; ++x) {
                if (image.At(x, top + y) == RGB(0, 0, 0)) row[x / 8] &= ~(0x80 >> x % 8);
            }
            continue;
        }
        for (int i = 0; i < samples * image.width; ++i) {
            row[i] = static_cast<uint8_t>(image.At(i / samples, top + y) >> 8 * (plane + i % samples));
        }
    }
    rowsSent_ += rows;
    return rowsSent_ == image.height * std::max(page.planes, 1) ? Result::XferDone : Result::Success;
}

// What twain_relay.dll calls.
extern "C" __declspec(dllexport) Result WINAPI ScannerEntry(const Identity* origin, Group group, Data data,
                                                            Message message, void* argument) {
    EXPECT_EQ(static_cast<int>(group), static_cast<int>(data) < 0x100 ? 1 : 2);
    return installed->Handle(origin, data, message, argument);
}

}  // namespace mivo::test
