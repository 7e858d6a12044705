/*
 * Writes the headers of a baseline JPEG stream in one forward pass, from SOI to the scan header,
 * after which the caller puts the coded data and then JpegWriteEnd. Each segment states its length
 * before its body, so the size given to StartSegment must equal exactly what is written next. The
 * order of the first segments matters to the reader in this library.
 */
#include "jpeg/jfif.h"
#include "jpeg/markers.h"
#include "jpeg/stamp_block.h"

namespace mivo::jpeg {
namespace {

void WriteMarker(ByteWriter& out, Marker code) {
    out.U8(kMarkerPrefix);
    out.U8(code);
}

void StartSegment(ByteWriter& out, Marker code, size_t bodySize) {
    // The field counts itself, so a body may have at most 65533 bytes. The check comes before the
    // marker is written.
    Require(bodySize + 2 <= UINT16_MAX, ErrBadImageSize);
    WriteMarker(out, code);
    out.U16(bodySize + 2);
}

void WriteJfifSegment(ByteWriter& out, const Density& density) {
    constexpr int kVersion = 0x0100;
    // The nine bytes are the version (2), the units (1), two densities (4) and an empty thumbnail
    // (2).
    StartSegment(out, kApp0, kJfifName.size() + 9);
    out.Text(kJfifName);
    out.U16(kVersion);
    out.U8(static_cast<unsigned>(density.units));
    // Keeps a density within its 16-bit field: 70000 becomes 65535 instead of wrapping to 4464.
    out.U16(std::clamp(density.x, 0, UINT16_MAX));
    out.U16(std::clamp(density.y, 0, UINT16_MAX));
    out.Zeros(2);  // no thumbnail here
}

void WriteStampSegment(ByteWriter& out, ByteView block) {
    const StampBlock stamp = StampBlock::Of(block);
    // The block's own header gives way to the code, width and height. The length is right as long
    // as StampBlock::kHeaderSize equals those three bytes.
    StartSegment(out, kApp0, kJfxxName.size() + block.size());
    out.Text(kJfxxName);
    out.U8(stamp.bits == 8 ? kJfxxPaletteStamp : kJfxxRgbStamp);
    out.U8(stamp.width);
    out.U8(stamp.height);
    out.Write(block.subspan(StampBlock::kHeaderSize));
}

void JpegWriteAppSegment(ByteWriter& out, Marker code, ByteView body) {
    if (body.empty()) return;
    StartSegment(out, code, body.size());
    out.Write(body);
}

void WriteQuantTables(ByteWriter& out, const JpegParams& params) {
    const auto& tables = params.quantTables;
    const size_t count = std::ranges::count_if(tables, [](const auto& table) { return table.has_value(); });
    StartSegment(out, kDqt, count * (1 + kBlockSize));
    // The count serves as the limit for slots, so the tables must fill the slots from 0 without
    // gaps. Each is written with 8-bit values, as the zero upper half of the slot byte says. Two
    // tables make a body of 2 * 65 = 130 bytes.
    for (size_t slot = 0; slot < count; ++slot) {
        out.U8(slot);
        for (const uint16_t value : *tables[slot]) out.U8(value);
    }
}

void JpegWriteHuffmanTables(ByteWriter& out, const JpegParams& params) {
    // Both passes below, one to measure and one to write, go through this same walk, so the size
    // and the content cannot disagree about which tables are present.
    const auto eachTable = [&](auto visit) {
        for (int i = 0; i < 2 * kHuffmanSlots; ++i) {
            // DC tables come first, then AC. The name joins both numbers: AC slot 1 becomes 0x11.
            const int kind = i / kHuffmanSlots, slot = i % kHuffmanSlots;
            if (const auto& table = (kind == 0 ? params.dcTables : params.acTables)[slot])
                visit(kind << 4 | slot, *table);
        }
    };
    size_t size = 0;
    eachTable([&](int, const HuffmanTable& table) { size += 1 + table.counts.size() + table.SymbolCount(); });
    StartSegment(out, kDht, size);
    eachTable([&](int name, const HuffmanTable& table) {
        out.U8(name);
        out.Write(table.counts);
        out.Write(table.Symbols());
    });
}

void JpegWriteFrameHeader(ByteWriter& out, const JpegParams& params) {
    // Three components give a body of 6 + 3 * 3 = 15 bytes.
    StartSegment(out, kSof0, 6 + 3 * params.componentCount);
    out.U8(kBitsPerSample);
    out.U16(params.size.height);
    out.U16(params.size.width);
    out.U8(params.componentCount);
    for (const Component& component : params.Components()) {
        out.U8(component.id);
        out.U8(component.across << 4 | component.down);
        out.U8(component.quantSlot);
    }
}

void WriteScanHeader(ByteWriter& out, const JpegParams& params) {
    StartSegment(out, kSos, 4 + 2 * params.componentCount);
    out.U8(params.componentCount);
    for (const Component& component : params.Components()) {
        out.U8(component.id);
        out.U8(component.dcSlot << 4 | component.acSlot);
    }
    // A sequential scan covers the whole block, coefficients 0 to 63, with no shifts.
    out.U8(0);
    out.U8(kBlockSize - 1);
    out.U8(0);
}

}  // namespace

void JpegWriteHeaders(ByteWriter& out, const JpegParams& params, const JfifExtras& extras) {
    // Must precede the first 16-bit number, as JPEG stores these with the high byte first.
    out.SetByteOrder(std::endian::big);
    WriteMarker(out, kSoi);
    // Has to follow SOI directly, or the reader here ignores its density. The stamp comes after it
    // because a JFXX segment is only accepted once a JFIF one has been seen.
    WriteJfifSegment(out, params.density);
    if (!extras.stamp.empty()) WriteStampSegment(out, extras.stamp);
    StartSegment(out, kCom, kSignature.size());
    out.Text(kSignature);
    WriteQuantTables(out, params);
    // Zero means no restart markers, which is also what a missing segment means.
    if (params.restartInterval != 0) {
        StartSegment(out, kDri, 2);
        out.U16(params.restartInterval);
    }
    JpegWriteAppSegment(out, kApp1, extras.app1);
    JpegWriteAppSegment(out, kCom, extras.comment);
    JpegWriteHuffmanTables(out, params);
    JpegWriteFrameHeader(out, params);
    WriteScanHeader(out, params);
}

void JpegWriteEnd(ByteWriter& out) {
    WriteMarker(out, kEoi);
}

}  // namespace mivo::jpeg
