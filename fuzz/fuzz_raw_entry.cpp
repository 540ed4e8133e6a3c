// The raw score reading rule of the entry pages: any text, any field maximum.
#include <QString>

#include <cstddef>
#include <cstdint>

#include "app/entry_text.h"
#include "fuzz/fuzz_check.h"

using namespace vendrox;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte is the field's maximum (the entry pages use 1 to 150).
    const int32_t maximum = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    const int32_t value = readRawEntry(text);
    if (text.isEmpty())
        require(value == MissingScore, "an empty field reads as -99");
    if (rawEntryAcceptable(text, maximum))
        require(value == MissingScore || (value >= 0 && value <= maximum), "an accepted field lies in its range");

    // A field of one to nine digits reads as their number.
    bool digitsOnly = !text.isEmpty() && text.size() <= 9;
    for (QChar c : text)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (digitsOnly)
        require(value == text.toInt(), "digits read as their number");

    const long long leading = leadingNumber(text);
    require(leading > -10'000'000'000'000LL && leading < 10'000'000'000'000LL, "the leading number stays bounded");
    return 0;
}
