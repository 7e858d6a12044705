// Combining a rectangle of one bitmap into another, on the pixels as they are stored.
#include "core/lines.h"
#include "core/progress.h"
#include "core/rows.h"

namespace mivo {
namespace {

// The groups of CombineFlag.
constexpr unsigned kSourceField = 0xF;
constexpr unsigned kTargetField = 0xF0;
constexpr unsigned kOperationField = 0xF00;
constexpr unsigned kResultField = 0xF000;

// A logical operation is a truth table, whose bit 2s + t is the result for source bit s and target bit t. These are
// the tables of the two operands themselves, and of "always".
constexpr unsigned kSourceTable = 0b1100;
constexpr unsigned kTargetTable = 0b1010;
constexpr unsigned kFullTable = 0b1111;

// `choice` is a group of flags, moved down to where the source's are.
unsigned Modified(unsigned table, unsigned choice) {
    const unsigned choices[] = {table, ~table, 0, kFullTable};
    Require(choice < std::size(choices), ErrBadParameter);
    return choices[choice] & kFullTable;
}

// What an operation comes to on single bits.
unsigned TableOf(unsigned operation, unsigned source, unsigned target) {
    switch (operation) {
        case CombineAnd:
        case CombineMultiply:
        case CombineMinimum: return target & source;
        case CombineOr:
        case CombineAdd:
        case CombineAverage:
        case CombineMaximum: return target | source;
        case CombineXor: return target ^ source;
        case CombineTargetMinusSource: return target & ~source;
        case CombineSourceMinusTarget: return source & ~target;
        case CombineTargetOverSource: return target;
        case CombineSourceOverTarget: return source;
        default: Fail(ErrBadParameter);
    }
}

struct Operation {
    bool ChangesNothing() const { return logical && table == kTargetTable; }

    unsigned flags;
    unsigned table;
    bool logical;
    bool needsSource;
};

Operation DecodeCombineFlags(unsigned flags, bool oneBit) {
    const unsigned operation = flags & kOperationField;
    const unsigned source = Modified(kSourceTable, flags & kSourceField);
    const unsigned target = Modified(kTargetTable, (flags & kTargetField) / CombineTargetInverted);
    const unsigned table = Modified(TableOf(operation, source, target), flags / CombineResultInverted);

    const bool usesSource = ((table >> 2 ^ table) & ~kSourceTable) != 0;
    const bool usesTarget = ((table >> 1 ^ table) & ~kTargetTable) != 0;
    const bool division = operation == CombineTargetOverSource || operation == CombineSourceOverTarget;
    const bool arithmetic =
        !oneBit && operation >= CombineAdd && (division ? usesSource || usesTarget : usesSource && usesTarget);
    return {flags, table, !arithmetic, usesSource || arithmetic};
}

void CombineBits(unsigned table, const uint8_t* source, ByteSpan target) {
    const auto mask = [&](int entry) { return static_cast<uint8_t>(table >> entry & 1 ? UINT8_MAX : 0); };
    const uint8_t neither = mask(0), targetOnly = mask(1), sourceOnly = mask(2), both = mask(3);
    std::transform(target.begin(), target.end(), source, target.begin(), [=](uint8_t t, uint8_t s) {
        return static_cast<uint8_t>((neither & ~s & ~t) | (targetOnly & ~s & t) | (sourceOnly & s & ~t) |
                                    (both & s & t));
    });
}

// Calls visit(formula), where formula(t, s) is the operation on values of 0 to Max.
template <int Max, class Visit>
void WithFormula(unsigned operation, Visit visit) {
    constexpr auto kDivide = [](int a, int b) { return b == 0 ? Max : std::min(a * Max / b, Max); };
    switch (operation) {
        case CombineAdd: return visit([](int t, int s) { return std::min(t + s, Max); });
        case CombineTargetMinusSource: return visit([](int t, int s) { return std::max(t - s, 0); });
        case CombineSourceMinusTarget: return visit([](int t, int s) { return std::max(s - t, 0); });
        case CombineMultiply: return visit([](int t, int s) { return t * s / Max; });
        case CombineTargetOverSource: return visit(kDivide);
        case CombineSourceOverTarget: return visit([=](int t, int s) { return kDivide(s, t); });
        case CombineAverage: return visit([](int t, int s) { return (t + s) / 2; });
        case CombineMinimum: return visit([](int t, int s) { return std::min(t, s); });
        default: return visit([](int t, int s) { return std::max(t, s); });
    }
}

// The lines are words that each hold as many fields of `FieldBits` as fit. A bit that is left over becomes 0.
template <int WordBits, int FieldBits>
void CombineFields(unsigned operation, const uint8_t* source, ByteSpan target) {
    using Word = RawPixel<WordBits>;
    constexpr int kMax = (1 << FieldBits) - 1;
    WithFormula<kMax>(operation, [source, line = target.data(), words = target.size() / (WordBits / 8)](auto formula) {
        for (size_t x = 0; x < words; ++x) {
            uint32_t word = 0;
            for (int shift = 0; shift + FieldBits <= WordBits; shift += FieldBits) {
                word |= formula(Word::Get(line, x) >> shift & kMax, Word::Get(source, x) >> shift & kMax) << shift;
            }
            Word::Put(line, x, word);
        }
    });
}

void CombineLines(const Operation& operation, int bits, ByteSpan source, ByteSpan target) {
    if (operation.logical) return CombineBits(operation.table, source.data(), target);
    if ((operation.flags & kSourceField) == CombineSourceInverted) InvertBytes(source);
    if ((operation.flags & kTargetField) == CombineTargetInverted) InvertBytes(target);
    const auto combine = bits == 4 ? CombineFields<8, 4> : bits == 16 ? CombineFields<16, 5> : CombineFields<8, 8>;
    combine(operation.flags & kOperationField, source.data(), target);
    if ((operation.flags & kResultField) == CombineResultInverted) InvertBytes(target);
}

// One direction of the rectangle: where it starts in each bitmap, and its size.
struct Extent {
    int target;
    int source;
    int count;
};

Extent Clip(Extent wanted, int64_t targetSize, int64_t sourceSize) {
    const int64_t first = -int64_t{std::min({wanted.target, wanted.source, 0})};
    const int64_t end = std::min<int64_t>({wanted.count, targetSize - wanted.target, sourceSize - wanted.source});
    if (end <= first) return {};
    return {static_cast<int>(wanted.target + first), static_cast<int>(wanted.source + first),
            static_cast<int>(end - first)};
}

// Some pixels of a row, moved to the start of a line of their own so that any two such lines match bit for bit.
class RowPiece {
public:
    RowPiece(int column, int width, int bits)
        : first_(static_cast<size_t>(int64_t{column} * bits / 8)),
          shift_(column % 8 * bits % 8),
          spare_((8 - (column + width) % 8 * bits % 8) % 8),
          size_(RowBytes(width, bits)),
          bytes_(RowBytes(int64_t{width} * bits + shift_, 1)) {}

    ByteSpan Line() { return ByteSpan(bytes_).first(size_); }

    void Take(ByteView row) {
        CopyBytes(bytes_, row.subspan(first_, bytes_.size()));
        ShiftLineLeft(bytes_, shift_);
    }

    // Keeps the other pixels in the bytes at either end.
    void PutBack(ByteSpan row) {
        const ByteSpan place = row.subspan(first_, bytes_.size());
        for (size_t i = bytes_.size() - 1; i > 0 && shift_ != 0; --i) {
            bytes_[i] = static_cast<uint8_t>(bytes_[i - 1] << (8 - shift_) | bytes_[i] >> shift_);
        }
        bytes_.front() = Merged(bytes_.front() >> shift_, place.front(), UINT8_MAX >> shift_);
        bytes_.back() = Merged(bytes_.back(), place.back(), UINT8_MAX << spare_);
        CopyBytes(place, bytes_);
    }

private:
    static uint8_t Merged(int ours, int others, int mask) {
        return static_cast<uint8_t>((ours & mask) | (others & ~mask));
    }

    size_t first_;
    int shift_;  // the bits before the piece in its first byte
    int spare_;  // and after it in its last
    size_t size_;
    Bytes bytes_;
};

void CombineRectangle(const Operation& operation, BitmapRecord& target, BitmapRecord& source, Extent across,
                      Extent down) {
    RowPiece from(across.source, across.count, target.BitsPerPixel);
    RowPiece to(across.target, across.count, target.BitsPerPixel);
    BitmapRows targetRows(target);
    BitmapRows sourceRows(source);
    Progress progress(down.count);
    for (int step = 0; step < down.count; ++step) {
        // Within one bitmap, each row must be read before it is overwritten.
        const int y = down.target > down.source ? down.count - 1 - step : step;
        if (operation.needsSource) from.Take(sourceRows.Read(down.source + y));
        targetRows.Edit(down.target + y, [&](ByteSpan row) {
            to.Take(row);
            CombineLines(operation, target.BitsPerPixel, from.Line(), to.Line());
            to.PutBack(row);
        });
        progress.Step();
    }
}

void Combine(BitmapRecord& target, BitmapRecord* record, Extent across, Extent down, unsigned flags) {
    const Operation operation = DecodeCombineFlags(flags, target.BitsPerPixel == 1);
    // Without a source, the target's own rectangle stands in for one.
    BitmapRecord& source = operation.needsSource ? Allocated(record, ErrBadParameter) : target;
    if (!operation.needsSource) {
        across.source = across.target;
        down.source = down.target;
    }
    Require(source.BitsPerPixel == target.BitsPerPixel, ErrBadParameter);
    across = Clip(across, target.Width, source.Width);
    down = Clip(down, target.Height, source.Height);
    if (operation.ChangesNothing() || across.count == 0 || down.count == 0) return Progress(1).Finish();
    CombineRectangle(operation, target, source, across, down);
}

}  // namespace
}  // namespace mivo

using namespace mivo;

int MV_API MV_CombineBitmap(BitmapRecord* target, int x, int y, int width, int height, BitmapRecord* source,
                            int sourceX, int sourceY, unsigned flags) {
    return Guard(
        [&] { Combine(Allocated(target, ErrBadParameter), source, {x, sourceX, width}, {y, sourceY, height}, flags); });
}
