// The innermost layer of the lossless stream: LZSS whose literals, lengths and distances are arithmetic-coded.
#pragma once

#include "codecs/arithmetic.h"

namespace mivo {

inline constexpr int kLzariRingSize = 8192;
inline constexpr int kLzariLookAhead = 256;
inline constexpr int kLzariShortestMatch = 3;

// What encoder and decoder keep alike.
struct LzariState {
    static constexpr int kLiterals = 256;
    static constexpr int kLengthBias = kLiterals - kLzariShortestMatch;

    static int Wrap(int position) { return position & (kLzariRingSize - 1); }

    // The encoder repeats the start of the ring after its end, so that no comparison wraps.
    std::array<uint8_t, kLzariRingSize + kLzariLookAhead - 1> ring{};
    int position = kLzariRingSize - kLzariLookAhead;
    LzariModel<kLengthBias + kLzariLookAhead + 1> symbols;
    LzariModel<std::bit_width(unsigned{kLzariRingSize})> distanceBits;
};

// The strings of the ring in one binary search tree for each first byte. Of equally long matches the nearest on the
// search path is coded, so the very shape of the trees shows in the stream, and no other finder can take their place.
class LzariMatchFinder {
public:
    struct Match {
        int length = 0;  // 0, or at least kLzariShortestMatch
        int distance = 0;
    };

    LzariMatchFinder();

    Match Insert(const uint8_t* ring, int node);
    void Delete(int node);

private:
    static constexpr int kNil = kLzariRingSize;
    static constexpr int kFirstRoot = kNil + 1;
    enum Side { Left, Right };

    void Link(int parent, int side, int node);
    void TakePlace(int old, int node);

    std::array<std::array<uint16_t, 2>, kFirstRoot + LzariState::kLiterals> child_;  // a root has only a right one
    std::array<uint16_t, kNil + 1> parent_;
};

class LzariEncoder : Pinned {
public:
    explicit LzariEncoder(StagingWriter& out) : coder_(out) {}

    void Write(ByteView bytes);
    void Finish();

private:
    void Begin();
    void Code();
    void Advance(uint8_t byte);
    void Drain();
    int Oldest() const { return LzariState::Wrap(state_.position + kLzariLookAhead); }

    LzariState state_;
    LzariMatchFinder finder_;
    ArithmeticEncoder coder_;
    LzariMatchFinder::Match match_;  // of the string at the position
    int ahead_ = 0;                  // bytes in the look-ahead
    int toPass_ = 0;                 // positions that the last symbol covers and that are still ahead
};

class LzariDecoder : Pinned {
public:
    // Reads nothing until the first byte is asked for.
    explicit LzariDecoder(StagingReader& in) : coder_(in) {}

    uint8_t U8();

private:
    uint8_t Keep(uint8_t byte);
    int ReadDistance();

    LzariState state_;
    ArithmeticDecoder coder_;
    bool primed_ = false;
    int distance_ = 0;
    int toCopy_ = 0;
};

}  // namespace mivo
