/*
 * Case-insensitive matching of names against file masks with '*' and '?' wildcards.
 */
#include "fs/MaskMatch.h"

#include "fs/AsciiCase.h"

namespace rotaplan::fs {

bool matchesMask(std::string_view name, std::string_view mask) {
    // Greedy match that backtracks only to the last '*': linear in practice, never exponential.
    std::size_t n = 0, m = 0;
    std::size_t starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || lowerAscii(mask[m]) == lowerAscii(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            // On a mismatch, retry from the last '*' with it taking one more name character:
            // "abbc" against "a*c" tries 'c' at each 'b', then matches at the final 'c'.
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest of the name, so "ab" matches "ab**".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

} // namespace rotaplan::fs
