/*
 * Compresses and restores bytes by replacing repeats with a length and a distance into an
 * 8192-byte ring. The encoder codes nothing until its 256-byte look-ahead is full or Finish is
 * called. From then on the position moves by one byte at a time, and its string enters the trees
 * even inside a coded match. The decoder keeps the same ring and position, so the start state,
 * symbol numbers and order of coder calls must change on both sides together.
 */
#include "codecs/lzari.h"

namespace mivo {
namespace {

// Equal bytes cancel in the XOR, and on a little-endian machine the lowest set bit lies in the
// first byte that differs: bit 16 means two more equal bytes. A string at position 8191 ends on
// the last byte of the ring array.
int CommonLength(const uint8_t* a, const uint8_t* b) {
    for (int i = 0; i < kLzariLookAhead; i += sizeof(size_t)) {
        const size_t difference = LoadUnaligned<size_t>(a + i) ^ LoadUnaligned<size_t>(b + i);
        if (difference != 0) return i + std::countr_zero(difference) / 8;
    }
    return kLzariLookAhead;
}

}  // namespace

LzariMatchFinder::LzariMatchFinder() {
    child_.fill({kNil, kNil});
    parent_.fill(kNil);
}

void LzariMatchFinder::Link(int parent, int side, int node) {
    child_[parent][side] = node;
    parent_[node] = parent;
}

// Clearing the old node's parent marks it as outside the trees, so that a later Delete skips it.
void LzariMatchFinder::TakePlace(int old, int node) {
    const int parent = std::exchange(parent_[old], kNil);
    Link(parent, child_[parent][Right] == old ? Right : Left, node);
}

LzariMatchFinder::Match LzariMatchFinder::Insert(const uint8_t* ring, int node) {
    Match best;
    int other = kFirstRoot + ring[node];
    int side = Right;
    while (child_[other][side] != kNil) {
        other = child_[other][side];
        const Match match = {CommonLength(ring + node, ring + other), LzariState::Wrap(node - other)};
        if (match.length == kLzariLookAhead) {
            for (const int each : {Left, Right}) Link(node, each, child_[other][each]);
            TakePlace(other, node);
            return match;
        }
        const bool better = match.length == best.length ? match.distance < best.distance : match.length > best.length;
        if (match.length >= kLzariShortestMatch && better) best = match;
        side = ring[node + match.length] > ring[other + match.length] ? Right : Left;
    }
    child_[node] = {kNil, kNil};
    Link(other, side, node);
    return best;
}

void LzariMatchFinder::Delete(int node) {
    if (parent_[node] == kNil) return;
    const auto [left, right] = child_[node];
    if (left == kNil || right == kNil) return TakePlace(node, right == kNil ? left : right);

    // The greatest string of the left subtree moves up. Its own left child goes to its parent
    // first, because the next Link overwrites that entry.
    int heir = left;
    while (child_[heir][Right] != kNil) heir = child_[heir][Right];
    if (heir != left) {
        Link(parent_[heir], Right, child_[heir][Left]);
        Link(heir, Left, left);
    }
    Link(heir, Right, right);
    TakePlace(node, heir);
}

void LzariEncoder::Write(ByteView bytes) {
    for (const uint8_t byte : bytes) {
        if (ahead_ == kLzariLookAhead) {
            Advance(byte);
        } else {
            state_.ring[state_.position + ahead_++] = byte;
            if (ahead_ < kLzariLookAhead) continue;
            Begin();
        }
        if (toPass_ == 0) Code();
    }
}

void LzariEncoder::Finish() {
    if (ahead_ < kLzariLookAhead) Begin();
    while (ahead_ > 0) {
        if (toPass_ == 0) Code();
        Drain();
    }
    coder_.Finish();
}

// The first matches may reach back into the zeros that the ring starts with.
void LzariEncoder::Begin() {
    for (int back = 1; back <= kLzariLookAhead; ++back) finder_.Insert(state_.ring.data(), state_.position - back);
    match_ = finder_.Insert(state_.ring.data(), state_.position);
}

void LzariEncoder::Code() {
    // Near the end a match can run on into old ring bytes, so it is cut to the input that remains;
    // below 3 it becomes a literal.
    toPass_ = std::min(match_.length, ahead_);
    if (toPass_ < kLzariShortestMatch) {
        toPass_ = 1;
        return coder_.Encode(state_.symbols, state_.ring[state_.position]);
    }
    // Distance 6 is coded as 5, binary 101: the bit count 3, then 1, 0, 1 from the lowest bit up.
    // Distance 1 needs no bits.
    unsigned distance = match_.distance - 1;
    coder_.Encode(state_.symbols, LzariState::kLengthBias + toPass_);
    coder_.Encode(state_.distanceBits, std::bit_width(distance));
    for (; distance != 0; distance >>= 1) coder_.EncodeBit(distance & 1);
}

void LzariEncoder::Advance(uint8_t byte) {
    const int oldest = Oldest();
    // Of the strings in the trees, only this one contains the byte about to be overwritten, so
    // removing it keeps the others in order.
    finder_.Delete(oldest);
    state_.ring[oldest] = byte;
    if (oldest < kLzariLookAhead - 1) state_.ring[oldest + kLzariRingSize] = byte;
    state_.position = LzariState::Wrap(state_.position + 1);
    match_ = finder_.Insert(state_.ring.data(), state_.position);
    --toPass_;
}

// With no more input, the oldest byte stays where it is.
void LzariEncoder::Drain() {
    Advance(state_.ring[Oldest()]);
    --ahead_;
}

uint8_t LzariDecoder::U8() {
    if (toCopy_ == 0) {
        if (!std::exchange(primed_, true)) coder_.Prime();
        const int symbol = coder_.Decode(state_.symbols);
        if (symbol < LzariState::kLiterals) return Keep(symbol);
        toCopy_ = symbol - LzariState::kLengthBias;
        distance_ = ReadDistance();
    }
    --toCopy_;
    // Source and target move on together, so a copy may overlap itself: distance 1 repeats the
    // last byte.
    return Keep(state_.ring[LzariState::Wrap(state_.position - distance_)]);
}

uint8_t LzariDecoder::Keep(uint8_t byte) {
    state_.ring[state_.position] = byte;
    state_.position = LzariState::Wrap(state_.position + 1);
    return byte;
}

int LzariDecoder::ReadDistance() {
    const int bits = coder_.Decode(state_.distanceBits);
    int distance = 1;
    for (int bit = 0; bit < bits; ++bit) distance += coder_.DecodeBit() << bit;
    return distance;
}

}  // namespace mivo
