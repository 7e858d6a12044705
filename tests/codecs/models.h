// The library's own codings, stated as plainly as they can be: bit by bit and pixel by pixel, sharing no code with the
// library. No other program writes them, so streams worked out by hand hold these, and these hold the library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mivo::test {

using Data = std::vector<uint8_t>;

// Bits as text; spaces do not count.
using Bits = std::string;
Bits BitsOf(unsigned value, int count);

// The last byte is filled with zeros.
Data Packed(const Bits& bits);

// ---- The lossless stream, from the outside in ----

Data ModelLayout(const Data& rows, int width, int planes);
Data ModelBlocks(const Data& bytes);
Data ModelLzari(const Data& bytes);

// ---- The bilevel format ----

class ModelTree {
public:
    explicit ModelTree(int highest);

    bool Holds(int symbol) const { return map_[symbol] >= 0; }

    // Of the symbol, or else of the escape.
    Bits Path(int symbol) const;
    void Update(int symbol);

    // Path, literal and update.
    Bits Code(int symbol, int literalBits);

private:
    struct Node {
        int weight;
        int parent;
        bool leaf;
        int child;  // or symbol
    };

    void Add(int symbol);
    void Relink(int index);
    void Rescale();

    std::vector<int> map_;
    std::vector<Node> nodes_;
};

// One pixel to the element.
using PixelRow = std::vector<uint8_t>;
using PixelRows = std::vector<PixelRow>;

struct BilevelCoding {
    Bits bits;        // without the filler
    PixelRows shown;  // what a reader is to get
};
BilevelCoding ModelBilevel(const PixelRows& rows, int mode);

}  // namespace mivo::test
