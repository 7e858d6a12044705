/*
 * Keeps a table of texts for the whole process, one slot for each tag, and moves them between
 * callers, written pages and stored files. MV_SetComment fills a slot and MV_GetComment copies it
 * out. While a page is written, AddCommentEntries declares the filled slots and WriteCommentTexts
 * later supplies their bytes, so the slots must not change between the two calls.
 * MV_ReadFileComment uses the table just to turn an index into a tag, and takes the text from the
 * file.
 */
#include "formats/tiff/comments.h"

#include <algorithm>

#include "core/settings.h"
#include "formats/tiff/page.h"

namespace mivo::tiff {
namespace {

struct Slot {
    CommentIndex index;
    Tag tag;
    ByteSpan text{};  // a block of work memory, held until it is replaced
};

// In the order of their tags.
constinit Slot slots[] = {
    {CmtDocumentName, Tag::DocumentName},
    {CmtDescription, Tag::ImageDescription},
    {CmtMake, Tag::Make},
    {CmtModel, Tag::Model},
    {CmtPageName, Tag::PageName},
    {CmtSoftware, Tag::Software},
    {CmtDateTime, Tag::DateTime},
    {CmtArtist, Tag::Artist},
    {CmtHostComputer, Tag::HostComputer},
    {CmtCopyright, Tag::Copyright},
};

Slot& SlotAt(unsigned index) {
    Slot* slot = std::ranges::find_if(slots, [&](const Slot& s) { return static_cast<unsigned>(s.index) == index; });
    Require(slot != std::end(slots), ErrBadParameter);
    return *slot;
}

// Empties the slot before it allocates, so a failed allocation leaves no text rather than a
// pointer to freed memory. Null data or a zero length just clears the slot.
void SetText(Slot& slot, const void* data, unsigned length) {
    MemFree(std::exchange(slot.text, {}).data());
    if (!data || length == 0) return;
    slot.text = {Allocator<uint8_t>().allocate(length), length};
    std::memcpy(slot.text.data(), data, length);
}

int ReadComment(ByteReader& in, Tag tag, void* buffer, unsigned size) {
    // Page 1 must be readable whichever page is wanted. An error there counts as no comment, while
    // one in the wanted page goes on to the caller.
    if (Guard([&] { DescribePage(in, ReadDirectory(in, 1)); }) != StatusOk) return 0;
    const Directory directory = ReadDirectory(in, WantedPage(), 0);
    if (CompressionName(DescribePage(in, directory).compression).empty()) return 0;
    // Takes the first entry with the tag, where Directory::Find would take the last.
    const auto entry = std::ranges::find(directory.entries, tag, &Entry::tag);
    if (entry == directory.entries.end()) return 0;
    const int length = CheckedSize(entry->count, ErrRead);
    if (!buffer) return length;
    in.Seek(entry->fieldStart);
    in.Seek(in.U32());
    in.Read({static_cast<uint8_t*>(buffer), std::min<size_t>(length, size)});
    return length;
}

}  // namespace

void AddCommentEntries(PageWriter& page) {
    for (const Slot& slot : slots) {
        if (!slot.text.empty()) page.Add(slot.tag, Type::Ascii, static_cast<uint32_t>(slot.text.size()));
    }
}

void WriteCommentTexts(PageWriter& page, CommentPadding padding) {
    for (const Slot& slot : slots) {
        // An empty slot has no entry, so this changes nothing for it and the write adds no bytes.
        page.PointHere(slot.tag);
        page.Out().Write(slot.text);
        // A text of 5 bytes gets one zero, which the entry's count of 5 leaves out.
        if (padding == CommentPadding::ToEvenLength) page.Out().Zeros(std::ssize(slot.text) % 2);
    }
}

}  // namespace mivo::tiff

using namespace mivo;

int MV_API MV_SetComment(unsigned index, const void* data, unsigned length) {
    return Guard([&] {
        tiff::SetText(tiff::SlotAt(index), data, length);
        return static_cast<int>(length);
    });
}

int MV_API MV_GetComment(unsigned index, void* buffer, unsigned size) {
    return Guard([&] {
        const ByteView text = tiff::SlotAt(index).text;
        // A short buffer gets the start of the text, without a terminator; the result is the full
        // length either way.
        if (buffer) std::copy_n(text.begin(), std::min<size_t>(size, text.size()), static_cast<uint8_t*>(buffer));
        return static_cast<int>(text.size());
    });
}

int MV_API MV_ReadFileComment(const char* fileName, unsigned index, void* buffer, unsigned size) {
    return Guard([&] {
        const tiff::Tag tag = tiff::SlotAt(index).tag;
        InputFile file(fileName);
        ByteReader in(file);
        return tiff::ReadComment(in, tag, buffer, size);
    });
}
