/*
 * Finds the size, depth and components of the picture in a PostScript text without running the
 * program. Scanner has a StatementReader collect one statement at a time, with its braces dropped
 * and its blanks reduced to single spaces. Definitions go into a table, and other statements are
 * searched from the back for an image operator, with names replaced by what the table has for
 * them. Operands are then looked up through the same table until they are numbers. The reader ends
 * up behind the statement that led to the image, where the caller goes on with the data.
 */
#include "formats/eps_scanner.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "formats/bracketed_decimal.h"

namespace mivo {
namespace {

using Text = std::basic_string<char, std::char_traits<char>, Allocator<char>>;
using Words = std::string_view;  // with one space between them

constexpr size_t kLongestStatement = 4999;
// Once the table is full, further definitions are ignored without an error, even those for a name
// that it already holds.
constexpr size_t kMostDefinitions = 500;

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

bool IsLetter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// These take a word off one end. They give an empty one when none is left.
Words TakeFirst(Words& words) {
    const Words word = words.substr(0, words.find(' '));
    // The extra 1 takes the space along, and the minimum covers the last word, which has none:
    // "width height" gives "width" and leaves "height", then gives "height" and leaves nothing.
    words.remove_prefix(std::min(word.size() + 1, words.size()));
    return word;
}

Words TakeLast(Words& words) {
    // Without a space, rfind gives npos, and adding 1 wraps it to 0, so a single word is taken
    // whole.
    const Words word = words.substr(words.rfind(' ') + 1);
    words.remove_suffix(std::min(word.size() + 1, words.size()));
    return word;
}

// Counted from 0.
Words WordAt(Words words, int index) {
    for (; index > 0; --index) TakeFirst(words);
    return TakeFirst(words);
}

// Reads one statement, without its braces: a line, or all the lines of a definition. A line that has no letter is
// operands, and goes on in the next.
class StatementReader {
public:
    // `defineWord` is a name that the text has given to "bind def", if any.
    StatementReader(ByteReader& in, Text& text, Words defineWord) : in_(in), text_(text), defineWord_(defineWord) {}

    void Read() {
        text_.clear();
        while (!ended_) {
            switch (const char c = static_cast<char>(in_.U8())) {
                case '{': ++braces_; break;
                case '}': --braces_; break;
                case '/': OpenName(); break;
                case ' ':
                // Blanks are only noted here, and Store turns any number of them into one space
                // before the next character. None is kept at either end of the statement.
                case '\t': spacePending_ = !text_.empty(); break;
                case '\r': Require(in_.U8() == '\n', ErrBadFormat); [[fallthrough]];
                case '\n': EndLine(); break;
                default: c == '%' && text_.empty() ? SkipComment() : Store(c);
            }
        }
    }

private:
    void SkipComment() {
        while (in_.U8() != '\n') {
        }
    }

    void EndLine() {
        ended_ = definitions_ == 0 && hasLetter_;
        spacePending_ = !text_.empty();
    }

    // A slash opens a definition unless a digit follows. The slash itself is left to Store, which
    // puts a pending space in front of it and so keeps the words apart.
    void OpenName() {
        namePending_ = true;
        nameCameFirst_ = text_.empty();
        const ByteView next = in_.Peek(1);
        if (next.empty() || !IsDigit(next[0])) ++definitions_;
    }

    void Store(char c) {
        if (std::exchange(spacePending_, false)) {
            text_ += ' ';
            ++spaces_;
        }
        if (std::exchange(namePending_, false)) text_ += '/';
        text_ += c;
        hasLetter_ = hasLetter_ || IsLetter(c);
        Require(text_.size() <= kLongestStatement, ErrBadFormat);
        if (definitions_ > 0) CloseDefinitions();
    }

    void CloseDefinitions() {
        // Within braces, "def" closes something only if a later name has been opened. In "/a {/b 1
        // def} def" the first one closes b and the second closes a.
        if (text_.ends_with("def") && (braces_ <= 0 || !nameCameFirst_)) {
            --definitions_;
        } else if (braces_ <= 0 && !defineWord_.empty() && text_.ends_with(defineWord_)) {
            // In a text of three words, such as "/a /b bd", the one define word closes everything
            // that the two slashes opened.
            definitions_ = spaces_ == 2 ? 0 : definitions_ - 1;
        }
        // More on the same line is another statement.
        ended_ = definitions_ == 0 && !in_.AtEnd() && in_.Peek(1)[0] >= ' ';
    }

    ByteReader& in_;
    Text& text_;
    Words defineWord_;
    int braces_ = 0;
    int definitions_ = 0;  // that are open
    int spaces_ = 0;
    bool spacePending_ = false;
    bool namePending_ = false;
    bool nameCameFirst_ = false;
    bool hasLetter_ = false;
    bool ended_ = false;
};

class Scanner {
public:
    explicit Scanner(ByteReader& in) : in_(in) {}

    ImageOperands Scan() {
        // The loop ends only with an image, so a text that has none is read to its end and fails
        // there with this error.
        const auto noImage = in_.EndGives(ErrBadFormat);
        for (Text statement;;) {
            StatementReader(in_, statement, defineWord_).Read();
            if (statement.starts_with('/') && statement.ends_with("def")) {
                Define(Words(statement).substr(1));
            } else if (const auto operands = Examine(statement)) {
                return *operands;
            }
        }
    }

private:
    void Define(Words words) {
        TakeLast(words);
        const Words name = TakeFirst(words);
        // A name for "bind def" is recognized by its body: "/bd {bind def} bind def" arrives here
        // as "bind def bind" under the name bd. The text is copied, because the statement is
        // overwritten by the next one.
        if (words.find("bind def ") != Words::npos || words.find("load def ") != Words::npos) {
            defineWord_ = name;
            words = "def";
        }
        if (values_.size() < kMostDefinitions) values_[Text(name)] = words;
    }

    // Names may stand for one another without end, so the work is kept in proportion to the text that has been read.
    const Text* Find(Words name) {
        constexpr int64_t kWorkPerByte = 16, kWorkInAnyCase = 1 << 16;
        work_ += std::ssize(name) + 1;
        // With "/a b def" and "/b a def", a lookup of a would go round for ever. Each lookup costs
        // the length of the name and 1, against 65536 and 16 for every byte read so far.
        Require(work_ < kWorkInAnyCase + kWorkPerByte * in_.Position(), ErrBadFormat);
        const auto found = values_.find(name);
        return found != values_.end() ? &found->second : nullptr;
    }

    std::optional<ImageOperands> Examine(Words words) {
        while (!words.empty()) {
            const Words word = TakeLast(words);
            if (word == "image") return ReadOperands(words);
            if (word == "colorimage") return ReadColorOperands(words);
            // The words in front of a defined name are dropped and the search goes on in its
            // value. After "/dopic {... image grestore} def", the line "dopic" leads to "image"
            // with the operands in front of it.
            if (const Text* value = Find(word)) words = *value;
        }
        return std::nullopt;
    }

    // A size that is 0 is taken from the matrix, [width 0 0 -height 0 height].
    ImageOperands ReadOperands(Words words) {
        // In "400 300 8 [400 0 0 -300 0 300]" the words 0 to 2 are width, height and bits, word 3
        // is "[400" and word 8 is "300]".
        enum { kWidth, kHeight, kBits, kMatrixWidth, kMatrixHeight = kMatrixWidth + 5 };
        if (words.starts_with("gsave")) TakeFirst(words);
        const auto operand = [&](int index) { return ReadNumber(WordAt(words, index)); };
        ImageOperands operands = {operand(kWidth), operand(kHeight), operand(kBits)};
        if (operands.width == 0) operands.width = operand(kMatrixWidth);
        if (operands.height == 0) operands.height = operand(kMatrixHeight);
        Require(operands.width > 0 && operands.height > 0 && operands.bitsPerSample > 0, ErrBadFormat);
        return operands;
    }

    ImageOperands ReadColorOperands(Words words) {
        ImageOperands operands = ReadOperands(words);
        // There is a last character to look at, because ReadOperands fails when there are no
        // words.
        Require(IsDigit(words.back()), ErrBadFormat);
        operands.components = TakeLast(words).back() - '0';
        // Only the end is compared, since dropping a brace can join two words: "pop}true 3"
        // arrives as "poptrue 3".
        operands.separateSources = operands.components > 1 && TakeLast(words).ends_with("true");
        return operands;
    }

    // Follows names to a number: "[width" is no number, "width" is looked up, and the first word
    // of its value, say "400", is tried next. An unknown name is an error. An empty word counts as
    // 0, which ReadOperands replaces from the matrix or refuses. The limit in Find ends a circle
    // of names.
    int ReadNumber(Words word) {
        for (;;) {
            if (const int number = ParseBracketedDecimal(word); number >= 0) return number;
            Text name(word);
            std::erase_if(name, [](char c) { return c == '[' || c == ']'; });
            word = WordAt(Required(Find(name), ErrBadFormat), 0);
        }
    }

    ByteReader& in_;
    // std::less<> allows a lookup by string_view without building a Text.
    std::map<Text, Text, std::less<>, Allocator<std::pair<const Text, Text>>> values_;
    Text defineWord_;
    int64_t work_ = 0;
};

}  // namespace

ImageOperands FindImageOperands(ByteReader& in) {
    return Scanner(in).Scan();
}

}  // namespace mivo
