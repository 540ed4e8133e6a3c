// What the report pages are drawn with besides the test itself: the results screen's choices, passed to the
// pages instead of process-wide values.
#pragma once

#include <string>
#include <string_view>

#include "discrepancy/options.h"

namespace vendrox {

enum class ConfidenceLevel : int
{
    Ninety = 0,
    NinetyFive = 1, // the results screen's choice whenever it is built
};

struct ReportOptions
{
    ConfidenceLevel confidenceLevel = ConfidenceLevel::NinetyFive;
    DiscrepancyOptions discrepancy;
    // The Norwegian text of the chosen norm group ("Alder 45-54", "Referansegruppe"), printed after "Normgruppe".
    std::string ageGroupLabel;
    // The database holds demo norms: the cover page says so.
    bool demoNorms = false;
    // Draw the graphs in black only (a printer without colours).
    bool monochrome = false;
};

// The list text of a norm-table group key ("Ålder 45-54" gives "Alder 45-54", "Referensgrupp" gives
// "Referansegruppe"); empty for a key that is not one of the fourteen.
std::string ageGroupLabelForKey(std::string_view key);

} // namespace vendrox
