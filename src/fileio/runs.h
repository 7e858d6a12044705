// What the run-length schemes have in common, besides RowBuilder: finding runs, and runs that cross rows.
#pragma once

#include <algorithm>

#include "core/memory.h"

namespace mivo {

struct RunLimits {
    size_t run;
    size_t literals;
    size_t shortestRun = 2;
};

// Cuts a row into runs of equal bytes and groups of the bytes between them, each within its limits.
// Calls literals(ByteView) and run(value, count), in the order of the row.
template <class Literals, class Run>
void SplitIntoRuns(ByteView row, RunLimits limits, Literals literals, Run run) {
    size_t pending = 0;  // where the literals begin that have not been handed over
    const auto flush = [&](size_t end) {
        if (end > pending) literals(row.subspan(pending, end - pending));
        pending = end;
    };
    for (size_t at = 0, count = 0; at < row.size(); at += count) {
        const size_t longest = std::min(limits.run, row.size() - at);
        for (count = 1; count < longest && row[at + count] == row[at];) ++count;
        if (count < limits.shortestRun) count = 1;
        if (count > 1 || at - pending == limits.literals) flush(at);
        if (count > 1) {
            run(row[at], count);
            pending += count;
        }
    }
    flush(row.size());
}

// The PackBits encoder. The decoder is UnpackBits, in row_builder.h.
class RowPacker {
public:
    explicit RowPacker(size_t shortestRun) : limits_{kLongest, kLongest, shortestRun} {}

    // The most that a row can come to when the shortest run is 3.
    static constexpr size_t LargestSize(size_t rowSize) { return rowSize + CeilDiv(rowSize, kLongest); }

    // Good until the next call.
    ByteView Pack(ByteView row) {
        packed_.resize(2 * row.size());
        auto next = packed_.begin();
        const auto put = [&](size_t count, ByteView bytes) {
            *next++ = static_cast<uint8_t>(count);
            next = std::ranges::copy(bytes, next).out;
        };
        SplitIntoRuns(
            row, limits_, [&](ByteView literals) { put(literals.size() - 1, literals); },
            [&](uint8_t value, size_t count) { put(1 - count, {&value, 1}); });
        return {packed_.begin(), next};
    }

private:
    static constexpr size_t kLongest = 127;

    RunLimits limits_;
    Bytes packed_;
};

// Cuts rows out of runs that take no notice of where a row ends: what is too much for one row begins the next.
class CrossingRuns {
public:
    CrossingRuns(size_t rowSize, size_t longestRun) : buffer_(rowSize + longestRun), longestRun_(longestRun) {}

    // The next `size` bytes, at most a row. decodeRun(ByteSpan) puts one run at the start of a span of `longestRun`
    // bytes and returns its length.
    template <class DecodeRun>
    ByteSpan Next(size_t size, DecodeRun decodeRun) {
        const ByteSpan buffer = buffer_;
        CopyBytes(buffer, surplus_);
        size_t filled = surplus_.size();
        while (filled < size) filled += decodeRun(buffer.subspan(filled, longestRun_));
        surplus_ = buffer.subspan(size, filled - size);
        return buffer.first(size);
    }

    // How far the last run went beyond them.
    size_t Surplus() const { return surplus_.size(); }

private:
    Bytes buffer_;
    size_t longestRun_;
    ByteView surplus_;
};

}  // namespace mivo
