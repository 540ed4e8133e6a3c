// The score of an index without one, as the discrepancy tests write it (the indexes themselves are named by the
// program's PrimaryIndexSlot: OAM, OVM, OM, FAM, FVM, FAI, GM, AM).
#pragma once

#include <cstdint>

#include "scoring/test_record.h"

namespace vendrox::discrepancy_test {

constexpr int32_t kNone = MissingScore; // the index has no score

} // namespace vendrox::discrepancy_test
