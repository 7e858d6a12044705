#include "core/lines.h"
#include "formats/tiff/ccitt.h"
#include "formats/tiff/ccitt_codes.h"

namespace mivo {

using namespace ccitt;

namespace {

constexpr unsigned kRowsPerGroup = 4;  // T.4's K: one row in so many is coded without reference to another

}  // namespace

// Works on its own copy of the bit writer, which can then stay in registers.
class CcittEncoder::Coder : Pinned {
public:
    explicit Coder(CcittEncoder& encoder) : encoder_(encoder), bits_(encoder.bits_), width_(encoder.format_.width) {}
    ~Coder() { encoder_.bits_ = bits_; }

    void Align() { bits_.AlignToByte(); }
    void Put(Code code) { bits_.Write(code.value, code.length); }

    // Starts a T.4 row.
    void PutEol(bool oneDimensional) {
        if (encoder_.format_.alignEols) bits_.Write(0, -(bits_.BitsInLastByte() + kEol.length) & 7);
        Put(kEol);
        if (encoder_.format_.coding == CcittCoding::Group3TwoD) bits_.Write(oneDimensional, 1);
    }

    void PutRuns(const int* change) {
        for (int x = 0, color = kWhite; x < width_; x = *change++, color ^= 1) PutRun(color, *change - x);
    }

    // T.4, figure 7, over the change lists as RowParser::ReadModes reads them back, whose comment says why `b` moves
    // as it does. At the top of the loop a0 and `color` are where coding stands, `a` points at a1 (the first change of
    // this row beyond a0, so a[1] is a2) and `b` at b1 (so b[1] is b2). A pass leaves a1 where it is; the changes past
    // the end of a list are at the width, so a row ends with a vertical or horizontal code that reaches it.
    void PutModes(const int* a, const int* b) {
        for (int a0 = 0, color = kWhite;;) {
            if (b[1] < *a) {
                Put(kPass);
                a0 = b[1];
            } else if (std::abs(*a - *b) <= kVerticalReach) {
                Put(kVertical[*a - *b + kVerticalReach]);
                a0 = *a++;
                color ^= 1;
                --b;
            } else {
                Put(kHorizontal);
                PutRun(color, a[0] - a0);
                PutRun(color ^ 1, a[1] - a[0]);
                a0 = a[1];
                a += 2;
            }
            if (a0 == width_) return;
            while (*b <= a0) b += 2;
        }
    }

private:
    void PutRun(int color, unsigned run) {
        for (; run >= kLongestMakeUp + kMakeUpStep; run -= kLongestMakeUp) Put(MakeUpCode(color, kLongestMakeUp));
        if (run >= kMakeUpStep) Put(MakeUpCode(color, run));
        Put(kTerminating[color][run % kMakeUpStep]);
    }

    CcittEncoder& encoder_;
    BitWriter<BitOrder::MsbFirst, Output> bits_;
    int width_;
};

void CcittEncoder::Output::Write(ByteView bytes) const {
    if (order == BitOrder::MsbFirst) return writer.Write(bytes);
    for (const uint8_t byte : bytes) writer.U8(kReversedBits[byte]);
}

CcittEncoder::CcittEncoder(const CcittFormat& format, ByteWriter& out, int blackBit)
    : format_(format),
      blackBit_(blackBit),
      output_{out, format.order},
      reference_(format.width),
      current_(format.width) {}

[[gnu::flatten]] void CcittEncoder::EncodeRow(ByteView row) {
    using enum CcittCoding;
    const CcittCoding coding = format_.coding;
    const bool twoDimensional = coding == Group4 || (coding == Group3TwoD && rows_++ % kRowsPerGroup != 0);
    current_.Scan(row, blackBit_);

    Coder coder(*this);
    if (coding == Group3 || coding == Group3TwoD) coder.PutEol(!twoDimensional);
    if (twoDimensional) {
        coder.PutModes(current_.Begin(), reference_.Begin());
    } else {
        coder.PutRuns(current_.Begin());
    }
    if (coding == ModifiedHuffman) coder.Align();
    std::swap(current_, reference_);
}

void CcittEncoder::Finish() {
    if (format_.coding == CcittCoding::Group4) {
        bits_.AlignToByte();
        for (int i = 0; i < kEolsInEofb; ++i) Coder(*this).Put(kEol);
    } else if (format_.coding != CcittCoding::ModifiedHuffman) {
        for (int i = 0; i < kEolsInRtc; ++i) Coder(*this).PutEol(true);
    }
    bits_.Flush();
    reference_.Clear();
    rows_ = 0;
}

}  // namespace mivo
