#include <algorithm>
#include <bit>

#include "core/lines.h"
#include "formats/tiff/ccitt.h"
#include "formats/tiff/ccitt_codes.h"

namespace mivo {
namespace {

using namespace ccitt;
using Bits = BitReader<BitOrder::MsbFirst>;

// ---- Tables, indexed by as many bits as their longest code has. A length of 0 marks bits that start no code. ----

template <class Entry, size_t Size>
constexpr void Enter(std::array<Entry, Size>& table, Code code, Entry entry) {
    const size_t count = Size >> code.length;
    entry.length = code.length;
    std::fill_n(table.begin() + code.value * count, count, entry);
}

struct RunEntry {
    uint16_t run : 12;
    uint16_t length : 4;
};

constexpr auto RunTable(int color) {
    std::array<RunEntry, 1 << kLongestRunCode> table{};
    for (uint16_t run = 0; run <= kLongestMakeUp; run += run < kMakeUpStep ? 1 : kMakeUpStep) {
        Enter(table, run < kMakeUpStep ? kTerminating[color][run] : MakeUpCode(color, run), {run});
    }
    return table;
}

constexpr std::array kRuns = {RunTable(kWhite), RunTable(kBlack)};

enum class Mode : uint8_t { Zeros, Vertical, Horizontal, Pass, Extension };

struct alignas(4) ModeEntry {
    Mode mode;
    int8_t offset;
    uint8_t length;
};

constexpr int kLongestModeCode = kExtension.length;

constexpr auto kModes = [] {
    std::array<ModeEntry, 1 << kLongestModeCode> table{};
    for (int8_t offset = -kVerticalReach; offset <= kVerticalReach; ++offset) {
        Enter(table, kVertical[offset + kVerticalReach], {Mode::Vertical, offset});
    }
    Enter(table, kHorizontal, {Mode::Horizontal});
    Enter(table, kPass, {Mode::Pass});
    Enter(table, kExtension, {Mode::Extension});
    return table;
}();

// ---- Rows ----

// Why the codes of a row came to an end.
enum class RowEnd {
    Complete,
    NoRunCode,     // eight zeros come next: an EOL, or damage
    NoModeCode,    // seven do
    BadOffset,     // a vertical code pointed back into what was already decoded
    BadExtension,  // an extension other than uncompressed mode
};

// Reads one row's codes into a change list. Works on its own copy of the bit reader, which can then stay in registers.
class RowParser : Pinned {
public:
    RowParser(Bits& bits, ChangeList& list, int width)
        : sharedBits_(bits), list_(list), bits_(bits), begin_(list.Begin()), end_(begin_), width_(width) {}

    // What was not decoded is white.
    ~RowParser() {
        SetColor(kWhite);
        list_.Close(end_);
        sharedBits_ = bits_;
    }

    // A white and a black run that are both of width 0 are dropped, as libtiff drops them; any other run of width 0
    // stays.
    RowEnd ReadRuns() {
        while (a0_ < width_) {
            int* const pair = end_;
            const int x = a0_;
            if (!ReadRun(kWhite)) return RowEnd::NoRunCode;
            if (a0_ == width_) break;
            if (!ReadRun(kBlack)) return RowEnd::NoRunCode;
            if (a0_ == x) end_ = pair;
        }
        return RowEnd::Complete;
    }

    // T.4, 4.2.1.3. In the change lists an entry's index has the parity of the colour it changes from, so the entries
    // of one parity are the changing elements of one colour. At the top of the loop:
    //  - a0_ is where coding stands, and Color() is the colour of the run that starts there;
    //  - `b` points at b1: the first entry of the reference row with the parity of Color() that lies beyond a0 (until
    //    the row has a change, at or beyond it), so b[1] is b2. Stepping by 2 keeps the parity.
    // After a vertical code the colour changes, and the new b1 is of the other parity and beyond a1, which is not
    // before a0 (a code that points back is refused). The entry just before b1 is the first that can be it: every
    // earlier one of that parity lies at or before the entry two before b1, which was not beyond a0, or it would have
    // been b1. The entry before the first is -1 and after the last come three entries of the width, so `b` needs no
    // bounds check, and b[1] is always an entry.
    //
    // A run of width 0 in the row above leaves two entries at one place, so b1 and b2 may both be there. The writers of
    // such runs follow libtiff, which takes b1 at or beyond a0 until the row has a change, after a pass too.
    RowEnd ReadModes(const int* b) {
        for (;;) {
            const ModeEntry code = kModes[bits_.Peek(kLongestModeCode)];
            bits_.Drop(code.length);
            if (code.mode == Mode::Vertical) [[likely]] {
                const int a1 = *b-- + code.offset;
                if (a1 < a0_) return RowEnd::BadOffset;
                MoveTo(a1);
                ChangeColor();
            } else if (code.mode == Mode::Pass && end_ == begin_) {
                MoveTo(b[1]);
                if (a0_ == width_) return RowEnd::Complete;
                b += 2;
                continue;
            } else if (const RowEnd end = ReadOtherMode(code.mode, b); end != RowEnd::Complete) {
                return end;
            }
            if (a0_ == width_) return RowEnd::Complete;
            b += *b <= a0_ ? 2 : 0;  // as a rule one step is due, which need not cost a branch
            while (*b <= a0_) b += 2;
        }
    }

private:
    int Color() const { return (end_ - begin_) & 1; }
    void MoveTo(int x) { a0_ = std::min(x, width_); }

    // A run of width 0 stays in the list, for the next row to refer to. Only a row that has used up the room kept for
    // such runs has two changes at one place cancel, which leaves its pixels as they are.
    void ChangeColor() {
        if (end_[-1] == a0_ && !list_.CanRepeat(end_, a0_)) [[unlikely]] {
            --end_;
        } else {
            *end_++ = a0_;
        }
    }

    // For pixels rather than runs: two changes at one place always cancel.
    void SetColor(int color) {
        if (color == Color()) return;
        if (end_[-1] == a0_) {
            --end_;
        } else {
            *end_++ = a0_;
        }
    }

    bool ReadRun(int color) {
        int x = a0_;
        for (;;) {
            const RunEntry code = kRuns[color][bits_.Peek(kLongestRunCode)];
            if (code.length == 0) return false;
            bits_.Drop(code.length);
            x = std::min(x + code.run, width_);
            if (code.run < kMakeUpStep) break;
        }
        a0_ = x;
        ChangeColor();
        return true;
    }

    RowEnd ReadOtherMode(Mode mode, const int*& b) {
        const int color = Color();
        if (mode == Mode::Horizontal)
            return ReadRun(color) && ReadRun(color ^ 1) ? RowEnd::Complete : RowEnd::NoRunCode;
        if (mode == Mode::Pass) {
            MoveTo(b[1]);
            return RowEnd::Complete;
        }
        if (mode == Mode::Zeros) return RowEnd::NoModeCode;
        if (bits_.Read(kUncompressed.length) != kUncompressed.value) return RowEnd::BadExtension;
        const RowEnd end = ReadUncompressed();
        if (Color() != color) --b;
        return end;
    }

    // T.4, table 5: each code is some zeros and a one. Fewer than five zeros are that many white pixels and a black
    // one, five are five white pixels, and from six on they leave the mode, with a bit for the colour that follows.
    RowEnd ReadUncompressed() {
        constexpr int kAllWhite = 5;
        constexpr int kExit = 6;
        for (;;) {
            const int zeros = kEol.length - std::bit_width(bits_.Peek(kEol.length));
            Require(bits_.Has(std::min<int>(zeros + 1 + (zeros >= kExit), kEol.length)), ErrFaxModeCode);
            if (zeros >= kEol.length - 1) return RowEnd::NoRunCode;
            bits_.Drop(zeros + 1);
            Append(kWhite, zeros % kExit);
            if (zeros < kAllWhite) Append(kBlack, 1);
            if (zeros >= kExit) break;
        }
        SetColor(bits_.Read(1));
        return RowEnd::Complete;
    }

    void Append(int color, int pixels) {
        SetColor(color);
        MoveTo(a0_ + pixels);
    }

    Bits& sharedBits_;
    ChangeList& list_;
    Bits bits_;
    int* begin_;
    int* end_;
    int width_;
    int a0_ = 0;
};

[[gnu::flatten]] RowEnd ReadRuns(Bits& bits, ChangeList& list, int width) {
    return RowParser(bits, list, width).ReadRuns();
}

[[gnu::flatten]] RowEnd ReadModes(Bits& bits, ChangeList& list, int width, const ChangeList& reference) {
    return RowParser(bits, list, width).ReadModes(reference.Begin());
}

// ---- Between rows ----

// Reads through the next 1 bit, and tells whether it ended an EOL.
bool ReadThroughOne(Bits& bits) {
    constexpr int kZerosInEol = kEol.length - 1;
    int zeros = 0;
    while (bits.Read(1) == 0) zeros = std::min(zeros + 1, kZerosInEol);
    return zeros == kZerosInEol;
}

void SkipThroughEol(Bits& bits) {
    while (!ReadThroughOne(bits)) {
    }
}

// Any number of zeros may come before an EOL as fill.
bool AtEol(Bits& bits) {
    return bits.Peek(kEol.length) <= kEol.value;
}

}  // namespace

ByteView CcittDecoder::ReversingSource::NextChunk() {
    if (pending.empty()) pending = source->NextChunk();
    const size_t count = std::min(pending.size(), buffer.size());
    std::ranges::transform(pending.first(count), buffer.begin(), [](uint8_t byte) { return kReversedBits[byte]; });
    pending = pending.subspan(count);
    return {buffer.data(), count};
}

CcittDecoder::CcittDecoder(const CcittFormat& format)
    : format_(format), reference_(format.width), current_(format.width), painter_(format.width) {}

void CcittDecoder::Start(ChunkSource& source) {
    reversed_.source = &source;
    reversed_.pending = {};
    bits_.emplace(format_.order == BitOrder::MsbFirst ? source : reversed_, ErrFaxData);
    reference_.Clear();
    eols_ = 0;
}

void CcittDecoder::DecodeRow(ByteSpan row) {
    current_.Clear();
    switch (format_.coding) {
        case CcittCoding::ModifiedHuffman: ReadHuffmanRow(*bits_); break;
        case CcittCoding::Group4: ReadGroup4Row(*bits_); break;
        default: ReadGroup3Row(*bits_);
    }
    painter_.Paint(current_, row);
    std::swap(current_, reference_);
}

void CcittDecoder::ReadHuffmanRow(Bits& bits) {
    Require(ReadRuns(bits, current_, format_.width) == RowEnd::Complete, ErrFaxData);
    bits.AlignToByte();
}

// The EOL between two rows is left to the second, so that the last row needs none after it.
void CcittDecoder::ReadGroup3Row(Bits& bits) {
    if (eols_ == kEolsInRtc) return;
    if (eols_ == 0) {
        SkipThroughEol(bits);
        eols_ = 1;
    }
    const bool twoDimensional = format_.coding == CcittCoding::Group3TwoD && bits.Read(1) == 0;
    if (!AtEol(bits)) eols_ = 0;
    const RowEnd end =
        twoDimensional ? ReadModes(bits, current_, format_.width, reference_) : ReadRuns(bits, current_, format_.width);
    if (end == RowEnd::Complete) return;
    SkipThroughEol(bits);
    ++eols_;
    Require(end != RowEnd::NoModeCode, ErrFaxEarlyEol);
}

void CcittDecoder::ReadGroup4Row(Bits& bits) {
    if (eols_ == kEolsInEofb) return;
    if (!AtEol(bits)) eols_ = 0;
    const RowEnd end = ReadModes(bits, current_, format_.width, reference_);
    if (end == RowEnd::Complete || end == RowEnd::BadExtension) return;
    Require(end != RowEnd::BadOffset, ErrBadCodeData);
    Require(ReadThroughOne(bits), end == RowEnd::NoModeCode ? ErrBadCodeData : ErrFaxData);
    ++eols_;
}

}  // namespace mivo
