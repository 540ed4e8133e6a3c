#include "scoring/score_text.h"

#include <charconv>

namespace vendrox {

std::string fixedPointText(double value, int decimals)
{
    // std::to_chars with a precision is printf's "%.*f" in the "C" locale: the same digits, no locale point.
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::string primaryPercentileText(float perc)
{
    if (perc == 0.0f)
        return "< 0.1";
    if (perc == 100.0f)
        return "> 99.9";
    return fixedPointText(static_cast<double>(perc), 1);
}

} // namespace vendrox
