// What the run-length schemes have in common, besides RowBuilder: finding runs, and runs that cross rows.
#pragma once

#include <algorithm>

#include "core/memory.h"

namespace mivo {

struct RunLimits {
    size_t run;
    size_t literals;
};

// Cuts a row into runs of two or more equal bytes and groups of the bytes between them, neither longer than its limit.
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
        if (count > 1 || at - pending == limits.literals) flush(at);
        if (count > 1) {
            run(row[at], count);
            pending += count;
        }
    }
    flush(row.size());
}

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

private:
    Bytes buffer_;
    size_t longestRun_;
    ByteView surplus_;
};

}  // namespace mivo
