// Finding a palette's entry for a colour by the colour's top five bits in each channel.
#pragma once

#include "core/palette.h"

namespace mivo {

inline constexpr int kColorKeys = MatchTableSize;

// The key of a pixel of 32 bits in B,G,R order: five bits each of red (at the top), green and blue.
constexpr unsigned ColorKey(uint32_t pixel) {
    return (pixel >> 9 & 0x7C00) | (pixel >> 6 & 0x3E0) | (pixel >> 3 & 0x1F);
}

constexpr unsigned ColorKey(Rgb color) {
    return color.red >> 3 << 10 | color.green >> 3 << 5 | color.blue >> 3;
}

// The red, green and blue fields of a key.
constexpr std::array<unsigned, 3> FieldsOf(unsigned key) {
    return {key >> 10, key >> 5 & 0x1F, key & 0x1F};
}

// For each key 1 + a palette index, or 0 when that is not known. Empty when there is no table.
using MatchTable = std::span<uint32_t>;

// The table that the caller has installed with MV_SetUserMatchTable.
MatchTable UserMatchTable();

// A palette entry as a pixel of 32 bits in B,G,R order, with its index in the spare byte.
using Match = uint32_t;

constexpr Match ToMatch(RGBQUAD entry, unsigned index) {
    return entry.rgbBlue | entry.rgbGreen << 8 | entry.rgbRed << 16 | index << 24;
}
constexpr uint8_t IndexOf(Match match) {
    return static_cast<uint8_t>(match >> 24);
}

// Searches the palette at most once for each key. Entries marked EntryReserved or EntryFree are never chosen, unless
// there are no others.
class NearestCache {
public:
    // What `shared` knows is used in place of a search, if it names an entry that may be chosen. What it does not know
    // is written into it.
    NearestCache(PaletteView palette, MatchTable shared);

    Match Find(uint32_t pixel) {
        const Match match = matches_[ColorKey(pixel)];
        return match != unknown_ ? match : Learn(ColorKey(pixel));
    }

private:
    static constexpr int kSearch = -1;

    Match Learn(unsigned key, int candidate = kSearch);

    Palette palette_;
    Palette candidates_;
    std::array<uint8_t, kMaxColors> indexOfCandidate_;
    std::array<bool, kMaxColors> isCandidate_{};
    int candidateCount_ = 0;
    MatchTable shared_;
    Match unknown_;  // entry 0 with a colour that it does not have
    std::array<Match, kColorKeys> matches_;
};

}  // namespace mivo
