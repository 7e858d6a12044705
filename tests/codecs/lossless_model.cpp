/*
 * Builds the expected lossless stream in three steps, each feeding the next: ModelLayout reorders
 * the samples, ModelBlocks turns them into residuals in Rice codes, and ModelLzari packs those
 * bytes with ring-buffer matches and an arithmetic coder. Bits are gathered as text, and Packed
 * makes bytes of them at the end of a step. The coders carry state from call to call, so blocks
 * and symbols must reach them in stream order.
 */
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "models.h"

namespace mivo::test {

Bits BitsOf(unsigned value, int count) {
    Bits bits;
    while (count-- > 0) bits += value >> count & 1 ? '1' : '0';
    return bits;
}

Data Packed(const Bits& bits) {
    Data bytes;
    int used = 0;
    for (const char bit : bits) {
        if (bit == ' ') continue;
        if (used % 8 == 0) bytes.push_back(0);
        bytes.back() |= (bit == '1') << (7 - used++ % 8);
    }
    return bytes;
}

// Takes eight rows at a time, or what is left at the bottom, plane by plane. Even rows run right
// to left and odd rows left to right, so within a plane the path does not jump at the end of a
// row.
Data ModelLayout(const Data& rows, int width, int planes) {
    const int height = static_cast<int>(rows.size()) / width / planes;
    Data bytes;
    for (int top = 0; top < height; top += 8) {
        for (int plane = 0; plane < planes; ++plane) {
            for (int y = top; y < std::min(top + 8, height); ++y) {
                for (int x = 0; x < width; ++x) {
                    bytes.push_back(rows[(y * width + (y % 2 == 0 ? width - 1 - x : x)) * planes + plane]);
                }
            }
        }
    }
    return bytes;
}

namespace {

Bits Rice(int parameter, unsigned value) {
    return Bits(value >> parameter, '0') + '1' + BitsOf(value, parameter);
}

unsigned Cost(const Data& block) {
    unsigned cost = 0;
    for (const int8_t value : block) cost += std::abs(value);
    return cost;
}

struct BlockCoder {
    Bits Code(Data block) {
        int zeros = 0;
        for (; zeros < 8 && std::ranges::none_of(block, [](int byte) { return byte & 1; }); ++zeros) {
            for (uint8_t& byte : block) byte /= 2;
        }
        // Orders go up to 3, so a 4 in their place announces a new shift. Nothing is written while
        // the shift stays the same.
        Bits bits = zeros == shift ? "" : Rice(2, 4) + Rice(2, zeros);
        shift = zeros;

        Data best = block;
        int bestOrder = 0;
        for (int order = 1; order <= 3; ++order) {
            // Each pass takes differences of the pass before, and carries[order] keeps the last
            // value for the next block. All three passes must run even if a lower order wins, or
            // later blocks would start from stale carries.
            for (uint8_t& byte : block) byte -= std::exchange(carries[order], byte);
            // Bytes count as signed here. 1 2 3 4 costs 10, then 4, 1 and 2 for orders 1 to 3, so
            // order 2 wins; a tie keeps the lower order.
            if (Cost(block) < Cost(best)) std::tie(best, bestOrder) = std::pair(block, order);
        }
        // A mean size of 0 gives parameter 0, 25 gives 5 and the largest, 128, gives 8.
        const int parameter = static_cast<int>(std::bit_width(Cost(best) / best.size()));
        bits += Rice(2, bestOrder) + Rice(0, parameter);
        for (const int8_t value : best) bits += Rice(parameter, value >= 0 ? 2 * value : -2 * value - 1);
        return bits;
    }

    int shift = 0;
    uint8_t carries[4] = {};
};

// Symbols are ranked from 1 by falling frequency. cumulative[k] sums the frequencies after rank k,
// so cumulative[0] is the total. frequency[0] stays 0 and stops the search in Update, since real
// frequencies are at least 1.
struct Frequencies {
    explicit Frequencies(int count) : n(count) {
        for (int k = n; k >= 1; --k) {
            index[k - 1] = k;
            symbol[k] = k - 1;
            frequency[k] = 1;
            cumulative[k - 1] = cumulative[k] + 1;
        }
    }

    void Update(int x) {
        if (cumulative[0] >= 32767) {
            for (int k = n; k >= 1; --k) {
                // Rounding up keeps a frequency of 1 from becoming 0.
                frequency[k] = (frequency[k] + 1) / 2;
                cumulative[k - 1] = cumulative[k] + frequency[k];
            }
        }
        // The symbol trades places with the first of its equals, so adding one there keeps the
        // ranks in order.
        int i = x;
        while (frequency[i] == frequency[i - 1]) --i;
        std::swap(symbol[i], symbol[x]);
        index[symbol[i]] = i;
        index[symbol[x]] = x;
        ++frequency[i];
        while (i > 0) ++cumulative[--i];
    }

    int n;
    int index[510] = {};
    int symbol[511] = {};
    uint32_t frequency[511] = {};
    uint32_t cumulative[511] = {};
};

struct RangeCoder {
    static constexpr uint32_t kQ1 = 0x8000, kQ2 = 2 * kQ1, kQ3 = 3 * kQ1;

    void Symbol(Frequencies& model, int symbol) {
        const int x = model.index[symbol];
        Narrow(model.cumulative[x], model.cumulative[x - 1], model.cumulative[0]);
        model.Update(x);
    }

    void Narrow(uint32_t from, uint32_t to, uint32_t total) {
        // The range is at most 0x20000 and the total at most 32767, so the products just fit 32
        // bits. The loop leaves a range above kQ1, more than the total, so even a frequency of 1
        // gets an interval that is not empty.
        const uint32_t range = high - low;
        high = low + range * to / total;
        low = low + range * from / total;
        for (uint32_t base = 0;; low = 2 * (low - base), high = 2 * (high - base)) {
            if (high <= kQ2 || low >= kQ2) {
                Emit(low >= kQ2);
                base = low >= kQ2 ? kQ2 : 0;
            } else if (low >= kQ1 && high <= kQ3) {
                // The interval straddles the middle, so this bit is still open. Emit writes it
                // later as the opposite of the bit that settles it.
                ++pending;
                base = kQ1;
            } else {
                break;
            }
        }
    }

    void Emit(bool bit) {
        bits += bit ? '1' : '0';
        bits.append(std::exchange(pending, 0), bit ? '0' : '1');
    }

    Bits bits;
    uint32_t low = 0;
    uint32_t high = 4 * kQ1;
    size_t pending = 0;
};

constexpr int kRing = 8192;
constexpr int kAhead = 256;
constexpr int kNil = kRing;

// Binary search trees of ring positions, one for each first byte, with the roots in right[] above
// kNil. parent[kNil] is scratch: relinking writes to it for a missing child, and nothing reads it.
struct SearchTree {
    SearchTree() {
        std::ranges::fill(right, kNil);
        std::ranges::fill(parent, kNil);
    }

    // Leaves in length the longest match of 3 bytes or more met on the way down, or 0, and in
    // distance how far back it lies; the nearer one wins a tie.
    void Insert(int r) {
        int p = kRing + 1 + ring[r];
        left[r] = right[r] = kNil;
        length = 0;
        for (int order = 1; length < kAhead;) {
            int& link = order >= 0 ? right[p] : left[p];
            if (link == kNil) {
                link = r;
                parent[r] = p;
                return;
            }
            p = link;
            int i = 1;
            while (i < kAhead && (order = ring[(r + i) % kRing] - ring[(p + i) % kRing]) == 0) ++i;
            const int back = (r - p + kRing) % kRing;
            if (i > 2 && (i > length || (i == length && back < distance)))
                std::tie(length, distance) = std::pair(i, back);
        }
        // Reached after a match of the full 256 bytes: r takes over the node of p, which drops out
        // of the tree.
        parent[left[r] = left[p]] = r;
        parent[right[r] = right[p]] = r;
        Replace(p, r);
    }

    void Delete(int p) {
        if (parent[p] == kNil) return;
        if (right[p] == kNil) return Replace(p, left[p]);
        if (left[p] == kNil) return Replace(p, right[p]);
        int q = left[p];
        if (right[q] != kNil) {
            while (right[q] != kNil) q = right[q];
            right[parent[q]] = left[q];
            parent[left[q]] = parent[q];
            parent[left[q] = left[p]] = q;
        }
        parent[right[q] = right[p]] = q;
        Replace(p, q);
    }

    void Replace(int p, int q) {
        parent[q] = parent[p];
        (right[parent[p]] == p ? right : left)[parent[p]] = q;
        parent[p] = kNil;
    }

    uint8_t ring[kRing] = {};
    int left[kRing + 257] = {};
    int right[kRing + 257];
    int parent[kRing + 1];
    int length = 0;
    int distance = 0;
};

}  // namespace

Data ModelBlocks(const Data& bytes) {
    BlockCoder coder;
    Bits bits;
    for (size_t at = 0; at < bytes.size(); at += 64) {
        bits += coder.Code({bytes.begin() + at, bytes.begin() + std::min(at + 64, bytes.size())});
    }
    return Packed(bits);
}

Data ModelLzari(const Data& bytes) {
    SearchTree tree;
    RangeCoder coder;
    Frequencies symbols(510);
    Frequencies distances(14);
    int r = kRing - kAhead;
    int ahead = std::min(static_cast<int>(bytes.size()), kAhead);
    size_t taken = ahead;
    std::copy_n(bytes.begin(), ahead, tree.ring + r);
    for (int i = 1; i <= kAhead; ++i) tree.Insert(r - i);
    // Inserted last, so that length and distance describe the match for the first byte.
    tree.Insert(r);

    for (int s = 0; ahead > 0;) {
        int length = std::min(tree.length, ahead);
        if (length <= 2) {
            length = 1;
            coder.Symbol(symbols, tree.ring[r]);
        } else {
            // Symbols 256 to 509 stand for lengths 3 to 256. The distance less one goes as its bit
            // width, then its bits from the lowest up: 5 is class 3, then 1, 0, 1.
            const unsigned d = tree.distance - 1;
            coder.Symbol(symbols, 253 + length);
            coder.Symbol(distances, std::bit_width(d));
            for (unsigned rest = d; rest > 0; rest /= 2) coder.Narrow(1 - rest % 2, 2 - rest % 2, 2);
        }
        for (; length > 0; --length) {
            // Position s leaves the tree before its byte changes, since the order of the tree
            // rests on the bytes.
            tree.Delete(s);
            if (taken < bytes.size()) {
                tree.ring[s] = bytes[taken++];
            } else {
                --ahead;
            }
            s = (s + 1) % kRing;
            r = (r + 1) % kRing;
            if (ahead > 0) tree.Insert(r);
        }
    }
    // Picks a quarter that lies wholly inside the final interval: 01 if low is under kQ1, else 10,
    // with any pending bits in between.
    ++coder.pending;
    coder.Emit(coder.low >= RangeCoder::kQ1);
    return Packed(coder.bits);
}

}  // namespace mivo::test
