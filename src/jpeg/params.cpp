/*
 * Builds default parameters for a writer, and checks the values that a reader took from a file
 * when they are asked for. JpegSetDefaultParams runs SetComponents and then SetTables, which walks
 * the component count that the first has set. Table slots and sampling factors may hold anything
 * until an accessor or a check here looks at them, and a bad one goes to Require with a status for
 * its kind.
 */
#include "jpeg/params.h"

#include "core/units.h"

namespace mivo::jpeg {
namespace {

struct SamplingRow {
    int components;
    int across;
    int down;
};

// In the order of Sampling.
constexpr SamplingRow kJpegSamplingTable[] = {{1, 1, 1}, {3, 2, 1}, {3, 1, 1}, {3, 2, 2}};

// An int slot becomes unsigned on the way in, so one comparison refuses negative slots along with
// those past the end. It has to come before has_value, which would otherwise index outside the
// array.
template <class Table, size_t N>
const Table& InSlot(const Slots<Table, N>& slots, size_t slot, int status) {
    Require(slot < N && slots[slot].has_value(), status);
    return *slots[slot];
}

}  // namespace

Size Density::DotsPerInch() const {
    // The count grows 2.54 times, so 1,000,000,000 dots per centimetre would pass INT_MAX: hence
    // 64 bits and the cap.
    const auto perInch = [](int64_t dots) {
        return static_cast<int>(std::min<int64_t>(PerCentimetreToPerInch(dots), INT_MAX));
    };
    switch (units) {
        case DensityUnits::PerInch: return {x, y};
        case DensityUnits::PerCentimetre: return {perInch(x), perInch(y)};
        default: return {};
    }
}

const QuantTable& JpegParams::QuantTableOf(const Component& component) const {
    const QuantTable& table = InSlot(quantTables, component.quantSlot, ErrJpegQuantTable);
    JpegCheckTable(table);
    return table;
}

const HuffmanTable& JpegParams::HuffmanTableOf(const Component& component, TableClass kind) const {
    const HuffmanTable& table = kind == TableClass::Dc ? InSlot(dcTables, component.dcSlot, ErrJpegDcTable)
                                                       : InSlot(acTables, component.acSlot, ErrJpegAcTable);
    JpegCheckTable(table, kind);
    return table;
}

void SetComponents(JpegParams& params, int count, int across, int down) {
    params.componentCount = count;
    params.components = {{{1, across, down}, {2}, {3}, {4}}};
    params.scan = {.componentCount = count};
}

void SetTables(JpegParams& params, std::span<const TableSet> tables) {
    // Reader and writer of the container each scale for themselves, so its values need not fit a byte.
    const int limit = params.variant == JpegVariantContainer ? kMaxQuantValue : kMaxStoredQuantValue;
    // Sharing is settled on the tables before scaling, and a slot here is the same slot in
    // quantTables. If the second and third of three components have equal base tables, the slots
    // come out as 0, 1, 1, and the shared table is scaled twice to the same result.
    Slots<QuantTable, kMaxComponents> baseTables;
    params.quantTables = {};
    params.dcTables = params.acTables = {};
    for (int i = 0; i < params.componentCount; ++i) {
        const TableSet& set = i < tables.size() ? tables[i] : JpegGetDefaultTables(i);
        JpegCheckTable(set.baseQuant);
        Component& component = params.components[i];
        component.quantSlot = ShareSlot(baseTables, set.baseQuant, ErrJpegQuantTable);
        params.quantTables[component.quantSlot] = JpegScaleQuantTable(set.baseQuant, params.qualityFactor, limit);
        component.dcSlot = ShareSlot(params.dcTables, set.dc, ErrJpegDcTableCount);
        component.acSlot = ShareSlot(params.acTables, set.ac, ErrJpegAcTableCount);
    }
}

JpegParams JpegSetDefaultParams(JpegVariant variant, Size size, Sampling sampling, int qualityFactor) {
    Require(static_cast<size_t>(sampling) < std::size(kJpegSamplingTable), ErrJpegMode);
    const SamplingRow& row = kJpegSamplingTable[static_cast<int>(sampling)];
    JpegParams params{.variant = variant, .size = size, .qualityFactor = qualityFactor};
    SetComponents(params, row.components, row.across, row.down);
    SetTables(params);
    return params;
}

Sampling SamplingOf(const JpegParams& params) {
    const Component& first = params.components[0];
    const auto* row = std::ranges::find_if(kJpegSamplingTable, [&](const SamplingRow& known) {
        return known.components == params.componentCount && known.across == first.across && known.down == first.down;
    });
    Require(row != std::end(kJpegSamplingTable), ErrJpegSampling);
    // A matching row has 1 or 3 components, so subspan(1) is valid, and empty for a grey frame.
    for (const Component& chroma : params.Components().subspan(1)) {
        Require(chroma.across == 1 && chroma.down == 1, ErrJpegSampling);
    }
    return static_cast<Sampling>(row - kJpegSamplingTable);
}

Size JpegCheckSamplingFactors(const JpegParams& params) {
    int across = 0, down = 0, mostBlocks = 0, blocks = 0;
    for (const Component& component : params.Components()) {
        Require(IsFactor(component.across) && IsFactor(component.down), ErrJpegSampling);
        across = std::max(across, component.across);
        down = std::max(down, component.down);
        mostBlocks = std::max(mostBlocks, component.across * component.down);
        blocks += component.across * component.down;
    }
    // The product test demands one component that has both of the largest factors: 2x1 beside 1x2
    // gives 2 * 2 against 2 and is refused, while 2x2 with two of 1x1 passes with six blocks.
    Require(blocks > 0 && blocks <= kMaxBlocksInMcu && across * down == mostBlocks, ErrJpegSampling);
    return {across * kBlockSide, down * kBlockSide};
}

}  // namespace mivo::jpeg
