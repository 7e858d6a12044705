/*
 * Serves reads from a window of bytes at hand and refills it from the stream when it runs short.
 * Peek calls Refill, and Take builds on Peek; most other reads go through these two. Position is
 * worked out from the window's start and the cursor, so whatever replaces the window must call
 * Point to set both pointers again.
 */
#include "fileio/byte_reader.h"

#include <algorithm>
#include <cstring>

namespace mivo {

ByteReader::ByteReader(Stream& stream) : stream_(stream), size_(stream.Size()), limit_(size_) {}

void ByteReader::Rewind() {
    order_ = std::endian::little;
    Select(0, size_);
}

void ByteReader::Select(int64_t position, int64_t count) {
    // The limit comes first, because Seek ends in Point, which derives `end_` from it.
    limit_ = std::min(size_, position + count);
    Seek(position);
}

void ByteReader::Seek(int64_t position) {
    Require(position >= 0, ErrSeek);
    // A target inside the window, or just at its end, keeps the bytes. Otherwise the window is
    // emptied, and nothing is read until bytes are asked for.
    if (position < windowStart_ || position > windowStart_ + std::ssize(window_)) {
        window_ = {};
        windowStart_ = position;
    }
    Point(position);
}

void ByteReader::Point(int64_t position) {
    const int64_t offset = position - windowStart_;
    next_ = window_.data() + offset;
    // The lower bound keeps `end_` from falling before `next_`: at position 150 with a limit of
    // 100, both are equal and nothing can be read.
    end_ = window_.data() + std::clamp<int64_t>(limit_ - windowStart_, offset, std::ssize(window_));
}

void ByteReader::Refill(size_t count) {
    const int64_t position = Position();
    const auto kept = static_cast<size_t>(end_ - next_);
    const auto remaining = static_cast<size_t>(Remaining());
    // All that is left is already at hand, so Peek returns fewer bytes than it was asked for.
    if (kept == remaining) return;
    if (!stream_.Contents().empty()) {
        window_ = stream_.Contents();
        windowStart_ = 0;
        Point(position);
        return;
    }

    if (kept > 0) CopyBytes(buffer_, {next_, kept});
    window_ = {};  // and so it stays if the read fails
    windowStart_ = position;
    Point(position);
    // With 3 bytes kept, 4 wanted and 100000 remaining, the size is 32768, of which 32765 are read
    // behind the kept ones.
    const size_t size = std::min(std::max(count, kBufferSize), remaining);
    if (buffer_.size() < size) buffer_.resize(size);
    const ByteSpan fresh = ByteSpan(buffer_).subspan(kept, size - kept);
    const size_t read = stream_.ReadAt(position + static_cast<int64_t>(kept), fresh);
    window_ = ByteView(buffer_).first(kept + read);
    if (read < fresh.size()) limit_ = size_ = position + std::ssize(window_);  // it is shorter than it claimed
    Point(position);
}

uint32_t ByteReader::Number(size_t size) {
    const ByteView bytes = Take(size);
    uint32_t value = 0;
    // The bytes 12 34 give 0x1234 in big-endian order and 0x3412 in little-endian order.
    for (size_t i = 0; i < size; ++i) value = value << 8 | bytes[order_ == std::endian::big ? i : size - 1 - i];
    return value;
}

void ByteReader::Read(ByteSpan bytes) {
    const auto held = static_cast<size_t>(end_ - next_);
    if (bytes.size() <= held || bytes.size() < kBufferSize || !stream_.Contents().empty()) {
        const ByteView source = Take(bytes.size());
        if (!source.empty()) std::memcpy(bytes.data(), source.data(), source.size());
        return;
    }
    // Beyond what is at hand, the bytes come straight from the stream, in the pieces that a refill would read.
    Require(static_cast<int64_t>(bytes.size()) <= Remaining(), endStatus_);
    const int64_t position = Position();
    if (held > 0) std::memcpy(bytes.data(), next_, held);
    for (size_t done = held; done < bytes.size();) {
        const ByteSpan piece = bytes.subspan(done, std::min(kBufferSize, bytes.size() - done));
        const size_t read = stream_.ReadAt(position + static_cast<int64_t>(done), piece);
        done += read;
        if (read < piece.size()) {
            limit_ = size_ = position + static_cast<int64_t>(done);  // it is shorter than it claimed
            Point(position);
            Fail(endStatus_);
        }
    }
    Seek(position + std::ssize(bytes));
}

bool ByteReader::Match(std::string_view text) {
    const auto same = [](uint8_t byte, char letter) { return byte == static_cast<uint8_t>(letter); };
    if (!std::ranges::equal(Peek(text.size()), text, same)) return false;
    next_ += text.size();
    return true;
}

ByteView ByteReader::NextChunk() {
    // This refills only an empty window. At the end of the data, Take is asked for 0 bytes and so
    // returns an empty chunk instead of throwing.
    Peek(1);
    return Take(end_ - next_);
}

}  // namespace mivo
