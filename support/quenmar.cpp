// Quenmar: date check, text middle, rounding rule and version.
#include "support/quenmar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool isLeapYear(long year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

long readPart(const char* digits, int start, int count)
{
    char part[16] = {};
    DoStrMid(part, digits, start, count);
    return std::strtol(part, nullptr, 10); // an empty part reads as 0
}

} // namespace

extern "C" {

int32_t DoCheckIntDate(int32_t date)
{
    if (date <= 0)
        return 0; // no year: a minus sign would otherwise be read as part of the year
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", date);
    const long year = readPart(digits, 0, 4);
    const long month = readPart(digits, 4, 2);
    const long day = readPart(digits, 6, 2);
    if (month == 2 && isLeapYear(year) && day == 29)
        return 1;
    if (year > 0 && month >= 1 && month <= 12 && day >= 1 && day <= kMonthLength[month - 1])
        return 1;
    return 0;
}

char* DoStrMid(char* destination, const char* source, int32_t start, int32_t count)
{
    if (destination == nullptr || source == nullptr)
        return destination;
    if (start < 0 || count < 0) {
        destination[0] = '\0';
        return destination;
    }
    const size_t length = std::strlen(source);
    size_t n = 0;
    if (static_cast<size_t>(start) < length) {
        n = std::min(static_cast<size_t>(count), length - static_cast<size_t>(start));
        std::memmove(destination, source + start, n);
    }
    destination[n] = '\0';
    return destination;
}

int32_t cDoRound(double value)
{
    // Outside int32 (or not a number) the whole part cannot be converted: saturate, NaN gives 0.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    const double whole = std::trunc(value);
    const double fraction = value - whole;
    const auto t = static_cast<int32_t>(whole);
    if (t % 2 == 0)
        return fraction > 0.4999 ? t + 1 : t;
    return fraction >= 0.5 ? t + 1 : t;
}

int32_t cDoDllVersion(void)
{
    return 50512;
}

} // extern "C"
