// Quenmar's exports that take plain numbers: the date check, the text middle and the rounding rule, each against an
// independent reading of its rule.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "support/quenmar.h"

using vendrox::fuzz::require;

namespace {

// The date check by arithmetic on the decimal digits (the export reads them as text).
int32_t referenceDateCheck(int32_t date)
{
    if (date <= 0)
        return 0;
    int digits = 0;
    for (int64_t rest = date; rest > 0; rest /= 10)
        ++digits;
    auto part = [&](int first, int count) -> int64_t { // digits first..first+count-1, counted from 0 on the left
        if (first >= digits)
            return 0;
        const int last = std::min(digits, first + count);
        int64_t value = date;
        for (int i = last; i < digits; ++i)
            value /= 10;
        int64_t modulus = 1;
        for (int i = first; i < last; ++i)
            modulus *= 10;
        return value % modulus;
    };
    const int64_t year = part(0, 4);
    const int64_t month = part(4, 2);
    const int64_t day = part(6, 2);
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    if (month == 2 && leap && day == 29)
        return 1;
    static constexpr int kLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return year > 0 && month >= 1 && month <= 12 && day >= 1 && day <= kLength[month - 1] ? 1 : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);

    const int32_t date = input.ConsumeIntegral<int32_t>();
    require(DoCheckIntDate(date) == referenceDateCheck(date), "the date check reads the digits YYYYMMDD");

    const double value = input.ConsumeFloatingPoint<double>();
    const int32_t rounded = cDoRound(value);
    if (std::isfinite(value) && std::fabs(value) < 2.0e9) {
        const double whole = std::trunc(value);
        const double fraction = value - whole;
        const auto t = static_cast<int64_t>(whole);
        const int64_t expected = t % 2 == 0 ? (fraction > 0.4999 ? t + 1 : t) : (fraction >= 0.5 ? t + 1 : t);
        require(rounded == expected, "the rounding rule");
    }

    const int32_t start = input.ConsumeIntegral<int32_t>();
    const int32_t count = input.ConsumeIntegral<int32_t>();
    const std::string source = input.ConsumeRemainingBytesAsString();
    const size_t length = std::strlen(source.c_str());
    // The destination holds count + 1 characters when count is small; the copy never needs more than the source.
    const size_t room = (count >= 0 ? std::min<size_t>(static_cast<size_t>(count), length) : 0) + 1;
    std::vector<char> destination(room, 'x');
    char* result = DoStrMid(destination.data(), source.c_str(), start, count);
    require(result == destination.data(), "the text middle returns its destination");
    if (start < 0 || count < 0 || static_cast<size_t>(start) >= length) {
        require(destination[0] == '\0', "nothing to copy gives an empty destination");
    } else {
        const size_t n = std::min(static_cast<size_t>(count), length - static_cast<size_t>(start));
        require(std::memcmp(destination.data(), source.data() + start, n) == 0 && destination[n] == '\0',
                "the text middle copies count characters from start");
    }
    require(DoStrMid(nullptr, source.c_str(), start, count) == nullptr, "no destination is returned unchanged");
    return 0;
}
