// Scaled scores 1..19 of every measure by the NORMER thresholds, for the chosen group and the reference group.
#pragma once

#include <cstdint>
#include <string_view>

#include "scoring/norm_source.h"
#include "scoring/test_record.h"
#include "support/messenger.h"

namespace vendrox {

// Whether the measure is scored by the descending rule (the two word list contrasts).
bool isDescendingRuleKey(std::string_view measureKey);

// Converts raw score r with the thresholds of a found row: 0 for -99; ascending: the smallest k in 1..18 with
// r <= Sk, else 19; descending: the largest k in 19..2 with r <= Sk, else 1.
int32_t ConvertRawScore(std::string_view measureKey, int32_t raw, const NormThresholds& thresholds);

// Fills every SP and SPRef array (a missing NORMER row: its message and 0), then the cumulative percentages of TM
// slots 0 and 21, then the twelve index records.
void ComputeScaledScores(TestRecord& record, NormSource& norms, Messenger& messenger);

} // namespace vendrox
