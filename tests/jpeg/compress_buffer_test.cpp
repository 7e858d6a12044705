/*
 * Drives compression runs from start to end and compares the bytes they hand out with files saved
 * in one go. Compression holds what a run needs: the picture, the output buffer and the pieces
 * collected so far. Start passes the object itself to the library, which gives it back to Take
 * with each piece; Feed supplies the lines in strips and Finish closes the run. The library has
 * one run at a time for all callers, so a test must end its run before it starts another.
 */
#include <gtest/gtest.h>

#include <functional>

#include "helpers.h"
#include "support/resources.h"

namespace mivo::test {
namespace {

// A top-down picture, and the pieces that a run makes of it.
struct Compression {
    // The width of 37 is no multiple of 8, so the last blocks of a line are only partly filled.
    // lineSize counts the pixels alone, 37 * 24 / 8 = 111 bytes, without the padding a stored line
    // may have.
    explicit Compression(int bits = 24, int height = 100, size_t outputSize = 500)
        : picture(FromImage(Photograph(37, height), {bits == 8 ? BitsGrey : bits, OrderBgr, ViewTopDown})),
          lineSize(37 * bits / 8),
          output(outputSize) {}

    static int MV_CDECL Take(BitmapRecord* bitmap, unsigned char* buffer, unsigned count, void* self) {
        auto& run = *static_cast<Compression*>(self);
        EXPECT_TRUE(bitmap == &run.picture && buffer == run.output.data() && count <= run.output.size());
        run.pieces.push_back(count);
        run.stream.insert(run.stream.end(), buffer, buffer + count);
        // The piece is already recorded when the answer is given, so even a refused piece appears
        // in pieces and stream.
        return run.answer();
    }

    int Start(unsigned type, int stripLines = 16, int quality = 10) {
        lines = stripLines;
        // The strip size is told one byte larger than its lines, such as 16 * 111 + 1 = 1777, so
        // the size need not be a multiple of a line. Feed still hands over whole lines only.
        return MV_StartCompressBuffer(&picture, Take, lines * lineSize + 1, output.size(), output.data(), type, quality,
                                      this);
    }

    // The last strip is no longer than its lines.
    int Feed(int strips = INT_MAX) {
        const File storage = StorageOf(picture);
        for (; strips > 0 && next < picture.Height; --strips) {
            File strip;
            // next survives the call, so Feed(2) followed by Feed() goes on where the first
            // stopped. 100 lines in strips of 16 make six full strips and one of 4 lines.
            for (const int end = std::min(next + lines, picture.Height); next < end; ++next) {
                const auto line = storage.begin() + next * picture.BytesPerLine;
                strip.insert(strip.end(), line, line + lineSize);
            }
            // The copy is made to size, while strip may have spare capacity from its inserts, so a
            // sanitizer can notice a read past the lines. next has already moved on, so a strip
            // that failed is not fed again.
            if (const int status = MV_CompressBuffer(File(strip).data()); status != StatusOk) return status;
        }
        return StatusOk;
    }

    void Finish() {
        EXPECT_EQ(Feed(), StatusOk);
        // The last strip must bring out all remaining bytes: ending the run may not add a piece.
        const size_t size = stream.size();
        EXPECT_EQ(MV_EndCompressBuffer(), StatusOk);
        EXPECT_EQ(stream.size(), size);
    }

    Bitmap picture;
    int lineSize;
    File output, stream;
    std::vector<size_t> pieces;
    // Tests replace this to stop a run or to call the library from within its own callback.
    std::function<int()> answer = [] { return StatusOk; };
    int lines = 0, next = 0;
};

TEST(CompressBuffer, GivesTheBytesOfASavedFileAtAnyStripHeight) {
    struct Case {
        int type, format, bits, lines, quality = 10, height = 100;
    };
    // Under 2x2 sampling an MCU is 16 lines high, so strips of 8 lines hold half a row of MCUs and
    // strips of 40 two and a half; the rest must be carried into the next strip. The strip of 104
    // lines takes the whole picture at once.
    for (const Case& c : {
             Case{CompressContainer, FmtMivoJpeg, 24, 8},
             Case{CompressContainer, FmtMivoJpeg, 8, 16, 150, 33},
             Case{CompressJfif, FmtJfif, 32, 104},
             Case{CompressJfif2x2, FmtJfif2x2, 24, 8},
             Case{CompressJfif2x2, FmtJfif2x2, 24, 24},
             Case{CompressJfif2x1, FmtJfif2x1, 24, 16},
             Case{CompressTiffJpeg, FmtTiffJpeg, 8, 16},
             Case{CompressTiffJpeg2x2, FmtTiffJpeg2x2, 24, 40},
             Case{CompressTiffJpeg2x1, FmtTiffJpeg2x1, 32, 16},
         }) {
        SCOPED_TRACE(std::to_string(c.type) + " in strips of " + std::to_string(c.lines));
        Compression run(c.bits, c.height);
        ASSERT_EQ(run.Start(c.type, c.lines, c.quality), StatusOk);
        // The container's header goes out during the start, as a piece of its own that does not
        // wait for the buffer of 500 bytes to fill.
        if (c.type == CompressContainer) {
            EXPECT_EQ(run.pieces, std::vector<size_t>{24});
        }
        run.Finish();
        // A source of 32 bits is compared with a file saved at 24.
        const File saved = Saved(run.picture, c.format, std::min(c.bits, 24), c.quality);
        EXPECT_EQ(Shown(run.stream), Shown(saved));
        // Two values of the TIFF directory are known only when the data are complete, and a stream
        // cannot go back. They arrive as two last pieces of 4 bytes, which belong at offsets 186
        // and 198, one directory entry of 12 bytes apart. With both put in place and the tail cut
        // off, the stream must equal the saved file.
        if (InfoOf(saved).Format == FmtTiffJpeg) {
            ASSERT_EQ(std::vector(run.pieces.end() - 2, run.pieces.end()), (std::vector<size_t>{4, 4}));
            std::copy_n(run.stream.end() - 8, 4, &run.stream[186]);
            std::copy_n(run.stream.end() - 4, 4, &run.stream[198]);
            run.stream.resize(run.stream.size() - 8);
        }
        EXPECT_EQ(run.stream, saved);
    }
}

TEST(CompressBuffer, PiecesAreFullBuffersOfAnySize) {
    for (const size_t size : {1, 100000}) {
        Compression run(24, 20, size);
        ASSERT_EQ(run.Start(CompressJfif), StatusOk);
        run.Finish();
        // The division rounds up, which is the least number of pieces that can hold the stream:
        // one per byte for size 1, and a single piece for 100000 if the stream is no longer than
        // that.
        EXPECT_EQ(run.pieces.size(), (run.stream.size() + size - 1) / size);
        EXPECT_GT(Psnr(Djpeg(run.stream), ImageOf(run.picture)), 30);
    }
}

TEST(CompressBuffer, FiveBitFieldsCountAsEightTimesTheirValue) {
    Compression run(16, 8);
    MV_FillBitmap(&run.picture, RGB(255, 132, 0));
    ASSERT_EQ(run.Start(CompressJfif, 8, 2), StatusOk);
    run.Finish();
    // 255 is stored as 31 and 132 as 16, which times eight give 248 and 128. Stretching the five
    // bits to the full range would give 255 and 132 instead.
    EXPECT_LE(MaxDifference(Shown(run.stream), {37, 8, std::vector<COLORREF>(37 * 8, RGB(248, 128, 0))}), 1);
}

TEST(CompressBuffer, RefusedStartsOpenNoRun) {
    // Each function spoils one thing and starts a run; the number beside it is the status it must
    // get. Where a comma is used, the change to its left takes effect before the start. In the
    // last case the callback answers 9 to the container's header, and the start itself returns
    // that 9.
    const std::vector<std::pair<int, std::function<int(Compression&)>>> cases = {
        {ErrBadParameter,
         [](auto& c) { return MV_StartCompressBuffer(nullptr, c.Take, 8, 8, c.output.data(), 0, 9, &c); }},
        {ErrBadParameter,
         [](auto& c) { return MV_StartCompressBuffer(&c.picture, nullptr, 8, 8, c.output.data(), 0, 9, &c); }},
        {ErrBadParameter, [](auto& c) { return MV_StartCompressBuffer(&c.picture, c.Take, 8, 8, nullptr, 0, 9, &c); }},
        {ErrBadImageSize,
         [](auto& c) { return MV_StartCompressBuffer(&c.picture, c.Take, 8, 0, c.output.data(), 0, 9, &c); }},
        {ErrBadParameter, [](auto& c) { return c.picture.BitsPerPixel = 4, c.Start(0); }},
        {ErrBadImageSize, [](auto& c) { return c.picture.ColourOrder = OrderRgb, c.Start(0); }},
        {ErrBadImageSize, [](auto& c) { return c.picture.ViewPerspective = ViewBottomUp, c.Start(0); }},
        {ErrJpegEmpty, [](auto& c) { return c.picture.Width = 0, c.Start(0); }},
        {ErrBadImageSize, [](auto& c) { return c.picture.Width = INT_MAX, c.Start(CompressTiffJpeg); }},
        {ErrBadParameter, [](auto& c) { return c.Start(7); }},
        {ErrQuality, [](auto& c) { return c.Start(CompressJfif, 16, 1); }},
        {ErrBadImageSize, [](auto& c) { return c.Start(CompressJfif, 7); }},
        {ErrBadImageSize, [](auto& c) { return c.Start(CompressContainer, 8, 150); }},
        {ErrJpegBandSize, [](auto& c) { return c.Start(CompressJfif, 0); }},
        {9, [](auto& c) { return c.answer = [] { return 9; }, c.Start(CompressContainer); }},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        Compression run;
        EXPECT_EQ(cases[i].second(run), cases[i].first) << i;
        // A start that left a run open would show here, and would also make the next case find the
        // library busy.
        EXPECT_EQ(MV_CompressBuffer(run.output.data()), ErrJpegNotRunning);
        EXPECT_EQ(MV_EndCompressBuffer(), ErrJpegNotRunning);
    }
}

TEST(CompressBuffer, AnIncompleteRunSaysSo) {
    Compression shortOfRows, stopped, surplus;
    ASSERT_EQ(shortOfRows.Start(CompressJfif), StatusOk);
    // A null strip is refused without harm to the run, which takes the six strips that follow.
    EXPECT_EQ(MV_CompressBuffer(nullptr), ErrNoMemory);
    // Six strips are 96 of the 100 lines. Ending the run reports the gap but still closes it, so
    // the next start succeeds.
    EXPECT_EQ(shortOfRows.Feed(6), StatusOk);
    EXPECT_EQ(MV_EndCompressBuffer(), ErrJpegRowsMissing);

    ASSERT_EQ(stopped.Start(CompressJfif), StatusOk);
    // 0 differs from StatusOk, so it stops the run and comes back through MV_CompressBuffer. After
    // that strips are refused, yet the end still reports the missing rows.
    stopped.answer = [] { return 0; };
    EXPECT_EQ(stopped.Feed(), 0);
    EXPECT_EQ(stopped.Feed(), ErrJpegNotRunning);
    EXPECT_EQ(MV_EndCompressBuffer(), ErrJpegRowsMissing);

    ASSERT_EQ(surplus.Start(CompressJfif), StatusOk);
    EXPECT_EQ(surplus.Feed(), StatusOk);
    // With the last line in, the run takes no more strips, but it still ends well.
    EXPECT_EQ(MV_CompressBuffer(surplus.output.data()), ErrJpegNotRunning);
    EXPECT_EQ(MV_EndCompressBuffer(), StatusOk);
}

TEST(CompressBuffer, ARunKeepsEveryoneElseOut) {
    Compression run, other;
    // Saved before the start, because saving is refused as long as a run is open.
    const File saved = Saved(run.picture, FmtJfif, 24, 10);
    WriteFileBytes("old.jpg", saved);
    ASSERT_EQ(run.Start(CompressJfif), StatusOk);
    // Set after the start and called while MV_CompressBuffer is at work, so these calls come from
    // inside the run and must be turned away without disturbing it.
    run.answer = [&] {
        EXPECT_EQ(MV_EndCompressBuffer(), ErrJpegBusy);
        EXPECT_EQ(MV_CompressBuffer(saved.data()), ErrJpegBusy);
        return StatusOk;
    };
    run.Feed(2);
    Bitmap stamp;
    EXPECT_EQ(other.Start(CompressJfif), ErrJpegBusy);
    EXPECT_EQ(LoadStatus(saved), ErrJpegBusy);
    EXPECT_EQ(MV_SaveBitmap("old.jpg", &other.picture, FmtMivoJpeg, 24, 10), ErrJpegBusy);
    EXPECT_EQ(MV_GetCompressFileStamp("old.jpg", &stamp), ErrJpegBusy);
    run.Finish();
    EXPECT_EQ(run.stream, saved);
    // The refused save may not have emptied or replaced the file that was already there.
    EXPECT_EQ(ReadFileBytes("old.jpg"), saved);
}

TEST(CompressBuffer, SurvivesEveryFailedAllocation) {
    // Fails the first allocation, then the second, and so on, until a round needs fewer than n and
    // nothing fires.
    for (int n = 1, fired = true; fired; ++n) {
        Compression run(24, 16);
        // The picture and the strip are made before the failure is armed, so making them does not
        // count.
        const File strip(16 * run.lineSize);
        const FailingAllocation failing(n);
        const bool started = run.Start(CompressTiffJpeg) == StatusOk;
        const bool fed = started && MV_CompressBuffer(strip.data()) == StatusOk;
        // The end must tell how far the run came: all 16 lines taken, started without them, or
        // never started.
        EXPECT_EQ(MV_EndCompressBuffer(), fed ? StatusOk : started ? ErrJpegRowsMissing : ErrJpegNotRunning);
        fired = failing.Fired();
        EXPECT_TRUE(fed || fired);
    }
}

}  // namespace
}  // namespace mivo::test
