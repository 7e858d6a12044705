#include "formats/dcx.h"

namespace mivo {
namespace {

constexpr std::string_view kMagic = "\xB1\x68\xDE\x3A";  // 987654321
constexpr size_t kMaxPages = 1023;

using Offsets = Vector<uint32_t>;

// With the magic and the zero that ends the list.
constexpr uint32_t DirectorySize(size_t pages) {
    return static_cast<uint32_t>((pages + 2) * sizeof(uint32_t));
}
constexpr uint32_t kFullSize = DirectorySize(kMaxPages);

// Empty for a file that is no DCX.
Offsets ReadDirectory(ByteReader& in) {
    Offsets pages;
    in.Rewind();
    if (!in.Match(kMagic)) return pages;
    while (pages.size() < kMaxPages && in.Remaining() >= 4) {
        const uint32_t offset = in.U32();
        if (offset == 0) break;
        pages.push_back(offset);
    }
    return pages;
}

// Fills what the list leaves of `size` bytes with zeros.
void WriteDirectory(Stream& file, std::span<const uint32_t> pages, size_t size) {
    std::array<uint8_t, kFullSize> area{};
    std::ranges::copy(kMagic, area.begin());
    for (size_t i = 0; i < pages.size(); ++i) StoreUnaligned(&area[kMagic.size() + i * sizeof pages[i]], pages[i]);
    file.WriteAt(0, ByteView(area).first(size));
}

// The offsets of the pages that an open file holds.
Offsets ExistingPages(ByteReader& in, bool (*isPage)(ByteReader&)) {
    Offsets pages = ReadDirectory(in);
    if (pages.empty() && isPage(in)) pages.push_back(0);
    return pages;
}

// Moves everything from `room` on to behind a directory of the full size. Once that has begun there is no way back,
// for a file cannot be shortened. So the space is claimed first, and after any later failure the move is tried again.
void EnlargeDirectory(ByteReader& in, Offsets& pages, uint32_t room) {
    Stream& file = in.Input();
    in.Select(room, in.Size());
    const ByteView data = in.Take(static_cast<size_t>(in.Remaining()));
    Require(!data.empty(), ErrRead);
    for (uint32_t& offset : pages) offset += kFullSize - room;
    const auto move = [&] {
        file.WriteAt(kFullSize, data);
        WriteDirectory(file, pages, kFullSize);
    };
    ScopeExit again([&] {
        Guard([&] {
            if (file.Size() != in.Size()) move();
        });
    });
    file.WriteAt(kFullSize + std::ssize(data) - 1, data.last(1));
    move();
    again.Dismiss();
}

// The page is entered before it is written: a page ends where the next begins, and has its palette there, so a part of
// a page that was in no list would spoil the one before it.
void AddPage(ByteWriter& out, Offsets& pages, FunctionRef<void(ByteWriter&)> writePage) {
    Stream& file = out.Output();
    const int64_t start = file.Size();
    const size_t count = pages.size();
    pages.push_back(static_cast<uint32_t>(start));
    ScopeExit withdraw([&] {
        Guard([&] {
            if (file.Size() == start) WriteDirectory(file, std::span(pages).first(count), DirectorySize(count));
        });
    });
    WriteDirectory(file, pages, DirectorySize(pages.size()));
    out.Seek(start);
    writePage(out);
    out.Flush();
    withdraw.Dismiss();
}

}  // namespace

DcxPage FindDcxPage(ByteReader& in, int number) {
    const Offsets pages = ReadDirectory(in);
    if (pages.empty()) return {1, 0, in.Size()};
    number = std::min(number, static_cast<int>(pages.size()));
    DcxPage page = {number, pages[number - 1], in.Size()};
    for (const uint32_t offset : pages) {
        if (offset > page.start && offset < page.end) page.end = offset;
    }
    return page;
}

void AppendDcxPage(SaveJob& job, bool (*isPage)(ByteReader&), FunctionRef<void(ByteWriter&)> writePage) {
    ByteWriter* out = job.OpenExisting();
    Offsets pages;
    if (out || job.File().Open(OpenMode::Read)) {
        ByteReader in(job.File());
        pages = ExistingPages(in, isPage);
        Require(out || pages.empty(), ErrCreate);
        Require(pages.size() < kMaxPages, ErrWrite);
        const uint32_t room = pages.empty() ? kFullSize : std::ranges::min(pages);
        if (room < DirectorySize(pages.size() + 1)) EnlargeDirectory(in, pages, room);
    }
    if (!pages.empty()) return AddPage(*out, pages, writePage);

    out = &job.Create();
    WriteDirectory(job.File(), {&kFullSize, 1}, kFullSize);
    out->Seek(kFullSize);
    writePage(*out);
}

}  // namespace mivo
