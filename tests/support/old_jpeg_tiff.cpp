#include "support/old_jpeg_tiff.h"

namespace mivo::test {
namespace {

constexpr int kShort = 3, kLong = 4;
constexpr int kBodyStart = 8;

}  // namespace

OldJpegTiff::OldJpegTiff(const File& jfif, Form form) : body(jfif) {
    std::map<int, std::vector<int>> after;  // by marker, all restarts as one: the file offsets behind it
    for (int i = 0; i + 1 < std::ssize(jfif); ++i) {
        if (jfif[i] == 0xFF) after[jfif[i + 1] >> 3 == 0xD0 >> 3 ? 0xD0 : jfif[i + 1]].push_back(kBodyStart + i + 2);
    }
    const auto word = [&](int at) { return jfif[at - kBodyStart] * 256 + jfif[at - kBodyStart + 1]; };
    const auto tables = [&](int code, int luma, int chroma) {
        return Entry{kLong, {after[code][luma] + 3, after[code][chroma] + 3, after[code][chroma] + 3}};
    };
    std::vector<int> starts = after[0xD0], sizes;
    starts.insert(starts.begin(), after[0xDA][0] + 12);
    for (size_t i = 0; i < starts.size(); ++i) {
        sizes.push_back((i + 1 < starts.size() ? starts[i + 1] : after[0xD9][0]) - 2 - starts[i]);
    }
    const int height = word(after[0xC0][0] + 3), width = word(after[0xC0][0] + 5),
              length = static_cast<int>(jfif.size());
    entries = {{256, {kShort, {width}}}, {257, {kShort, {height}}}, {258, {kShort, {8, 8, 8}}}, {259, {kShort, {6}}},
               {262, {kShort, {6}}},     {273, {kLong, starts}},    {277, {kShort, {3}}},       {278, {kShort, {16}}},
               {279, {kLong, sizes}},    {512, {kShort, {1}}}};
    if (form == Strips)
        entries.insert({{519, tables(0xDB, 0, 1)}, {520, tables(0xC4, 0, 2)}, {521, tables(0xC4, 1, 3)}});
    if (form != Strips) entries.insert({{513, {kLong, {kBodyStart}}}, {514, {kLong, {starts[0] - kBodyStart}}}});
    if (form != WholeStream) return;
    entries[273].values = {kBodyStart};
    entries[278].values = {height};
    entries[279].values = entries[514].values = {length};
}

File OldJpegTiff::Bytes() const {
    FileBuilder file, directory;
    file.Text("II*").PadTo(kBodyStart).Append(body).PadTo(kBodyStart + (body.size() + 1) / 2 * 2);
    directory.U16({static_cast<int>(entries.size())});
    for (const auto& [tag, entry] : entries) {
        FileBuilder values;
        for (const int value : entry.values) entry.type == kShort ? values.U16({value}) : values.U32({value});
        directory.U16({tag, entry.type}).U32({static_cast<int>(entry.values.size())});
        if (values.size() <= 4) {
            directory.Append(values.PadTo(4));
        } else {
            directory.U32({static_cast<int>(file.size())});
            file.Append(values);
        }
    }
    const File start = FileBuilder().U32({static_cast<int>(file.size())});
    std::copy(start.begin(), start.end(), file.begin() + 4);
    return file.Append(directory).U32({0});
}

}  // namespace mivo::test
