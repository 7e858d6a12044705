#include "jpeg/entropy_reader.h"

#include "jpeg/markers.h"

namespace mivo::jpeg {
namespace {

constexpr int kMarkerSize = 2;

uint16_t ValueMask(unsigned symbol) {
    return (1u << symbol % 16) - 1;
}

}  // namespace

void HuffmanDecoder::JpegBuildHuffmanDecoder(const HuffmanTable& table) {
    if (table_ == table) return;
    table_ = table;
    entries_ = {};
    limits_ = {};
    int place = 0;
    JpegGenerateHuffmanCodes(table, [&](uint8_t symbol, unsigned code, int length) {
        limits_[length] = (code + 1) << (kMaxCodeLength - length);
        offsets_[length] = place++ - static_cast<int>(code);
        const unsigned total = length + symbol % 16;
        if (length > kLookahead || total > BitCursor::kRefilledBits) return;
        const Entry entry = {static_cast<uint8_t>(total), static_cast<uint8_t>(symbol / 16), ValueMask(symbol)};
        std::fill_n(&entries_[code << (kLookahead - length)], 1 << (kLookahead - length), entry);
    });
}

HuffmanDecoder::Entry HuffmanDecoder::FindLongCode(unsigned bits) const {
    // A shorter code comes here only with a value of more bits than a word is sure to have left.
    for (uint8_t length = BitCursor::kRefilledBits - kLongestRun + 1; length <= kMaxCodeLength; ++length) {
        if (bits >= limits_[length]) continue;
        const uint8_t symbol = table_->symbols[static_cast<int>(bits >> (kMaxCodeLength - length)) + offsets_[length]];
        return {length, static_cast<uint8_t>(symbol / 16), ValueMask(symbol)};
    }
    Fail(ErrJpegData);
}

BitCursor EntropyReader::Start() {
    const BitCursor start = Resume();
    // Some writers leave the marker that ends one strip at the start of the next.
    return end_ == start.next && StopsAtRestart() ? JpegProcessRestart(start) : start;
}

BitCursor EntropyReader::Resume() {
    stop_.reset();
    end_ = data_.data();
    JpegRefillInput();
    return {data_.data()};
}

BitCursor EntropyReader::Supply(BitCursor at) {
    CheckNotPastEnd(at);
    if (stop_) return at;
    const ByteView unread(at.next, end_);
    CopyBytes(data_, unread);
    at.next = data_.data();
    end_ = data_.data() + unread.size();
    JpegRefillInput();
    return at;
}

bool EntropyReader::StopsAtRestart() const {
    return stop_ && IsRestart(*stop_);
}

bool EntropyReader::RestartsHere(const BitCursor& at, bool counted, bool fillMayPass) const {
    const ptrdiff_t left = BitsLeft(at);
    if (!stop_ || left >= kStrayBits) return false;
    // Fewer than a byte of ones is fill; anything else before the stop holds data.
    const bool onlyFill = left < kFillBits && (left <= 0 || BitCursor(at).Read(left) == (1u << left) - 1);
    if (counted) {
        if (StopsAtRestart()) return true;
        Require(!fillMayPass || !onlyFill || *stop_ != kEoi, ErrJpegData);
        return false;
    }
    if (fillMayPass) Require(!StopsAtRestart(), ErrJpegData);
    return StopsAtRestart() && onlyFill;
}

BitCursor EntropyReader::JpegProcessRestart(const BitCursor& at) {
    CheckNotPastEnd(at);
    in_.Take(kMarkerSize);
    return Resume();
}

void EntropyReader::SkipRestOfScan() {
    while (!stop_ || IsRestart(*stop_)) {
        if (stop_) in_.Take(kMarkerSize);
        Resume();
    }
}

void EntropyReader::JpegRefillInput() {
    const uint8_t* const full = data_.data() + kCapacity;
    while (!stop_ && end_ < full) {
        const ByteView coded = in_.Peek(full - end_);
        const void* prefix =
            coded.empty() ? nullptr : std::memchr(coded.data(), kMarkerPrefix ^ scramble_, coded.size());
        const ByteView plain = in_.Take(prefix ? static_cast<const uint8_t*>(prefix) - coded.data() : coded.size());
        end_ = scramble_ == 0
                   ? std::ranges::copy(plain, end_).out
                   : std::ranges::transform(plain, end_, [key = scramble_](uint8_t byte) { return byte ^ key; }).out;
        if (prefix || coded.empty()) ReadPrefixedByte();
    }
    // Until the stop is in the buffer, an MCU must not run past its end. After that, every MCU whose first word
    // reaches the stop is one that a restart or the end of the data may come before.
    lowMark_ = end_ - std::min<ptrdiff_t>(end_ - data_.data(), stop_ ? sizeof(size_t) : kMcuBytes);
}

void EntropyReader::ReadPrefixedByte() {
    const ByteView pair = in_.Peek(kMarkerSize);
    const uint8_t code = pair.size() < kMarkerSize ? kEoi : pair[1] ^ scramble_;
    if (code == kStuffed) {
        *end_++ = kMarkerPrefix;
        in_.Take(kMarkerSize);
    } else if (code == kMarkerPrefix) {  // fill before a marker
        in_.Take(1);
    } else {
        stop_ = code;
    }
}

}  // namespace mivo::jpeg
