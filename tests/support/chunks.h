// A source of bytes in chunks of chosen sizes, as a container hands them to a decoder.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "fileio/byte_reader.h"

namespace mivo::test {

// The chunks take the sizes in turn, and the last is what is left. Each is a block of its own, in which ASan sees a
// read past the end.
class SplitChunks final : public ChunkSource {
public:
    SplitChunks(ByteView bytes, std::vector<size_t> sizes) : rest_(bytes), sizes_(std::move(sizes)) {}

    ByteView NextChunk() override {
        const ByteView next = rest_.first(std::min(rest_.size(), sizes_[taken_++ % sizes_.size()]));
        rest_ = rest_.subspan(next.size());
        chunk_ = std::make_unique<uint8_t[]>(next.size());
        std::ranges::copy(next, chunk_.get());
        return {chunk_.get(), next.size()};
    }

private:
    ByteView rest_;
    std::vector<size_t> sizes_;
    size_t taken_ = 0;
    std::unique_ptr<uint8_t[]> chunk_;
};

}  // namespace mivo::test
