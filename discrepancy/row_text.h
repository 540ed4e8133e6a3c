// Formatting shared by the two discrepancy analyses. The texts do not depend on the process locale:
// "%0.2f" of 15.6 is always "15.60", never "15,60".
#pragma once

#include <cstdint>
#include <string>

#include "discrepancy/fixed_text.h"
#include "scoring/score_text.h"

namespace vendrox::discrepancy_detail {

// "%d"
std::string decimalText(int64_t value);
// "%0.<decimals>f", written as every score text is (scoring/score_text.h)
using vendrox::fixedPointText;

// A number that does not fit its field is shown as "-", never cut short into another number.
template <std::size_t N> void setDecimal(FixedText<N>& field, int64_t value)
{
    if (!field.assign(decimalText(value)))
        field.assign("-");
}

// Significance of the absolute difference a against a lower and a higher critical value (equality reaches a
// level). Below both: "ns*" for the first such row of a run, "ns" after it, with "-" as the critical value.
template <std::size_t S, std::size_t C>
void setSignificance(double a, double lowerCritical, const char* lowerText, double higherCritical,
                     const char* higherText, bool& nsFootnoteUsed, FixedText<S>& significance,
                     FixedText<C>& criticalValue)
{
    if (a >= higherCritical) {
        significance.assign(higherText);
        criticalValue.assign(fixedPointText(higherCritical, 2));
    } else if (a >= lowerCritical) {
        significance.assign(lowerText);
        criticalValue.assign(fixedPointText(lowerCritical, 2));
    } else {
        significance.assign(nsFootnoteUsed ? "ns" : "ns*");
        criticalValue.assign("-");
        nsFootnoteUsed = true;
    }
}

} // namespace vendrox::discrepancy_detail
