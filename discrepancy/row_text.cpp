#include "discrepancy/row_text.h"

#include <charconv>

namespace vendrox::discrepancy_detail {

std::string decimalText(int64_t value)
{
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::string fixedPointText(double value, int decimals)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

} // namespace vendrox::discrepancy_detail
