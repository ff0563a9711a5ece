// MatchMask against a plain dynamic-programming wildcard matcher. Input: one
// flag byte (bit 0: whole name), one byte giving the mask's length, the mask,
// then the name; every byte picks a character from a small alphabet so that
// stars, question marks, dots and characters outside the basic plane meet.

#include "menu/catalogue/mask_search.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const char32_t Alphabet[] = {U'a', U'b', U'.', U'*', U'?', U'\u00e4', U'\U0001F600'};

std::u32string decode(const uint8_t *data, size_t size)
{
    std::u32string text;
    for (size_t i = 0; i < size; ++i)
        text += Alphabet[data[i] % std::size(Alphabet)];
    return text;
}

QString toQString(const std::u32string &text)
{
    return QString::fromUcs4(text.data(), qsizetype(text.size()));
}

// "*" any run, "?" one character, anchored at both ends.
bool globFits(const std::u32string &name, const std::u32string &mask)
{
    // fits[j]: the name's first i characters fit the mask's first j.
    std::vector<bool> fits(mask.size() + 1, false);
    fits[0] = true;
    for (size_t j = 1; j <= mask.size() && mask[j - 1] == U'*'; ++j)
        fits[j] = true;
    for (size_t i = 1; i <= name.size(); ++i) {
        std::vector<bool> next(mask.size() + 1, false);
        for (size_t j = 1; j <= mask.size(); ++j) {
            const char32_t m = mask[j - 1];
            if (m == U'*')
                next[j] = next[j - 1] || fits[j];
            else if (m == U'?' || m == name[i - 1])
                next[j] = fits[j - 1];
        }
        fits.swap(next);
    }
    return fits[mask.size()];
}

// Masks without wildcards are substring tests, or equality with WholeName.
bool referenceFits(const std::u32string &name, const std::u32string &mask, bool wholeName)
{
    if (mask.find_first_of(U"*?") == std::u32string::npos) {
        if (wholeName)
            return name == mask;
        return !mask.empty() && name.find(mask) != std::u32string::npos;
    }
    return globFits(name, mask);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const bool wholeName = data[0] & 1;
    const size_t maskLength = data[1] % (size - 1);
    const std::u32string mask = decode(data + 2, maskLength);
    const std::u32string name = decode(data + 2 + maskLength, size - 2 - maskLength);
    if (jk::MatchMask(toQString(name), toQString(mask), wholeName) != referenceFits(name, mask, wholeName))
        std::abort();

    // Mask texts of any shape must build and match without fault.
    jk::MaskList list;
    jk::BuildMaskList(QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size)), list, data[0] & 2);
    (void)jk::MatchMaskList(toQString(name), &list, wholeName);
    return 0;
}
