// The eight primary memory indexes and the four auditory process composites from INDEX_NORMER.
#pragma once

#include "scoring/norm_source.h"
#include "scoring/test_record.h"
#include "support/messenger.h"

namespace vendrox {

// Fills PrimäraIndex and APIndex from the chosen group's scaled scores (the SP arrays). An index with a missing
// component is Incomplete; a sum outside the table's SKAL range is looked up at the nearest end, Sum keeps it.
// A complete index whose sum finds no norm row keeps zeros beside its Sum; with a messenger the user is told once,
// after all twelve, which indexes these are.
void ComputeIndexScores(TestRecord& record, NormSource& norms, Messenger* messenger = nullptr);

} // namespace vendrox
