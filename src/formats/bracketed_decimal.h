// Numbers as the text headers of CALS and EPS have them.
#pragma once

#include <climits>
#include <string_view>

namespace mivo {

// Decimal digits, among which square brackets are skipped. -1 for any other character, or a number too large.
constexpr int ParseBracketedDecimal(std::string_view text) {
    int value = 0;
    for (const char letter : text) {
        if (letter == '[' || letter == ']') continue;
        const int digit = letter - '0';
        if (digit < 0 || digit > 9 || value > (INT_MAX - digit) / 10) return -1;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace mivo
