/*
 * Works out which bits a bilevel picture is coded into and which rows a reader then sees, with
 * bits kept as text of '0' and '1'. Each row is compared with the row above as already shown, and
 * the changes found go as small codes, with run lengths where needed, to an emitter that lasts for
 * the whole picture. The emitter joins codes into pairs and writes them with adaptive Huffman
 * trees, so rows must come in order. In the lossy modes a row is altered while it is coded, and
 * the altered row is what the next one is compared with.
 */
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <tuple>
#include <utility>

#include "models.h"

namespace mivo::test {

// Nodes lie in order of falling weight, root first, with siblings side by side and the first of
// them at an odd index, which stands for the bit 0. A new tree holds `highest` under 0 and the
// escape, `highest + 1`, under 1. The map gives -1 for a symbol not yet in the tree.
ModelTree::ModelTree(int highest)
    : map_(highest + 2, -1), nodes_{{2, -1, false, 1}, {1, 0, true, highest}, {1, 0, true, highest + 1}} {
    map_[highest] = 1;
    map_[highest + 1] = 2;
}

Bits ModelTree::Path(int symbol) const {
    Bits bits;
    for (int x = Holds(symbol) ? map_[symbol] : map_.back(); x != 0; x = nodes_[x].parent) bits += x % 2 ? '0' : '1';
    return {bits.rbegin(), bits.rend()};
}

// The bits are taken before the update, since a reader has to decode them with the tree as it was.
Bits ModelTree::Code(int symbol, int literalBits) {
    const Bits bits = Path(symbol) + (Holds(symbol) ? "" : BitsOf(symbol, literalBits));
    Update(symbol);
    return bits;
}

// Children lie behind their parent, so the last node is a leaf. It is split: its content moves to
// n and the new symbol goes to n + 1 with weight 0, so no other weight changes and the order
// holds.
void ModelTree::Add(int symbol) {
    const int n = static_cast<int>(nodes_.size());
    nodes_.push_back({nodes_[n - 1].weight, n - 1, true, nodes_[n - 1].child});
    nodes_.push_back({0, n - 1, true, symbol});
    nodes_[n - 1].leaf = false;
    nodes_[n - 1].child = n;
    Relink(n);
    Relink(n + 1);
}

void ModelTree::Update(int symbol) {
    if (!Holds(symbol)) Add(symbol);
    if (nodes_[0].weight == 36864) Rescale();
    for (int x = map_[symbol]; x != -1; x = nodes_[x].parent) {
        ++nodes_[x].weight;
        // A node that outgrows those before it changes places with the foremost of them. If the
        // last of the weights 3 2 2 2 rises to 3, it swaps with the first 2.
        int k = x;
        while (k > 0 && nodes_[k - 1].weight < nodes_[x].weight) --k;
        if (k == x) continue;
        std::swap(nodes_[k], nodes_[x]);
        // The parent belongs to the place, not to the content, so it is swapped back.
        std::swap(nodes_[k].parent, nodes_[x].parent);
        Relink(k);
        Relink(x);
        x = k;
    }
}

void ModelTree::Relink(int index) {
    const Node& node = nodes_[index];
    if (node.leaf) {
        map_[node.child] = index;
    } else {
        nodes_[node.child].parent = nodes_[node.child + 1].parent = index;
    }
}

void ModelTree::Rescale() {
    const int n = static_cast<int>(nodes_.size());
    std::erase_if(nodes_, [](const Node& node) { return !node.leaf; });
    for (Node& leaf : nodes_) leaf.weight = (leaf.weight + 1) / 2;
    // Pairs are joined from the back. Parents are inserted only in front of the pair, so its
    // distance from the end is already final, while its index is not; hence the counting from
    // end().
    for (int j = n - 2; j > 0; j -= 2) {
        const int weight = nodes_.end()[j - n].weight + nodes_.end()[j + 1 - n].weight;
        const auto place = std::ranges::find_if(nodes_, [&](const Node& node) { return node.weight <= weight; });
        nodes_.insert(place, {weight, -1, false, j});
    }
    for (int i = 0; i < n; ++i) Relink(i);
}

namespace {

// Codes, data and flags into bits.
class Emitter {
public:
    using Datum = std::function<void()>;

    explicit Emitter(int mode) : mode_(mode) {}

    // In mode 0 a 4 is only counted, and a row end left open counts as one more. A 4 that finds
    // the counter at 63 goes out by itself, behind the count.
    void Code(int code, const Datum& datum = {}) {
        if (mode_ == 0 && code == 4) {
            if (open && zeros_ < 63) std::tie(open, zeros_) = std::pair(false, zeros_ + 1);
            if (zeros_ < 63) return void(++zeros_);
        }
        FlushZeros();
        const bool flagAlone = mode_ == 2 && !flags_.empty() && first_ < 0;
        // At an open end b1 is the row's width, where codes 0 to 3 and 10 cannot occur; such a
        // code therefore shows that the row is over, and the 4 is dropped. In the lossy modes 5 to
        // 8 show it too, because RowModel writes runs in their place when b1 is at the end.
        if (open && (mode_ == 0 ? code >= 4 && code <= 9 : code == 4 || code == 9 || flagAlone)) Pair(4);
        open = false;
        Pair(code, datum);
    }

    void Runs(int colour, int first, int second) {
        Code(9, [=, this] {
            Run(colour, first);
            Run(1 - colour, second);
        });
    }

    // While a code is held back or a row end is open, the flag has to wait, so that it lands
    // behind the pair still to be written.
    void Flag(bool flag) { (first_ >= 0 || open ? flags_ : bits_) += flag ? '1' : '0'; }

    Bits End() {
        FlushZeros();
        if (open) Pair(4);
        if (first_ >= 0) Pair(4);
        return bits_;
    }

    bool open = false;

private:
    void Small(const std::string& tree, int symbol, int literalBits) {
        bits_ += small_.try_emplace(tree, 64).first->second.Code(symbol, literalBits);
    }

    // Low digits go first, and adding 32 or 16 says that another tier follows. A run of 600 is 32
    // + 24, then 16 + 2, then 1.
    void Run(int colour, int run) {
        const std::string name = colour ? "ones " : "zeros ";
        Small(name + "1", run < 32 ? run : 32 + run % 32, 6);
        if (run >= 32) Small(name + "2", run < 512 ? run / 32 : 16 + run / 32 % 16, 5);
        if (run >= 512) Small(name + "3", run / 512, 6);
    }

    void FlushZeros() {
        const int count = std::exchange(zeros_, 0);
        if (count >= 23) return Pair(11, [=, this] { Small("counts", count, 6); });
        for (int i = 0; i < count; ++i) Pair(4);
    }

    void Pair(int code, const Datum& datum = {}) {
        if (first_ < 0) {
            first_ = code;
            // The datum stays a function because the trees adapt: its bits may be worked out only
            // after those of the pair ahead of it.
            firstDatum_ = datum;
            return;
        }
        WritePair(std::exchange(first_, -1), code);
        if (firstDatum_) firstDatum_();
        bits_ += std::exchange(flags_, "");
        if (datum) datum();
    }

    void WritePair(int first, int second) {
        const int context = std::exchange(context_, second);
        if (context == 0 || context == 8) {
            Small("first after " + std::to_string(context), first, 4);
            return Small("second after " + std::to_string(context), second, 4);
        }
        ModelTree& tree = large_.try_emplace(context, 188).first->second;
        const int symbol = 16 * first + second;
        bits_ += tree.Path(symbol);
        if (!tree.Holds(symbol)) {
            Small("halves", first, 4);
            Small("halves", second, 4);
        }
        tree.Update(symbol);
    }

    int mode_;
    Bits bits_;
    Bits flags_;
    std::map<std::string, ModelTree> small_;
    std::map<int, ModelTree> large_;
    int context_ = 4;
    int first_ = -1;
    Datum firstDatum_;
    int zeros_ = 0;
};

// Codes the row c between a and b, and changes it as the mode allows.
struct RowModel {
    int Next(const uint8_t* row, int p) const {
        int next = std::min(p, w);
        while (next < w && row[next] == row[p]) ++next;
        return next;
    }
    int Run(int p) const { return Next(c, p) - p; }

    void Code() {
        // The colour before the row counts as 1, so a row that begins with 0 has its first change
        // at column 0.
        a1 = c[0] ? Next(c, 0) : 0;
        b1 = a[0] ? Next(a, 0) : 0;
        while (a0 < w) {
            if (begun && a1 == w && b1 == w) return void(out.open = true);
            const int b2 = Next(a, b1);
            if (std::abs(b1 - a1) <= 4) {
                Vertical();
            } else if (b2 < a1 && (lossy || a1 <= Next(a, Next(a, Next(a, b2))))) {
                out.Code(10);
                Coded(b2);
            } else {
                Horizontal();
            }
        }
    }

    void Vertical() {
        const int code = 4 + b1 - a1;
        // A distance of 4 is cut to 3 by flipping a pixel: with b1 = 8 and a1 = 12, a1 becomes 11
        // and code 0 becomes code 1.
        if (lossy && code == 0 && Run(a1) >= 2) {
            c[--a1] ^= 1;
        } else if (lossy && code == 8 && Run(a1) >= 2) {
            c[a1++] ^= 1;
        } else if (lossy && (code < 3 || code > 5) && Run(a1) == 1 && RemovePixel()) {
            return;
        }
        if (lossy && b1 == w && a1 < w) return Runs(Next(c, a1));
        out.Code(4 + b1 - a1);
        Coded(a1);
    }

    void Horizontal() {
        int a2 = Next(c, a1);
        if (lossy && a2 - a1 == 1 && (c[a1] || b[a1])) {
            if (RemovePixel()) return RowEnd();
        } else if (lossy && Run(a2) == 1 && (c[a2] || b[a2])) {
            c[a2] ^= 1;
            a2 = Next(c, a2 + 1);
        }
        Runs(a2);
    }

    void Runs(int a2) {
        out.Runs(a0 == 0 && a1 == 0 ? 1 : c[a0], a1 - a0, a2 == w ? 0 : a2 - a1);
        Coded(a2);
    }

    bool RemovePixel() {
        const int n = Next(c, a1 + 1);
        if (!begun && n >= w - 4) return false;
        c[std::exchange(a1, n)] ^= 1;
        return true;
    }

    void RowEnd() {
        if (b1 == w && w - a1 >= 1 && w - a1 <= 4) std::fill(c + a1, c + w, !c[a1]), a1 = w;
    }

    void Coded(int newA0) {
        begun = true;
        if ((a0 = newA0) == w) return;
        a1 = Next(c, a0);
        b1 = Next(a, a0);
        // b1 must be a change to the colour opposite to that at a0, so one to the same colour is
        // passed over.
        if (b1 < w && a[b1] == c[a0]) b1 = Next(a, b1);
        if (lossy) RowEnd();
    }

    Emitter& out;
    bool lossy;
    int w;
    const uint8_t* a;
    uint8_t* c;
    const uint8_t* b;
    int a0 = 0;
    int a1 = 0;
    int b1 = 0;
    bool begun = false;
};

// Changes c in place, so later columns see earlier changes. The margins of 19 also keep x - 2 and
// x + 3 inside the row.
void Clean(const uint8_t* a, uint8_t* c, const uint8_t* b, int w) {
    for (int x = 19; x < w - 19; x += 2) {
        const int u = c[x - 1];
        if (!(c[x] == u && c[x + 1] == u) && (c[x + 2] == u || c[x + 3] == u)) {
            if ((a[x] == u && a[x + 1] == u && b[x - 1] != u && b[x] != u && b[x + 1] != u) ||
                (b[x] == u && b[x + 1] == u && a[x - 1] != u && a[x] != u && a[x + 1] != u)) {
                c[x] = c[x + 1] = u;
            }
        }
        const int v = c[x];
        if (a[x] == v || b[x] == v) continue;
        const bool left = c[x - 1] == v && (a[x - 1] == v || b[x - 1] == v) && (c[x + 1] != v || c[x + 2] != v);
        const bool right = c[x + 1] == v && (a[x + 1] == v || b[x + 1] == v) && (c[x - 1] != v || c[x - 2] != v);
        if (left || right) c[x] ^= 1;
    }
}

bool LeftOut(const PixelRow& a, const PixelRow& c, const PixelRow& b, int w) {
    if (w < 20) return false;
    // Looks at four columns at a time, 18 to 21 first. The bound on x + 2 matters at widths 20 and
    // 21, where that first group runs past the row.
    for (int x = 19;; x += 4) {
        const auto ones = [&](const PixelRow& row) { return row[x - 1] + row[x] + row[x + 1] + row[x + 2]; };
        if (x + 2 < w && ones(c) == 0 && (ones(a) == 4 || ones(b) == 4)) return false;
        if (x >= w - 19) return true;
    }
}

// Pixels start as 1 and are only ever set to 0, so the order of drawing does not matter. Between
// 00000011 and 11000000, set in a field of 1, the middle four columns are 0 in both rows, and draw
// adds one on each side: 10000001.
PixelRow Rebuilt(const PixelRow& above, const PixelRow& below, int w) {
    PixelRow row(w, 1);
    const auto draw = [&](const PixelRow& a, const PixelRow& b, int x) {
        if (a[x - 1] || a[x] || a[x + 1]) return;
        if (!b[x - 1] || !b[x + 1] || (!b[x - 2] && !a[x + 2]) || (!b[x + 2] && !a[x - 2])) row[x] = 0;
        if (!b[x - 3]) row[x - 1] = 0;
        if (!b[x + 3]) row[x + 1] = 0;
    };
    for (int x = 0; x < w; ++x) {
        if (!above[x] && !below[x]) row[x] = 0;
        if (above[x] == below[x] || x < 3 || x > w - 4) continue;
        draw(above, below, x);
        draw(below, above, x);
    }
    return row;
}

}  // namespace

BilevelCoding ModelBilevel(const PixelRows& rows, int mode) {
    const int w = static_cast<int>(rows[0].size());
    const PixelRow blank(w, 1);
    Emitter out(mode);
    PixelRows shown;
    for (size_t y = 0; y < rows.size(); ++y) {
        // This is the row as a reader has it, with all lossy changes, and not the row of the
        // picture.
        const PixelRow above = y == 0 ? blank : shown.back();
        bool leftOut = false;
        if (mode >= 2 && y % 2 == 0 && y + 1 < rows.size()) out.Flag(leftOut = LeftOut(above, rows[y], rows[y + 1], w));
        y += leftOut;

        PixelRow row = rows[y];
        const bool last = y + 1 == rows.size();
        const PixelRow& below = last ? blank : rows[y + 1];
        if (mode > 0 && !last) Clean(above.data(), row.data(), below.data(), w);
        RowModel{out, mode > 0, w, above.data(), row.data(), below.data()}.Code();
        if (leftOut) shown.push_back(Rebuilt(above, row, w));
        shown.push_back(row);
    }
    return {out.End(), shown};
}

}  // namespace mivo::test
