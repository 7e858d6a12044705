#include "support/old_jpeg_tiff.h"

namespace mivo::test {
namespace {

constexpr int kShort = 3, kLong = 4;
constexpr int kBodyStart = 8;
constexpr int kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kDri = 0xDD, kApp0 = 0xE0, kCom = 0xFE;

// By marker, all restarts as one: the file offsets behind it, for a body at kBodyStart.
std::map<int, std::vector<int>> MarkerPlaces(const File& body) {
    std::map<int, std::vector<int>> after;
    for (int i = 0; i + 1 < std::ssize(body); ++i) {
        if (body[i] == 0xFF) after[body[i + 1] >> 3 == 0xD0 >> 3 ? 0xD0 : body[i + 1]].push_back(kBodyStart + i + 2);
    }
    return after;
}

// The strips first: the headers come after them, so that what follows the headers is no marker. The intervals lie in
// the cjpeg file where `starts` and `sizes` say, and the strips where they say afterwards.
File TablesOnlyBody(const File& jfif, int scanStart, std::vector<int>& starts, std::vector<int>& sizes) {
    const auto part = [&](int from, int to) { return File(jfif.begin() + from, jfif.begin() + to); };
    FileBuilder body;
    for (size_t i = 0; i < starts.size(); ++i) {
        const int start = kBodyStart + static_cast<int>(body.size());
        if (i == 0) body.Append(part(scanStart, starts[0] - kBodyStart));
        body.Append(part(starts[i] - kBodyStart, starts[i] - kBodyStart + sizes[i]));
        if (i + 1 == starts.size()) body.U8({0xFF, kEoi});
        starts[i] = start;
        sizes[i] = kBodyStart + static_cast<int>(body.size()) - start;
    }
    body.U8({0xFF, kSoi, 0xFF, kCom, 0, 8}).Text("tables");
    for (int at = 2, end = 0; at < scanStart; at = end) {
        end = at + 2 + jfif[at + 2] * 256 + jfif[at + 3];
        if (jfif[at + 1] != kApp0 && jfif[at + 1] != kDri) body.Append(part(at, end));
    }
    return body;
}

}  // namespace

OldJpegTiff::OldJpegTiff(const File& jfif, Form form) : body(jfif) {
    std::map<int, std::vector<int>> after = MarkerPlaces(jfif);
    std::vector<int> starts = after[0xD0], sizes;
    starts.insert(starts.begin(), after[kSos][0] + 12);
    for (size_t i = 0; i < starts.size(); ++i) {
        sizes.push_back((i + 1 < starts.size() ? starts[i + 1] : after[kEoi][0]) - 2 - starts[i]);
    }
    const auto word = [&](int at) { return jfif[at - kBodyStart] * 256 + jfif[at - kBodyStart + 1]; };
    const int height = word(after[0xC0][0] + 3), width = word(after[0xC0][0] + 5),
              length = static_cast<int>(jfif.size());
    const int across = jfif[after[0xC0][0] + 9 - kBodyStart] / 16, down = jfif[after[0xC0][0] + 9 - kBodyStart] % 16;
    const int rows = word(after[kDri][0] + 2) / ((width + 8 * across - 1) / (8 * across)) * 8 * down;
    if (form == TablesOnlyStream) {
        body = TablesOnlyBody(jfif, after[kSos][0] - 2 - kBodyStart, starts, sizes);
        after = MarkerPlaces(body);
    }
    const auto tables = [&](int code, int luma, int chroma) {
        return Entry{kLong, {after[code][luma] + 3, after[code][chroma] + 3, after[code][chroma] + 3}};
    };
    entries = {{256, {kShort, {width}}}, {257, {kShort, {height}}},      {258, {kShort, {8, 8, 8}}},
               {259, {kShort, {6}}},     {262, {kShort, {6}}},           {273, {kLong, starts}},
               {277, {kShort, {3}}},     {278, {kShort, {rows}}},        {279, {kLong, sizes}},
               {512, {kShort, {1}}},     {530, {kShort, {across, down}}}};
    if (form == Strips || form == TablesOnlyStream)
        entries.insert({{519, tables(0xDB, 0, 1)}, {520, tables(0xC4, 0, 2)}, {521, tables(0xC4, 1, 3)}});
    if (form == StreamInStrips || form == WholeStream)
        entries.insert({{513, {kLong, {kBodyStart}}}, {514, {kLong, {starts[0] - kBodyStart}}}});
    if (form == TablesOnlyStream) {
        const int headers = starts.back() + sizes.back();
        entries.insert({{513, {kLong, {headers}}},
                        {514, {kLong, {kBodyStart + static_cast<int>(body.size()) - headers}}},
                        {515, {kShort, {0}}}});
    }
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
