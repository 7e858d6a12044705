// An acquisition: negotiate, enable the source, and run a message loop until it has images or wants to close.
#include "core/status.h"
#include "twain/transfer.h"

namespace mivo::twain {
namespace {

// Lives for one call. Run does the work, and the members carry the flags, the image count and a
// pending quit code between its steps. Failures travel through Run as exceptions, so the
// destructor also runs when an acquisition is abandoned.
class Acquisition : Pinned {
public:
    Acquisition(BitmapRecord& bitmap, unsigned flags, TwainImageCallback callback, void* userData)
        : bitmap_(bitmap), flags_(flags), callback_(callback), userData_(userData) {}

    // Only now, when no dialog of the source's can swallow it.
    ~Acquisition() {
        // AwaitSignal has taken a WM_QUIT out of the queue. Posting it again lets the caller's own
        // message loop end with the same exit code.
        if (quitCode_) PostQuitMessage(*quitCode_);
    }

    void Run(HWND window) {
        const TwainProperties properties = StoredProperties();
        Manager manager(window, properties);
        Source source(manager, properties, BrokenList::Ends);
        Negotiate(source, properties);
        // TWAIN takes capabilities while the source is open but not enabled, so negotiation must
        // come first. Leaving Run destroys these owners in reverse: the source is disabled, then
        // closed, then the manager is closed.
        const EnabledSource enabled(source, flags_ & TwainFlagShowUI);
        while (AwaitSignal(source) == Message::XferReady) {
            TransferImages(source);
            // A round without an image, such as a cancelled native transfer, waits again if the
            // dialog is shown. After an image, waiting goes on only with a callback,
            // TwainFlagMultiImage and the dialog together.
            const bool wantsMore = images_ == 0 || (callback_ && (flags_ & TwainFlagMultiImage));
            if (!wantsMore || !(flags_ & TwainFlagShowUI)) break;
        }
        Require(images_ > 0, ErrTwainCancelled);
    }

private:
    // What the source refuses is left as the source has it.
    void Negotiate(Source& source, const TwainProperties& wanted) {
        const auto ask = [&](Cap cap, ItemType type, int value) {
            if (value >= 0) source.SetOneValue(cap, type, value);
        };
        if (!(flags_ & TwainFlagShowProgress)) ask(Cap::Indicators, ItemType::Bool, FALSE);
        if (!(flags_ & TwainFlagNative) && !source.SetOneValue(Cap::XferMech, ItemType::UInt16, kXferMemory)) {
            // A source that refuses memory transfers is asked for native ones. TransferImage reads
            // the changed flag, so this must be settled before the first image.
            flags_ |= TwainFlagNative;
            ask(Cap::XferMech, ItemType::UInt16, kXferNative);
        }
        source.SetImageLayout(wanted);
        ask(Cap::XferCount, ItemType::Int16, callback_ ? wanted.TransferCount : 1);
        ask(Cap::XResolution, ItemType::Fix32, wanted.Resolution);
        ask(Cap::YResolution, ItemType::Fix32, wanted.Resolution);
        ask(Cap::PixelType, ItemType::Int16, wanted.PixelType);
        ask(Cap::BitDepth, ItemType::Int16, wanted.BitDepth);
    }

    // The source sees every message first, and answers one of them with its signal.
    Message AwaitSignal(Source& source) {
        MSG message = {};
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            Event event = {&message, Message::None};
            // A message that the source claims with DsEvent must not be dispatched again here. The
            // signal is checked in either case.
            if (source.Send(Data::Event, Message::ProcessEvent, &event) != Result::DsEvent) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            if (event.message == Message::XferReady || event.message == Message::CloseDsReq) return event.message;
        }
        // GetMessageA gives 0 for WM_QUIT and -1 for an error, and both end the loop. This test
        // tells them apart, so an error posts no quit message.
        if (message.message == WM_QUIT) quitCode_ = static_cast<int>(message.wParam);
        return Message::None;
    }

    void TransferImage(Source& source) {
        ImageInfo info = {};
        source.Demand(Data::ImageInfo, Message::Get, &info);
        if (!(flags_ & TwainFlagNative)) {
            TransferStrips(source, info, bitmap_);
        } else if (!TransferNative(source, bitmap_)) {
            return;
        }
        ++images_;
        if (callback_) Check(callback_(&bitmap_, userData_));
    }

    // Every transfer is ended, failed or not, and those that remain are called off.
    void TransferImages(Source& source) {
        PendingXfers pending;
        int result = StatusOk;
        do {
            // Guard turns an exception into a status code, so EndXfer is sent even if the transfer
            // or the callback has failed.
            result = Guard([&] { TransferImage(source); });
            pending = {};
            // The count filled in here decides whether to go on. Without a callback the loop stops
            // at the first stored image, because the next would overwrite bitmap_.
            source.Demand(Data::PendingXfers, Message::EndXfer, &pending);
        } while (result == StatusOk && pending.count != 0 && (callback_ || images_ == 0));

        if (pending.count != 0) {
            const int reset = Guard([&] { source.Demand(Data::PendingXfers, Message::Reset, &pending); });
            if (result != StatusOk) Check(reset);
        }
        Check(result);
    }

    BitmapRecord& bitmap_;
    unsigned flags_;
    TwainImageCallback callback_;
    void* userData_;
    int images_ = 0;
    std::optional<int> quitCode_;
};

}  // namespace
}  // namespace mivo::twain

using namespace mivo;

int MV_API MV_TwainAcquireExt(HWND window, BitmapRecord* bitmap, unsigned flags, TwainImageCallback callback,
                              void* userData) {
    return Guard([&] { twain::Acquisition(Required(bitmap), flags, callback, userData).Run(window); });
}

int MV_API MV_TwainAcquire(HWND window, BitmapRecord* bitmap) {
    return MV_TwainAcquireExt(window, bitmap, TwainFlagShowUI | TwainFlagShowProgress, nullptr, nullptr);
}
