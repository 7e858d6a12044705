// Changing a whole bitmap's depth and palette.
#include <optional>

#include "color/dither.h"
#include "color/median_cut.h"
#include "color/remake.h"
#include "core/screen.h"

namespace mivo {
namespace {

// What the caller asked for. `palette` and `callback` may be null, and `colors` is brought into
// range by ColorResBitmap before anything else reads it.
struct Request {
    int bits;
    unsigned mode;
    int method;
    const RGBQUAD* palette;
    int colors;
    RowCallback callback;
    void* userData;
};

// The target's palette, and how the source's colours get there.
struct Plan {
    Palette palette{};
    int ditherColors = 0;  // the entries that dithering chooses from; 0 when the lines are converted instead
    Vector<uint32_t> ownTable;
    MatchTable userTable;

    // The view may point into ownTable, so the plan must outlive the ditherer, which also writes
    // new matches through it.
    MatchTable Table() { return ownTable.empty() ? userTable : MatchTable(ownTable); }
};

// Puts the colours that a palette device keeps for itself at the two ends of the table.
void GetSystemStaticColors(std::span<RGBQUAD> table) {
    const WindowDc screen;
    if (!HasPalette(screen)) return;
    const int count = std::clamp(GetDeviceCaps(screen, NUMRESERVED), 0, static_cast<int>(table.size()));
    // The back gets the odd entry: a count of 5 puts 2 in front and 3 at the end. The clamp keeps
    // both parts from overlapping in a small table.
    const int back = count - count / 2;
    ReadSystemPalette(screen, 0, table.first(count / 2));
    ReadSystemPalette(screen, GetDeviceCaps(screen, SIZEPALETTE) - back, table.last(back));
}

// An entry marked both reserved and free is not free here: it keeps its place and is not filled
// from the picture.
bool IsFree(RGBQUAD entry) {
    return (entry.rgbReserved & (EntryReserved | EntryFree)) == EntryFree;
}

// The entries that are settled before the picture is looked at; the others are marked free.
Palette FixedEntries(const Request& request) {
    Palette palette{};
    const auto entries = std::span(palette).first(request.colors);
    // Entries past `colors` stay zero and unmarked, so PlanOptimised does not count them as free.
    std::ranges::fill(entries, RGBQUAD{.rgbReserved = EntryFree});
    if (request.mode & ColorResStaticColors) GetSystemStaticColors(entries);
    for (int i = 0; request.palette && i < request.colors; ++i) {
        // Runs after the system colours, so the caller's settled entries replace them, while those
        // marked free let them show through.
        if (!IsFree(request.palette[i])) entries[i] = request.palette[i];
    }
    return palette;
}

Plan PlanOptimised(BitmapRecord& source, const Request& request) {
    Plan plan{FixedEntries(request), ColorsAtDepth(request.bits)};
    const int free = static_cast<int>(std::ranges::count_if(plan.palette, IsFree));
    if (free == 0) return plan;
    const auto first = std::ranges::find_if(plan.palette, IsFree);
    // The match table can be carried over only if the free entries are adjacent, as then one
    // offset corrects all its indices.
    const bool oneRun = std::all_of(first, first + free, IsFree);

    OptimisedPalette found = MedianCutBuildPalette(source, free);
    for (auto next = found.entries.begin(); RGBQUAD & entry : plan.palette) {
        if (IsFree(entry)) entry = *next++;
    }
    if (!oneRun) return plan;
    // With no table the entries found are the source's whole palette. If the depth does not shrink
    // either, nothing needs approximating and the lines are converted.
    const bool hasEveryColor = found.matchTable.empty();
    if (hasEveryColor && source.BitsPerPixel <= request.bits) plan.ditherColors = 0;
    plan.ownTable = std::move(found.matchTable);
    // If the free run starts at entry 10, the first colour found goes from 1 to 11, which means
    // index 10. A 0 must stay 0, or an unknown key would pass for a known one.
    for (uint32_t& match : plan.ownTable) match += match != 0 ? first - plan.palette.begin() : 0;
    return plan;
}

// A palette image's slots hold indices as a rule, so a pointer to them stands for its colours.
Plan PlanUserPalette(const BitmapRecord& source, const Request& request) {
    // Without a palette of its own, a source of direct colours needs one from the caller, with at
    // least `colors` entries. ToPalette below copies the entries, since `colors` is gone after the
    // return.
    const bool own =
        IsPaletteDepth(source.BitsPerPixel) && (!request.palette || request.palette == source.PaletteSlots);
    const Palette colors = ColorsOf(source, EntryFlags::Keep);
    const PaletteView entries(own ? colors.data() : &Required(request.palette), request.colors);
    return {ToPalette(entries),
            request.colors,
            {},
            request.mode == ColorResUserMatchTable ? UserMatchTable() : MatchTable()};
}

void TakePalette(BitmapRecord& result, const Palette& palette) {
    UsePalette(result, CreatePaletteFromRgbQuads(PaletteView(palette).first(result.ColourCount)));
}

// Gives the result its palette, which stays in the slots too, for the callback to see.
Plan PreparePalette(BitmapRecord& source, BitmapRecord& result, const Request& request) {
    Plan plan;
    if (request.mode == ColorResFixedPalette) {
        plan = {ToPalette(FixedPalette(request.bits)), result.ColourCount};
        UseFixedPalette(result);
    } else if (request.mode == ColorResUserPalette || request.mode == ColorResUserMatchTable) {
        plan = PlanUserPalette(source, request);
        TakePalette(result, plan.palette);
    } else {
        // The fixed and user modes were compared as whole values above; here the two flags may be
        // combined, and any other bit is refused.
        Require(!(request.mode & ~(ColorResOptimisedPalette | ColorResStaticColors)), ErrBadParameter);
        plan = PlanOptimised(source, request);
        TakePalette(result, plan.palette);
        SetFlag(result, BmpFlagOptimisedPalette, true);
    }
    RestorePaletteEntries(result);
    return plan;
}

// The empty plan has no dither colours, so ConvertRows converts the lines. The order must be set
// by then, because FormatOf reads the result there.
Plan PrepareOrder(BitmapRecord& result, unsigned mode) {
    Require(mode == ColorResOrderRgb || mode == ColorResOrderBgr, ErrBadParameter);
    result.ColourOrder = mode == ColorResOrderRgb ? OrderRgb : OrderBgr;
    return {};
}

// The callback is given the caller's own record, which describes the result for the length of the call.
void ShowLine(const Request& request, BitmapRecord& result, BitmapRecord* target, ByteSpan line) {
    BitmapRecord& shown = target ? *target : result;
    if (target) std::swap(result, shown);
    // The target may be the source itself, whose rows are still being read, so the records must be
    // swapped back before the next line, even when Check throws.
    const ScopeExit swapBack([&] {
        if (target) std::swap(result, shown);
    });
    Check(request.callback(&shown, line.data(), 1, request.userData));
}

void ConvertRows(BitmapRecord& source, BitmapRecord& result, BitmapRecord* target, const Request& request, Plan& plan) {
    // Exactly one of the two is made, and the loop relies on that when it picks by `ditherer`.
    std::optional<Ditherer> ditherer;
    std::optional<LineConverter> converter;
    if (plan.ditherColors > 0) {
        ditherer.emplace(FormatOf(source), source.Width, request.method,
                         PaletteView(plan.palette).first(plan.ditherColors), request.bits, plan.Table());
    } else {
        converter.emplace(FormatOf(source), FormatOf(result));
    }
    SourceRows from(source);
    std::optional<BitmapRows> to;
    // Without a target the result has no storage, and the lines go to the callback alone.
    if (target) to.emplace(result);
    Bytes line(GetBytesPerLine(source.Width, request.bits));
    Progress progress(source.Height);
    // The rows must go from the first to the last without gaps, because the ditherer carries its
    // line counter and errors from one to the next.
    for (int row = 0; row < source.Height; ++row) {
        ditherer ? ditherer->DitherLine(from.Read(row), line) : converter->Convert(from.Read(row), line, source.Width);
        if (request.callback) ShowLine(request, result, target, line);
        if (to) to->Write(row, line);
        progress.Step();
    }
}

// A target that is not the source is overwritten at once, so that it is fit for MV_FreeBitmap even after a failure.
void InitResult(OwnedBitmap& result, const BitmapRecord& source, BitmapRecord* target, int bits) {
    InitAtDepth(result, source, bits);
    // Skipped when target and source are one record, as the picture would be lost before it is
    // read. The cast copies just the plain record, which has no storage yet, so nothing gets two
    // owners.
    if (target && target != &source) *target = static_cast<const BitmapRecord&>(result);
}

void ColorResBitmap(BitmapRecord& source, BitmapRecord* target, Request request) {
    Require(IsDepth(request.bits), ErrBadParameter);
    const int most = ColorsAtDepth(request.bits);
    // At 4 bits, both 0 and 300 become 16. For depths without a palette `most` is 0, and so is
    // `colors`.
    if (request.colors <= 0 || request.colors > most) request.colors = most;
    OwnedBitmap result;
    InitResult(result, source, target, request.bits);
    Plan plan = most > 0 ? PreparePalette(source, result, request) : PrepareOrder(result, request.mode);
    if (target) AllocateStorage(result);
    ConvertRows(source, result, target, request, plan);
    SetIdentityIndexTable(result);
    // Comes last, since the target may be the source, which must stay whole until its last row has
    // been read.
    if (target) result.Replace(*target);
}

void OptimizeBitmap(BitmapRecord& source, BitmapRecord& target, int method, int colors) {
    // Building the palette takes the progress from 0 to 30 percent, and the rows take it from
    // there to 100.
    constexpr int kPaletteShare = 30;
    OwnedBitmap result;
    InitResult(result, source, &target, DepthForColors(colors));
    result.ColourOrder = OrderBgr;
    AllocateStorage(result);

    Progress progress(1, 0, kPaletteShare);
    OptimisedPalette found = MedianCutBuildPalette(source, colors);
    progress.Step();
    TakePalette(result, found.entries);
    SetFlag(result, BmpFlagOptimisedPalette, true);

    // The depth may index more entries than `colors`; passing only the first ones keeps the zero
    // fillers from being chosen. `found` must outlive the ditherer, which uses its table in place.
    Ditherer ditherer(FormatOf(source), source.Width, method, PaletteView(found.entries).first(colors),
                      result.BitsPerPixel, found.matchTable);
    RemakeRows(source, result, [&](ByteView from, ByteSpan to) { ditherer.DitherLine(from, to); }, kPaletteShare);
    result.Replace(target);
}

}  // namespace
}  // namespace mivo

using namespace mivo;

int MV_API MV_ColorResBitmap(BitmapRecord* source, BitmapRecord* target, int bits, unsigned flags,
                             const RGBQUAD* palette, int colours, RowCallback callback, void* userData) {
    // The cast keeps the one byte that holds the method and drops any flags above it.
    const auto method = static_cast<uint8_t>(flags >> ColorResDitherShift);
    return Guard([&] {
        ColorResBitmap(Allocated(source, ErrBadParameter), target,
                       {bits, flags & ColorResModeMask, method, palette, colours, callback, userData});
    });
}

int MV_API MV_ColorResolution(BitmapRecord* bitmap, int bits, unsigned flags, RowCallback callback, void* userData) {
    // Tested here and not left to the call below, because the record's fields are read while its
    // arguments are made.
    if (!bitmap || !IsAllocated(*bitmap)) return ErrNoBitmap;
    // Source and target are the same record, so the bitmap is changed in place. PlanUserPalette
    // recognises the pointer to the slots and uses the image's own colours; for a source of direct
    // colours the slots are read as a palette. The count of 0 stands for as many as the depth
    // allows.
    return MV_ColorResBitmap(bitmap, bitmap, bits,
                             flags | static_cast<unsigned>(bitmap->DitherMethod) << ColorResDitherShift,
                             flags & ColorResUserPalette ? bitmap->PaletteSlots : nullptr, 0, callback, userData);
}

int MV_API MV_OptimizeBitmap(BitmapRecord* source, BitmapRecord* target, int ditherMethod, int colours) {
    return Guard([&] {
        // The range must hold before the work starts, as the count is used unchecked to take the
        // first entries of a 256-entry palette.
        Require(colours >= 1 && colours <= kMaxColors, ErrNotSupported);
        Require(source && target, ErrNoBitmap);
        OptimizeBitmap(Allocated(source, ErrBadParameter), *target, ditherMethod, colours);
    });
}
