// The one way a fractional score is written wherever a user reads it: report pages (screen and paper), the data
// export and vendrox-score. Every path prints the same characters for the same value.
//
// The rounding is the C library's "%0.<n>f": the exact binary value of the number, correctly rounded, an exact
// tie going to the even digit (12.25 gives "12.2"). The point is always ".", whatever the process locale.
#pragma once

#include <string>

namespace vendrox {

// "%0.<decimals>f" of value; empty only for a value that no field could hold (never for a score).
std::string fixedPointText(double value, int decimals);

// A primary index percentile: 0 stands for below 0.1 and 100 for above 99.9; every other value is written with
// one decimal, so 99.97 reads "100.0" and 0.04 reads "0.0".
std::string primaryPercentileText(float perc);

} // namespace vendrox
