// Adaptive arithmetic coding over a range of 17 bits, the back end of the LZARI coder.
#pragma once

#include <emmintrin.h>

#include <array>
#include <numeric>

#include "codecs/staging.h"
#include "fileio/bits.h"

namespace mivo {

// The share [from, to) of `total`.
struct Share {
    uint32_t from;
    uint32_t to;
    uint32_t total;
};

// Symbols ranked from 1 by falling frequency. The first rank has the top of the interval.
template <int Symbols>
class LzariModel {
public:
    LzariModel() {
        std::iota(rankOf_.begin(), rankOf_.end(), 1);
        std::iota(symbolAt_.begin() + 1, symbolAt_.end(), 0);
        std::fill(frequency_.begin() + 1, frequency_.end(), 1);
        Accumulate();
    }

    int RankOf(int symbol) const { return rankOf_[symbol]; }
    int SymbolAt(int rank) const { return symbolAt_[rank]; }
    uint32_t Total() const { return total_; }

    Share ShareOf(int rank) const {
        const uint32_t from = afterGroup_[rank / kGroup] + afterInGroup_[rank];
        return {from, from + frequency_[rank], total_};
    }

    // The rank whose share holds `point`, which is below the total.
    int RankAt(uint32_t point) const {
        const int group = CountAbove<kGroups>(afterGroup_.data(), point);
        return group * kGroup + CountAbove<kGroup>(&afterInGroup_[group * kGroup], point - afterGroup_[group]);
    }

    void Update(int rank) {
        if (total_ >= kFrequencyLimit) Halve();
        int first = rank;
        while (frequency_[first] == frequency_[first - 1]) --first;
        std::swap(rankOf_[symbolAt_[first]], rankOf_[symbolAt_[rank]]);
        std::swap(symbolAt_[first], symbolAt_[rank]);
        ++frequency_[first];
        ++total_;
        IncrementFirst<kGroups>(afterGroup_.data(), first / kGroup);
        IncrementFirst<kGroup>(&afterInGroup_[first / kGroup * kGroup], first % kGroup);
    }

private:
    static constexpr uint32_t kFrequencyLimit = INT16_MAX;
    static constexpr int kLanes = 8;
    static constexpr int kGroup = 16;
    static constexpr int kGroups = RoundUp(Symbols / kGroup + 1, kLanes);

    // Of sums that never rise, how many exceed `point`.
    template <int Count>
    static int CountAbove(const uint16_t* sums, uint32_t point) {
        const __m128i limit = _mm_set1_epi16(static_cast<int16_t>(point));
        uint32_t above = 0;
        for (int i = 0; i < Count; i += kLanes) {
            const __m128i greater = _mm_cmpgt_epi16(LoadUnaligned<__m128i>(sums + i), limit);
            above |= static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(greater, _mm_setzero_si128()))) << i;
        }
        return std::countr_one(above);
    }

    template <int Count>
    static void IncrementFirst(uint16_t* sums, int count) {
        const __m128i limit = _mm_set1_epi16(static_cast<int16_t>(count));
        for (int i = 0; i < Count; i += kLanes) {
            const __m128i places = _mm_add_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(i));
            StoreUnaligned(sums + i, _mm_sub_epi16(LoadUnaligned<__m128i>(sums + i), _mm_cmplt_epi16(places, limit)));
        }
    }

    void Halve() {
        for (uint16_t& frequency : frequency_) frequency = (frequency + 1) / 2;
        Accumulate();
    }

    void Accumulate() {
        total_ = 0;
        for (int rank = Symbols; rank >= 0; --rank) {
            if (rank % kGroup == kGroup - 1) afterGroup_[rank / kGroup] = total_;
            afterInGroup_[rank] = total_ - afterGroup_[rank / kGroup];
            total_ += frequency_[rank];
        }
    }

    std::array<uint16_t, Symbols> rankOf_{};
    std::array<uint16_t, Symbols + 1> symbolAt_{};
    std::array<uint16_t, Symbols + 1> frequency_{};  // that of rank 0 stays 0
    // The frequencies of all later ranks, summed in two levels so that a search or an update takes a few vectors.
    std::array<uint16_t, kGroups> afterGroup_{};
    std::array<uint16_t, kGroups * kGroup> afterInGroup_{};
    uint32_t total_ = 0;
};

// What encoder and decoder both know. Between symbols it is wider than a quarter, so no share is ever empty.
class CodingInterval {
public:
    static constexpr int kBits = 17;
    static constexpr uint32_t kWhole = 1 << kBits;

    // A raw bit has the lower half if it is 1.
    static Share ShareOfBit(uint32_t bit) { return {1 - bit, 2 - bit, 2}; }

    uint32_t Low() const { return low_; }
    uint32_t Range() const { return range_; }

    // Returns how far the low end has risen.
    uint32_t Narrow(Share share) {
        const uint32_t rise = range_ * share.from / share.total;
        range_ = range_ * share.to / share.total - rise;
        low_ += rise;
        return rise;
    }

    // Doubles the interval while it lies in one half: once for each leading bit that its ends share.
    int ShiftOutSettled() { return Widen(std::countl_zero(low_ ^ Last()) - (32 - kBits), kWhole); }

    // After that, doubles it while it lies in the two middle quarters: while its ends begin 01 and 10.
    int ShiftOutMiddle() { return Widen(std::countl_one((low_ & ~Last()) << (33 - kBits)), kWhole / 2); }

private:
    uint32_t Last() const { return low_ + range_ - 1; }

    int Widen(int doublings, uint32_t lowLimit) {
        low_ = (low_ << doublings) & (lowLimit - 1);
        range_ <<= doublings;
        return doublings;
    }

    uint32_t low_ = 0;
    uint32_t range_ = kWhole;
};

class ArithmeticEncoder {
public:
    explicit ArithmeticEncoder(StagingWriter& out) : out_(out) {}

    template <int Symbols>
    void Encode(LzariModel<Symbols>& model, int symbol) {
        const int rank = model.RankOf(symbol);
        Narrow(model.ShareOf(rank));
        model.Update(rank);
    }

    void EncodeBit(uint32_t bit) { Narrow(CodingInterval::ShareOfBit(bit)); }

    // Two more bits name a quarter that lies inside the interval, whatever follows them.
    void Finish() {
        ++pending_;
        Emit(interval_.Low() >= CodingInterval::kWhole / 4);
        out_.Flush();
    }

private:
    void Narrow(Share share) {
        interval_.Narrow(share);
        const uint32_t low = interval_.Low();
        if (const int settled = interval_.ShiftOutSettled(); settled > 0) {
            Emit(low >> (CodingInterval::kBits - 1));
            out_.Write(low % (CodingInterval::kWhole / 2) >> (CodingInterval::kBits - settled), settled - 1);
            out_.FlushWholeBytes();
        }
        pending_ += interval_.ShiftOutMiddle();
    }

    void Emit(uint32_t bit) {
        out_.Write(bit, 1);
        for (; pending_ > 0; --pending_) out_.Write(bit ^ 1, 1);
    }

    BitWriter<BitOrder::MsbFirst, StagingWriter> out_;
    CodingInterval interval_;
    uint64_t pending_ = 0;  // bits that will be the opposite of the next one to be settled
};

// Any bits decode to something: the code value cannot leave the interval.
class ArithmeticDecoder {
public:
    explicit ArithmeticDecoder(StagingReader& in) : in_(in) {}

    void Prime() { offset_ = in_.Read(CodingInterval::kBits); }

    template <int Symbols>
    int Decode(LzariModel<Symbols>& model) {
        const int rank = model.RankAt(PointIn(model.Total()));
        const int symbol = model.SymbolAt(rank);
        Narrow(model.ShareOf(rank));
        model.Update(rank);
        return symbol;
    }

    uint32_t DecodeBit() {
        const uint32_t bit = 1 - PointIn(2);
        Narrow(CodingInterval::ShareOfBit(bit));
        return bit;
    }

private:
    uint32_t PointIn(uint32_t total) const { return ((offset_ + 1) * total - 1) / interval_.Range(); }

    void Narrow(Share share) {
        offset_ -= interval_.Narrow(share);
        int doublings = interval_.ShiftOutSettled();
        doublings += interval_.ShiftOutMiddle();
        offset_ = offset_ << doublings | in_.Read(doublings);
    }

    LazyBitReader<StagingReader> in_;
    CodingInterval interval_;
    uint32_t offset_ = 0;  // of the code value from the low end
};

}  // namespace mivo
