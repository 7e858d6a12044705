// The benchmark: each workload is timed in turn with a peer that does the same work. A file adds rows to the table by
// defining `Workload`s, as tiff.cpp does in a few lines each: the race runs both sides, and then what they made is
// checked. Both sides go through their public calls and allocate their output inside the timed part.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "support/pictures.h"

namespace mivo::bench {

struct Sides {
    std::function<void()> prepare = [] {};  // untimed, before each round: restores what is changed in place
    std::function<void()> ours;
    std::function<void()> peer;
};

class Race {
public:
    // Afterwards the outputs of both sides are those of the last round, ready to be checked.
    void Run(const Sides& sides);

    double OurMilliseconds() const { return ours_.milliseconds; }
    double PeerMilliseconds() const { return peer_.milliseconds; }
    // The most that a side held during a round beyond what it held when the round began.
    int64_t OurPeakBytes() const { return ours_.bytes; }
    int64_t PeerPeakBytes() const { return peer_.bytes; }

    // A side's median over the rounds.
    struct Cost {
        double milliseconds = 0;
        int64_t bytes = 0;
    };

    // For a row that writes a file or a compressed stream: the bytes that each side wrote.
    void Wrote(size_t ours, size_t peer) { written_ = {ours, peer}; }
    const std::optional<std::pair<size_t, size_t>>& Written() const { return written_; }

    // For a row that chooses its peer as it runs, such as a preset that fits the input.
    void NamePeer(std::string name) { peerName_ = std::move(name); }
    const std::string& PeerName() const { return peerName_; }

private:
    Cost ours_;
    Cost peer_;
    std::optional<std::pair<size_t, size_t>> written_;
    std::string peerName_;
};

// What the program holds in malloc's blocks, which hold the stand-in's global memory and mappings too: the bytes held
// now, from which the peak starts again, and the most held since.
int64_t StartPeak();
int64_t PeakBytes();

// A row of the table. `limit` is the highest ratio of our time to the peer's that is accepted.
struct Workload {
    Workload(const char* name, const char* peer, double limit, void (*run)(Race&));

    const char* name;
    const char* peer;
    double limit;
    void (*run)(Race&);
};

// Ends the benchmark if a call failed or an output is wrong.
void Require(bool condition, std::source_location where = std::source_location::current());

// A line to print after the table, for what a row measures beside the time.
void Note(std::string line);

// Rows from the top down, without padding.
struct Raster {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<uint8_t> bytes;

    std::span<const uint8_t> Row(int y) const { return std::span(bytes).subspan(y * stride, stride); }
};

// Photographs of 2560 x 1600 as R, G, B bytes. The smooth one, a macro shot against soft focus, is also photo.ppm in
// the working folder; the busy one, full of edges and fine texture, is busy.ppm.
const Raster& Photo();
const Raster& BusyPhoto();

// An A4 page of text at 300 dpi, 8 pixels to the byte from the top bit, 1 for black; also page.pbm.
const Raster& Page();

// The same as new bitmaps. The page's palette is white, black.
test::Bitmap PhotoBitmap(const Raster& photo, int order = OrderBgr, int view = ViewBottomUp);
test::Bitmap PageBitmap(int view = ViewBottomUp);

}  // namespace mivo::bench
