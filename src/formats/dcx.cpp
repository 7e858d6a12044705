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

// Writes ever longer tails of the bytes. One byte cannot be written in part, so a full disk usually shows before the
// file has changed at all, and the file ends in the right palette again as soon as it can.
void WriteFromEnd(Stream& file, int64_t start, ByteView bytes, std::initializer_list<size_t> tails) {
    for (const size_t size : tails) {
        const ByteView tail = bytes.last(std::min(size, bytes.size()));
        file.WriteAt(start + std::ssize(bytes) - std::ssize(tail), tail);
    }
}

// Moves everything from `room` on to behind a directory of the full size. Once that has begun there is no way back,
// for a file cannot be shortened. So nothing is overwritten until all the new space has been written, and after a
// failure the move is tried again.
void EnlargeDirectory(ByteReader& in, Offsets& pages, uint32_t room) {
    Stream& file = in.Input();
    in.Select(room, in.Size());
    const ByteView data = in.Take(static_cast<size_t>(in.Remaining()));
    Require(!data.empty(), ErrRead);
    const uint32_t shift = kFullSize - room;
    for (uint32_t& offset : pages) offset += shift;
    const auto move = [&] {
        WriteFromEnd(file, kFullSize, data, {1, kPcxPaletteSize, shift, data.size()});
        WriteDirectory(file, pages, kFullSize);
    };
    ScopeExit again([&] {
        Guard([&] {
            if (file.Size() != in.Size()) move();
        });
    });
    move();
    again.Dismiss();
}

// The page is entered before it is written: a page ends where the next begins, and has its palette there, so a part of
// a page that was in no list would spoil the one before it.
void AddPage(Stream& file, Offsets& pages, ByteView page) {
    const int64_t start = file.Size();
    const size_t count = pages.size();
    pages.push_back(static_cast<uint32_t>(start));
    ScopeExit withdraw([&] {
        Guard([&] {
            if (file.Size() == start) WriteDirectory(file, std::span(pages).first(count), DirectorySize(count));
        });
    });
    WriteDirectory(file, pages, DirectorySize(pages.size()));
    WriteFromEnd(file, start, page, {1, page.size()});
    withdraw.Dismiss();
}

// The file is not touched until the whole page is at hand, since its rows may stop coming.
void ExtendFile(ByteReader& in, Offsets pages, FunctionRef<void(ByteWriter&)> writePage) {
    Require(pages.size() < kMaxPages, ErrWrite);
    const Draft page(writePage);
    const uint32_t room = std::ranges::min(pages);
    if (room < DirectorySize(pages.size() + 1)) EnlargeDirectory(in, pages, room);
    AddPage(in.Input(), pages, page.Written());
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
    const bool writable = job.OpenExisting() != nullptr;
    if (writable || job.File().Open(OpenMode::Read)) {
        ByteReader in(job.File());
        if (Offsets pages = ExistingPages(in, isPage); !pages.empty()) {
            Require(writable, ErrCreate);
            return ExtendFile(in, std::move(pages), writePage);
        }
    }
    ByteWriter& out = job.Create();
    WriteDirectory(job.File(), {&kFullSize, 1}, kFullSize);
    out.Seek(kFullSize);
    writePage(out);
}

}  // namespace mivo
