/*
 * Reads and writes the chain of directories that links the pages of a TIFF file. For reading,
 * WalkChain follows the links to a page, ReadDirectory loads its entries, and ReadValues or
 * ReadRational fetch what an entry refers to. For writing, PageWriter puts the directory ahead of
 * its data, patches it in place once the values are known, and links an appended page in last.
 * Patching relies on the number and order of the entries staying as Reserve left them.
 */
#include "formats/tiff/directory.h"

#include <algorithm>
#include <set>

namespace mivo::tiff {
namespace {

using namespace std::string_view_literals;

// The sv suffix keeps the zero byte, so both signatures are 4 bytes long; a plain C string would
// end at the zero in "MM".
constexpr auto kLittleSignature = "II*\0"sv;
constexpr auto kBigSignature = "MM\0*"sv;
constexpr uint32_t kHeaderSize = 8;
constexpr int kEntrySize = 12;
constexpr int kFieldSize = 4;

struct Link {
    int page;
    int64_t directory;
    int64_t nextField;
};

uint32_t ReadHeader(ByteReader& in) {
    in.Rewind();
    if (!in.Match(kLittleSignature)) {
        Require(in.Match(kBigSignature), ErrBadFormat);
        in.SetByteOrder(std::endian::big);
    }
    return in.U32();
}

// Stops at the wanted page or at the last one before it, so the caller must look at the page
// number in the result. nextField is where that directory's link is stored: with 14 entries at
// offset 8 it is 8 + 2 + 14 * 12 = 178.
Link WalkChain(ByteReader& in, int page, int pagelessTail) {
    std::set<int64_t> seen;
    for (Link link = {.page = 1, .directory = ReadHeader(in)};; ++link.page) {
        in.Seek(link.directory);
        in.Skip(int64_t{in.U16()} * kEntrySize);
        link.nextField = in.Position();
        if (link.page >= page || in.Remaining() < kFieldSize) return link;

        const int64_t next = in.U32();
        // A link of 0 ends the chain, as does one into the header or the last pagelessTail bytes;
        // a tail of 0 turns the latter test off. An offset at or beyond the file's size is no end:
        // the next round fails on it.
        if (next <= kHeaderSize || (next >= in.Size() - pagelessTail && next < in.Size())) return link;
        // The current directory goes in before the test, so that a directory linking to itself is
        // caught too.
        seen.insert(link.directory);
        Require(!seen.contains(next), ErrBadFormat);
        link.directory = next;
    }
}

Entry ReadEntry(ByteReader& in) {
    Entry entry = {.tag = Tag{in.U16()}, .type = Type{in.U16()}, .count = in.U32()};
    entry.fieldStart = static_cast<uint32_t>(in.Position());
    // A single SHORT fills the first two bytes of the field. In a big-endian file 5 is stored as
    // 00 05 00 00, which U32 would read as 0x50000. The other two bytes are still read, to end up
    // at the next entry.
    const bool oneShort = entry.type == Type::Short && entry.count <= 1;
    entry.value = oneShort ? in.U16() : in.U32();
    if (oneShort) in.U16();
    return entry;
}

int NumberSize(Type type) {
    return type == Type::Short ? 2 : type == Type::Long || type == Type::Rational ? 4 : 1;
}

int64_t NumberCount(const Entry& entry) {
    return int64_t{entry.count} * (entry.type == Type::Rational ? 2 : 1);
}

}  // namespace

const Entry* Directory::Find(Tag tag) const {
    const auto found = std::find_if(entries.rbegin(), entries.rend(), [&](const Entry& e) { return e.tag == tag; });
    return found == entries.rend() ? nullptr : &*found;
}

bool HasSignature(ByteReader& in) {
    const ByteView head = in.Peek(kLittleSignature.size());
    return std::ranges::equal(head, kLittleSignature) || std::ranges::equal(head, kBigSignature);
}

Directory ReadDirectory(ByteReader& in, int page, int pagelessTail) {
    const Link link = WalkChain(in, page, pagelessTail);
    in.Seek(link.directory);
    const int count = in.U16();
    Directory directory = {.page = link.page, .offset = link.directory};
    // The count comes from the file, so the space reserved is limited to the entries that the
    // remaining bytes could hold.
    directory.entries.reserve(std::min<int64_t>(count, in.Remaining() / kEntrySize));
    for (int i = 0; i < count; ++i) directory.entries.push_back(ReadEntry(in));
    if (in.Remaining() >= kFieldSize) directory.nextOffset = in.U32();
    return directory;
}

void SeekValues(ByteReader& in, const Entry& entry) {
    // Two SHORTs take 4 bytes and lie in the entry; three take 6 and lie at the offset.
    in.Seek(NumberCount(entry) * NumberSize(entry.type) <= kFieldSize ? entry.fieldStart : entry.value);
}

Vector<uint32_t> ReadValues(ByteReader& in, const Entry& entry) {
    SeekValues(in, entry);
    const int size = NumberSize(entry.type);
    Vector<uint32_t> values;
    values.reserve(static_cast<size_t>(std::min(NumberCount(entry), in.Remaining() / size)));
    for (int64_t left = NumberCount(entry); left > 0; --left) {
        values.push_back(size == 1 ? in.U8() : size == 2 ? in.U16() : in.U32());
    }
    return values;
}

uint32_t ReadRational(ByteReader& in, const Entry& entry) {
    // A RATIONAL takes 8 bytes and never fits the field, so the value is always an offset.
    in.Seek(entry.value);
    const uint32_t numerator = in.U32();
    const uint32_t denominator = in.U32();
    return denominator == 0 ? 0 : numerator / denominator;
}

PageWriter::PageWriter(ByteWriter& out, Placement placement) : out_(out) {
    if (placement == Placement::NewFile) {
        out.Text(kLittleSignature);
        // The first directory is expected right behind the header, so Reserve has to be the next
        // thing that writes.
        out.U32(kHeaderSize);
        return;
    }
    ByteReader in(out.Output());
    const auto shortIsBad = in.EndGives(ErrBadFormat);
    // No chain reaches page INT_MAX, so this finds the link field of the last page. LinkIn
    // overwrites that field later.
    link_ = WalkChain(in, INT_MAX, kPagelessTail).nextField;
    Require(link_ + kFieldSize <= in.Size(), ErrBadFormat);
    out.SetByteOrder(in.ByteOrder());
    out.Seek(in.Size());
}

void PageWriter::Add(Tag tag, Type type, uint32_t count, uint32_t value) {
    entries_.push_back({.tag = tag, .type = type, .count = count, .value = value});
}

void PageWriter::Reserve() {
    // TIFF wants entries in ascending order of tag. Update also computes file positions from this
    // order.
    std::ranges::sort(entries_, {}, &Entry::tag);
    start_ = Here();
    WriteEntries();
    out_.U32(0);  // no page follows
}

void PageWriter::Set(Tag tag, uint32_t value) {
    const auto entry = std::ranges::find(entries_, tag, &Entry::tag);
    if (entry != entries_.end()) entry->value = value;
}

void PageWriter::WriteRational(Tag tag, uint32_t numerator, uint32_t denominator) {
    PointHere(tag);
    out_.U32(numerator);
    out_.U32(denominator);
}

void PageWriter::Rewrite() {
    // WriteEntries stops short of the link to the next page, so the zero from Reserve survives.
    out_.Patch(start_, [&] { WriteEntries(); });
}

void PageWriter::Finish() {
    Rewrite();
    LinkIn();
}

void PageWriter::Update(Tag tag, uint32_t value) {
    const auto index = std::ranges::find(entries_, tag, &Entry::tag) - entries_.begin();
    Set(tag, value);
    // The value is the last 4 bytes of the 12-byte entry. For the first entry of a directory at 8
    // that is 8 + 2 + 12 - 4 = 18.
    out_.Patch(start_ + sizeof(uint16_t) + (index + 1) * kEntrySize - kFieldSize, [&] { out_.U32(value); });
}

void PageWriter::LinkIn() {
    // A new file keeps link_ at 0, since its header already points at the directory.
    if (link_ != 0) out_.Patch(link_, [&] { out_.U32(start_); });
}

void PageWriter::WriteEntries() {
    out_.U16(static_cast<unsigned>(entries_.size()));
    for (const Entry& entry : entries_) {
        out_.U16(static_cast<unsigned>(entry.tag));
        out_.U16(static_cast<unsigned>(entry.type));
        out_.U32(entry.count);
        // Written as two halves so that a SHORT comes first in the field in either byte order: a
        // big-endian 3 becomes 00 03 00 00. With three or more SHORTs the value is an offset and
        // goes out whole.
        if (entry.type == Type::Short && entry.count <= 2) {
            out_.U16(entry.value);
            out_.U16(entry.value >> 16);
        } else {
            out_.U32(entry.value);
        }
    }
}

}  // namespace mivo::tiff
