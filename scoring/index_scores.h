// The eight primary memory indexes and the four auditory process composites from INDEX_NORMER.
#pragma once

#include "scoring/norm_source.h"
#include "scoring/test_record.h"

namespace vendrox {

// Fills PrimäraIndex and APIndex from the chosen group's scaled scores (the SP arrays). An index with a missing
// component is Incomplete; a sum outside the table's SKAL range is looked up at the nearest end, Sum keeps it.
void ComputeIndexScores(TestRecord& record, NormSource& norms);

} // namespace vendrox
