/*
 * Builds IOCA segments by hand and checks that saving gives the same bytes and that loading
 * accepts or refuses variants of them. Size and Data make single fields, Segment joins them, and
 * Structured wraps bytes in the outer fields of the MO:DCA formats. Outcome gives a drawing or a
 * negative status, so both kinds of result fit in one table.
 */
#include <gtest/gtest.h>

#include "drawings.h"

namespace mivo::test {
namespace {

// The second row is a pass code and a vertical code, which leave it white. With one zero as filler
// the rows take two bytes, and the two EOLs take the other three.
const File kCodes = Packed("001 0111 11 1 0001 1 0 000000000001 000000000001");
const std::string kRows = "..##..../......../";

FileBuilder Big() {
    return FileBuilder().BigEndian();
}

// The 9 counts the unit byte and four 16-bit values. With unit 0 the resolution is per ten inches,
// so 2000 means 200 dpi.
File Size(int unit = 0, int resolution = 2000, int width = 8) {
    return Big().U8({0x94, 9, unit}).U16({resolution, 1000, width, 2});
}

File Data(const File& codes) {
    return Big().U16({0xFE92, static_cast<int>(codes.size())}).Append(codes);
}

// The size is written before the parameters, although the arguments come in the other order. No
// closing fields are added.
FileBuilder Segment(const File& parameters = {0x95, 2, 0x82, 1}, const File& size = Size(),
                    const File& data = Data(kCodes)) {
    return Big().U8({0x70, 0, 0x91, 1, 0xFF}).Append(size).Append(parameters).Append(data);
}

FileBuilder Structured(int type, const File& payload, int flags = 0) {
    // The length includes the eight bytes of the field's own header, so an empty payload gives 8.
    return Big().U16({8 + static_cast<int>(payload.size())}).U8({0xD3}).U16({type}).U8({flags, 0, 0}).Append(payload);
}

TEST(Ioca, WritesItsFieldsExactly) {
    Bitmap page = Drawn(kRows);
    page.XResolution = 200;
    page.YResolution = 100;
    const File head = Segment({0x95, 3, 0x82, 1, 0, 0x96, 1, 1}, Size(), {});
    const File tail = {0x93, 0, 0x71, 0};
    EXPECT_EQ(Saved(page, FmtIocaG4), Big().Append(head).Append(Data(kCodes)).Append(tail));
    // The first outer field repeats the nine bytes of the size field without its code and length.
    FileBuilder wrapped = Structured(0xA6FB, Slice(Size(), 2, 9)).Append(Structured(0xEEFB, head));
    wrapped.Append(Structured(0xEEFB, Data(kCodes))).Append(Structured(0xEEFB, tail));
    EXPECT_EQ(Saved(page, FmtIocaModcaG4), wrapped);
}

TEST(Ioca, SplitsLongCodesIntoFullFields) {
    Bitmap page = MakePicture(2000, 500, {1});
    const File codes = Saved(page, FmtRawFaxG3);
    ASSERT_GT(codes.size(), 65535u);
    // The codes start at 24 in the bare file: 2 + 3 + 11 + 5 + 3 bytes. Wrapped, they start at 49,
    // after fields of 17 and 32 bytes.
    for (const auto& [format, capacity, start] : {std::tuple{FmtIocaG3, 65535, 24}, {FmtIocaModcaG3, 8176, 49}}) {
        FileBuilder expected;
        for (size_t done = 0; done < codes.size(); done += capacity) {
            const File field = Data(Slice(codes, done, capacity));
            expected.Append(format == FmtIocaG3 ? field : Structured(0xEEFB, field));
        }
        const File file = Saved(page, format);
        EXPECT_TRUE(Slice(file, start, expected.size()) == expected) << format;
        Bitmap loaded;
        ASSERT_EQ(Load(file, loaded), StatusOk);
        EXPECT_TRUE(Saved(loaded, FmtRawFaxG3) == codes);
    }
}

TEST(Ioca, ReadsOrRefusesEachVariant) {
    const File encoding = {0x95, 2, 0x82, 1};
    const File named = Big().U8({0x70, 4, 1, 2, 3, 4}).Append(Slice(Segment(), 2, 99));
    FileBuilder byteByByte = Structured(0xA8A8, {1, 2, 3});
    // Each byte of the segment travels in a field of its own. Flag 1 announces an extension, here
    // 2, 0, 0, which the loader has to skip before it takes the byte.
    for (const uint8_t byte : Segment()) byteByByte.Append(Structured(0xEEFB, {2, 0, 0, byte}, 1));
    const File inThree = Big().Append(Data({kCodes[0]})).Append(Data({})).Append(Data(Slice(kCodes, 1, 9)));
    const File interrupted = Big().Append(Data({kCodes[0]})).U8({0x93, 0}).Append(Data(Slice(kCodes, 1, 9)));
    // The bytes F4 63 are the first two of kCodes, 2F C6, with the bits of each reversed, as the 1
    // at the end of that encoding field demands. Data split over three fields is joined even if
    // one is empty, but a 93 field between the parts ends the image too early.
    const std::pair<File, std::string> kCases[] = {
        {Segment(), kRows},
        {Structured(0xEEFB, named), kRows},
        {byteByByte, kRows},
        {Segment(encoding, Size(), inThree), kRows},
        {Segment(encoding, Size(), Data(Slice(kCodes, 0, 2))).U8({0xFE}), kRows},
        {Segment({0x95, 2, 0x82, 3, 0x97, 1, 0}), "......../..##..../"},
        {Segment({0x9B, 6, 1, 0, 0, 0, 0, 0, 0x95, 2, 0x82, 1}), "##..####/########/"},
        {Segment({0x95, 3, 0x82, 1, 1}, Size(), Data({0xF4, 0x63})), kRows},
        {Segment(encoding, Size(), interrupted), "-73"},
        {Segment({}), "-9"},
        {Segment(encoding, {}), "-9"},
        {Segment(encoding, Size(3)), "-9"},
        {Segment(encoding, Size(0, 32768)), "-9"},
        {Segment(encoding, Size(0, 2000, 0)), "-9"},
        {Segment({0x95, 2, 0x83, 1}), "-9"},
        {Segment({0x95, 2, 0x82, 254}), "-9"},
        {Segment({0x95, 3, 0x82, 1, 2}), "-9"},
        {Segment({0x95, 2, 0x82, 1, 0x96, 1, 8}), "-9"},
        {Segment({0x95, 2, 0x82, 1, 0x98, 1, 0}), "-9"},
        {Structured(0xEEFB, Big().U8({0}).Append(Segment()), 1), "-9"},
    };
    for (const auto& [file, outcome] : kCases) EXPECT_EQ(Outcome(file), outcome) << testing::PrintToString(file);
}

TEST(Ioca, DescribesTheWantedPageOrTheLast) {
    FileBuilder file;
    // 787 per ten centimetres is 199.9 dpi and is cut to 199. With unit 2 the value is used as it
    // is.
    for (const File& size : {Size(0, 2000), Size(1, 787), Size(2, 75)}) {
        const File segment = Segment({0x95, 2, 0x82, 1}, size);
        // The cut after nine bytes falls between the two bytes of the resolution, so a value has
        // to be read across two fields.
        file.Append(Structured(0xA6FB, {})).Append(Structured(0xEEFB, Slice(segment, 0, 9)));
        file.Append(Structured(0xEEFB, Slice(segment, 9, 99)));
    }
    // Pages count from 1, and 0 also means the first. The count reported is the page reached, not
    // the total, and asking for page 9 ends at the third.
    for (const auto& [wanted, reached, resolution] : {std::tuple{0, 1, 200}, {2, 2, 199}, {9, 3, 75}}) {
        const PageOption option(wanted);
        FileInfoRecord info;
        ASSERT_EQ(MV_FileInfoMemory(file.data(), &info, static_cast<unsigned>(file.size())), StatusOk);
        EXPECT_EQ(std::tuple(info.Format, info.Pages, info.XResolution),
                  std::tuple(FmtIocaModcaG4, reached, resolution));
        EXPECT_EQ(Outcome(file), kRows);
    }
}

TEST(Ioca, WritesOnlyWhatItCanReadBack) {
    Bitmap widest = BlankPage(32767, 1), tooWide = BlankPage(32768, 1), loaded;
    // 9600 dpi would be stored as 96000, which is too large for the field. It is limited to 32767
    // and comes back as 3276.
    widest.XResolution = 9600;
    ASSERT_EQ(Load(Saved(widest, FmtIocaG4), loaded), StatusOk);
    EXPECT_EQ(std::pair(loaded.Width, loaded.XResolution), std::pair(32767, 3276));
    EXPECT_EQ(MV_SaveBitmap("out", &tooWide, FmtIocaG4, 1, 0), ErrBadImageSize);
}

}  // namespace
}  // namespace mivo::test
