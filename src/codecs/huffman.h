// The adaptive Huffman trees of the bilevel format. Encoder and decoder make the same updates in the same order.
#pragma once

#include <array>

#include "fileio/bits.h"

namespace mivo {

using BilevelBitReader = BitReader<BitOrder::MsbFirst>;
using BilevelBitWriter = BitWriter<BitOrder::MsbFirst>;

// Holds the symbols 0 to Highest. It starts with only the highest and an escape, which announces each of the others
// the first time that it occurs. Weights never rise with the index, and siblings lie at an odd index and the next.
template <int Highest>
class BilevelTree {
public:
    static constexpr int kHighest = Highest;

    BilevelTree() {
        Place(kRoot, {2, 1});
        Place(1, Leaf(1, Highest));
        Place(2, Leaf(1, kEscape));
    }

    // spell() writes a new symbol in some other way.
    template <class Spell>
    void Encode(BilevelBitWriter& out, int symbol, Spell spell) {
        const bool known = Holds(symbol);
        WritePath(out, leafOf_[known ? symbol : kEscape]);
        if (!known) {
            spell();
            Add(symbol);
        }
        Increment(symbol);
    }

    // spelled() reads a new symbol. One that is too high is returned, for the caller to refuse, but not kept.
    template <class Spelled>
    int Decode(BilevelBitReader& in, Spelled spelled) {
        int symbol = ReadPath(in);
        if (symbol == kEscape) {
            symbol = spelled();
            if (symbol > Highest) return symbol;
            Require(!Holds(symbol), ErrRead);
            Add(symbol);
        }
        Increment(symbol);
        return symbol;
    }

private:
    static constexpr int kRoot = 0;
    static constexpr int kEscape = Highest + 1;
    static constexpr int kMostNodes = 2 * (kEscape + 1) - 1;
    static constexpr int kWeightLimit = 36864;  // below Fibonacci's 24th number, so no path reaches 32 bits

    struct Node {
        uint16_t weight;
        int16_t link;  // the first child, or the complement of a leaf's symbol

        bool IsLeaf() const { return link < 0; }
    };

    static Node Leaf(int weight, int symbol) { return {static_cast<uint16_t>(weight), static_cast<int16_t>(~symbol)}; }

    bool Holds(int symbol) const { return leafOf_[symbol] != kRoot; }

    // A node's parent goes with its index, not with the node.
    void Place(int index, Node node) {
        nodes_[index] = node;
        if (node.IsLeaf()) {
            leafOf_[~node.link] = index;
        } else {
            parent_[node.link] = parent_[node.link + 1] = index;
        }
    }

    void WritePath(BilevelBitWriter& out, int index) const {
        uint32_t path = 0;
        int length = 0;
        for (; index != kRoot; index = parent_[index]) path |= (~index & 1u) << length++;
        out.Write(path, length);
    }

    int ReadPath(BilevelBitReader& in) const {
        int link = nodes_[kRoot].link;
        int length = 0;
        for (uint32_t path = in.Peek(32); link >= 0; path <<= 1, ++length) link = nodes_[link + (path >> 31)].link;
        in.Drop(length);
        return ~link;
    }

    // The lightest leaf becomes the parent of itself and the newcomer.
    void Add(int symbol) {
        const Node lightest = nodes_[count_ - 1];
        Place(count_, lightest);
        Place(count_ + 1, Leaf(0, symbol));
        Place(count_ - 1, {lightest.weight, static_cast<int16_t>(count_)});
        count_ += 2;
    }

    void Increment(int symbol) {
        if (nodes_[kRoot].weight == kWeightLimit) Rescale();
        ++nodes_[kRoot].weight;
        for (int index = leafOf_[symbol]; index != kRoot; index = parent_[index]) {
            const int weight = ++nodes_[index].weight;
            int first = index;
            while (nodes_[first - 1].weight < weight) --first;
            if (first == index) continue;
            const Node passed = nodes_[first];
            Place(first, nodes_[index]);
            Place(std::exchange(index, first), passed);
        }
    }

    // Halves the leaves, gathers them at the end, and joins them anew from the lightest two on. A joint goes before
    // the nodes of its own weight.
    void Rescale() {
        int vacant = count_ - 1;
        for (int index = count_ - 1; index >= 0; --index) {
            const Node node = nodes_[index];
            if (node.IsLeaf()) nodes_[vacant--] = Leaf((node.weight + 1) / 2, ~node.link);
        }
        for (int16_t child = count_ - 2; vacant >= 0; child -= 2, --vacant) {
            const uint16_t weight = nodes_[child].weight + nodes_[child + 1].weight;
            int index = vacant;
            for (; nodes_[index + 1].weight > weight; ++index) nodes_[index] = nodes_[index + 1];
            nodes_[index] = {weight, child};
        }
        for (int index = 0; index < count_; ++index) Place(index, nodes_[index]);
    }

    std::array<Node, kMostNodes> nodes_{};
    std::array<uint16_t, kMostNodes> parent_{};
    std::array<uint16_t, kEscape + 1> leafOf_{};  // the root for a symbol that has not occurred
    int count_ = 3;
};

using BilevelTree188 = BilevelTree<188>;

// The small tree, whose new symbols are spelled as plain bits.
class BilevelTree64 {
public:
    static constexpr int kHighest = 64;

    explicit BilevelTree64(int literalBits) : literalBits_(literalBits) {}

    void Encode(BilevelBitWriter& out, int symbol) {
        tree_.Encode(out, symbol, [&] { out.Write(symbol, literalBits_); });
    }

    int Decode(BilevelBitReader& in) {
        return tree_.Decode(in, [&] { return static_cast<int>(in.Read(literalBits_)); });
    }

private:
    BilevelTree<kHighest> tree_;
    int literalBits_;
};

}  // namespace mivo
