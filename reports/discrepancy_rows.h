// The computed rows of the two discrepancy pages, part of the report snapshot: the analyses run when the
// snapshot is made, never while a page is painted.
#pragma once

#include "discrepancy/ability_memory.h"
#include "discrepancy/index_discrepancy.h"

namespace vendrox {

struct DiscrepancyRows
{
    bool computed = false; // false: the discrepancy pages have nothing to show
    IndexDiscrepancies index;
    AbilityMemoryDiscrepancies abilityMemory;
};

} // namespace vendrox
