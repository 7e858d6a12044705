/*
 * Maps colours to palette entries by 15-bit keys and remembers each answer. The cache first
 * gathers the entries that may be chosen and enters their own colours; Learn fills in the other
 * keys as Find meets them, asking the shared table before it searches. The exported functions
 * make, install and free such a table, and UserMatchTable wraps the installed pointer as a span.
 */
#include "color/match.h"

#include <algorithm>

namespace mivo {
namespace {

uint32_t* userMatchTable = nullptr;

bool MayBeChosen(RGBQUAD entry) {
    return !(entry.rgbReserved & (EntryReserved | EntryFree));
}

// The nearest entry to the darkest of the colours that share the key.
int NearestToKey(PaletteView palette, unsigned key) {
    const auto [red, green, blue] = FieldsOf(key);
    const auto channel = [](unsigned field) { return static_cast<uint8_t>(field << 3); };
    return FindNearestPaletteIndex(palette, {channel(red), channel(green), channel(blue)});
}

}  // namespace

MatchTable UserMatchTable() {
    return userMatchTable ? MatchTable(userMatchTable, kColorKeys) : MatchTable();
}

// No real match equals unknown_: entry 0 differs from it in the lowest bit of blue, the others in
// the index byte. As it is computed from palette_, that member must stay declared before it.
NearestCache::NearestCache(PaletteView palette, MatchTable shared)
    : palette_(ToPalette(palette)), shared_(shared), unknown_(ToMatch(palette_[0], 0) ^ 1) {
    const bool restricted = std::ranges::any_of(palette, MayBeChosen);
    for (size_t index = 0; index < palette.size(); ++index) {
        if (restricted && !MayBeChosen(palette[index])) continue;
        isCandidate_[index] = true;
        indexOfCandidate_[candidateCount_] = static_cast<uint8_t>(index);
        candidates_[candidateCount_++] = palette[index];
    }
    // The palette's own colours stand for themselves; of two that share a key, the earlier.
    matches_.fill(unknown_);
    // A search could miss an exact colour. With blues 7 and 15 in the palette, key 1 would be
    // searched for as blue 8, which is closer to 7. A usable answer in the shared table still goes
    // first.
    for (int candidate = 0; candidate < candidateCount_; ++candidate) {
        const unsigned key = ColorKey(ToRgb(candidates_[candidate]));
        if (matches_[key] == unknown_) Learn(key, candidate);
    }
}

Match NearestCache::Learn(unsigned key, int candidate) {
    // An unknown key's 0 wraps round to the largest unsigned value and so fails the range test,
    // which also keeps isCandidate_ from being read out of bounds.
    unsigned index = shared_.empty() ? kMaxColors : shared_[key] - 1;
    if (index >= kMaxColors || !isCandidate_[index]) {
        if (candidate == kSearch) candidate = NearestToKey(PaletteView(candidates_).first(candidateCount_), key);
        index = indexOfCandidate_[candidate];
        if (!shared_.empty() && shared_[key] == 0) shared_[key] = index + 1;
    }
    return matches_[key] = ToMatch(palette_[index], index);
}

}  // namespace mivo

using namespace mivo;

unsigned* MV_API MV_CreateUserMatchTable(const RGBQUAD* palette, int count) {
    if (!palette || count < 1 || count > kMaxColors) return nullptr;
    auto* table = static_cast<unsigned*>(MemAlloc(kColorKeys * sizeof(unsigned)));
    if (!table) return nullptr;
    for (unsigned key = 0; key < kColorKeys; ++key) table[key] = 1 + NearestToKey(PaletteView(palette, count), key);
    return table;
}

// The table installed before is returned, not freed; null uninstalls.
unsigned* MV_API MV_SetUserMatchTable(unsigned* table) {
    return std::exchange(userMatchTable, table);
}

int MV_API MV_FreeUserMatchTable(unsigned* table) {
    // Uninstalled before it is freed, so that UserMatchTable does not hand out freed memory.
    if (table == userMatchTable) userMatchTable = nullptr;
    if (table) MemFree(table);
    return StatusOk;
}
