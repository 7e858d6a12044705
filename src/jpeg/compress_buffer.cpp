// The compress-buffer calls: a JpegWriter whose bytes go to a callback, kept from one call to the next.
#include "jpeg/writer.h"

namespace mivo::jpeg {
namespace {

struct CallerOutput {
    BitmapRecord* bitmap;
    CompressBufferCallback callback;
    ByteSpan buffer;
    void* userData;
};

// Fills the caller's buffer again and again. It cannot go back: bytes for an earlier place follow as a piece of their
// own. The headers, which are written twice, are therefore held until they are final.
class CallbackStream final : public Stream {
public:
    explicit CallbackStream(const CallerOutput& output) : output_(output) {}

    size_t ReadAt(int64_t /*offset*/, ByteSpan /*bytes*/) override { Fail(ErrRead); }
    int64_t Size() override { return next_; }

    // While the headers are held, writes go to memory at their own offsets, so a second write can
    // overwrite the first. Afterwards a jump in offset first delivers what is buffered, so one
    // callback never mixes two places. With a buffer of 4096 bytes, 10000 bytes from offset 0 give
    // two full calls and leave 1808 waiting. The loop ends only because the buffer is not empty,
    // which MV_StartCompressBuffer requires.
    void WriteAt(int64_t offset, ByteView bytes) override {
        if (holding_) return headers_.WriteAt(offset, bytes);
        if (offset != next_) Deliver();
        next_ = offset + std::ssize(bytes);
        while (!bytes.empty()) {
            const size_t count = std::min(bytes.size(), output_.buffer.size() - used_);
            CopyBytes(output_.buffer.subspan(used_), bytes.first(count));
            bytes = bytes.subspan(count);
            used_ += count;
            if (used_ == output_.buffer.size()) Deliver();
        }
    }

    // The flag has to fall first, or WriteAt would put the bytes back into headers_.
    void ReleaseHeaders() {
        holding_ = false;
        WriteAt(0, headers_.Written());
    }

    void Deliver() {
        if (used_ == 0) return;
        // used_ is zeroed before the callback is entered, so a callback that fails does not leave
        // the same bytes to be delivered again.
        Check(output_.callback(output_.bitmap, output_.buffer.data(), std::exchange(used_, 0), output_.userData));
    }

private:
    CallerOutput output_;
    GrowingStream headers_;
    bool holding_ = true;
    size_t used_ = 0;
    // The offset just after the last write, against which WriteAt recognises a jump.
    int64_t next_ = 0;
};

class Run : Pinned {
public:
    Run(const CallerOutput& output, const WriteRequest& request, unsigned stripBytes)
        : writer_(request), linesPerStrip_(stripBytes / writer_.LineSize()), stream_(output), out_(stream_) {
        // Lines of 1920 bytes in strips of 30720 make 16 lines, enough for either case; 12 lines
        // would be refused. A strip shorter than one line gives 0, which passes this test and is
        // caught by the next.
        Require(linesPerStrip_ % (writer_.Params().halfHeight ? 2 * kBlockSide : kBlockSide) == 0, ErrBadImageSize);
        Require(linesPerStrip_ > 0, ErrJpegBandSize);
        writer_.JpegCompressStart(out_);
        // The writer's bytes must reach the stream while it still holds the headers, for their
        // release sends only what has arrived there.
        out_.Flush();
        stream_.ReleaseHeaders();
        if (writer_.Params().variant == JpegVariantContainer) stream_.Deliver();
    }

    void Compress(const uint8_t* strip) {
        Require(!failed_ && writer_.LinesLeft() > 0, ErrJpegNotRunning);
        const ScopedValue working(working_, true);
        // A failure therefore sticks: later strips get ErrJpegNotRunning, and Complete stays
        // false.
        failed_ = true;  // unless the end of this function is reached
        for (size_t i = 0; i < linesPerStrip_ && writer_.LinesLeft() > 0; ++i) {
            writer_.WriteLine({strip + i * writer_.LineSize(), writer_.LineSize()});
        }
        out_.Flush();
        // Between strips a partly filled buffer is carried over; after the last line nothing else
        // would send it.
        if (writer_.LinesLeft() == 0) stream_.Deliver();
        failed_ = false;
    }

    bool Working() const { return working_; }
    bool Complete() const { return !failed_ && writer_.LinesLeft() == 0; }

private:
    // Members are initialised in this order: the line size comes from writer_, and out_ writes to
    // stream_.
    JpegWriter writer_;
    size_t linesPerStrip_;
    CallbackStream stream_;
    ByteWriter out_;
    bool working_ = false;
    bool failed_ = false;
};

constinit Owned<Run> run;

// The run's own callback may not feed or end it.
Run& OpenRun() {
    Require(!Required(run.get(), ErrJpegNotRunning).Working(), ErrJpegBusy);
    return *run;
}

WriteRequest CheckedRequest(const BitmapRecord& bitmap, unsigned type, int quality) {
    const int bits = bitmap.BitsPerPixel;
    Require(bits == 8 || IsDirectDepth(bits), ErrBadParameter);
    Require((bits == 8 || bitmap.ColourOrder == OrderBgr) && bitmap.ViewPerspective == ViewTopDown, ErrBadImageSize);
    return RequestFor(bitmap, FormatOfType(type), quality, bits);
}

}  // namespace
}  // namespace mivo::jpeg

using namespace mivo;
using namespace mivo::jpeg;

int MV_API MV_StartCompressBuffer(BitmapRecord* bitmap, CompressBufferCallback callback, unsigned stripBytes,
                                  unsigned outputSize, unsigned char* output, unsigned type, int quality,
                                  void* userData) {
    return Guard([&] {
        Require(bitmap && callback && output, ErrBadParameter);
        Require(stripBytes != 0 && outputSize != 0, ErrBadImageSize);
        // The cap keeps the count passed to the callback within an int: 3000000000 becomes
        // 2147483647.
        const CallerOutput to = {bitmap, callback, {output, std::min<size_t>(outputSize, INT_MAX)}, userData};
        run = MakeOwned<Run>(to, CheckedRequest(*bitmap, type, quality), stripBytes);
    });
}

int MV_API MV_CompressBuffer(const void* strip) {
    return Guard([&] {
        Require(strip != nullptr, ErrNoMemory);
        OpenRun().Compress(static_cast<const uint8_t*>(strip));
    });
}

int MV_API MV_EndCompressBuffer(void) {
    return Guard([] {
        // The answer is taken before the run is destroyed, and the run goes even when lines are
        // missing, so a second call finds none.
        const bool complete = OpenRun().Complete();
        run.reset();
        Require(complete, ErrJpegRowsMissing);
    });
}
