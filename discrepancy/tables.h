// Constant significance and base-rate tables of the discrepancy analyses.
#pragma once

#include <array>

#include "discrepancy/options.h"

namespace vendrox {

inline constexpr int kIndexPairCount = 8;
inline constexpr int kAbilityMemoryRowCount = 8;

// Critical differences of one index pair in one comparison group.
struct IndexPairCritical
{
    double at15; // .15 level
    double at05; // .05 level, never below the .15 value
};
// [comparison group - 1][pair - 1]
using IndexPairCriticalTable = std::array<std::array<IndexPairCritical, kIndexPairCount>, kComparisonGroupCount>;
extern const IndexPairCriticalTable IndexPairCriticalValues;

// Percentage of the norm sample whose absolute difference is at least atLeast, for each pair.
struct IndexPairBaseRateRow
{
    int atLeast;
    std::array<double, kIndexPairCount> percent;
};
inline constexpr int kIndexPairBaseRateRowCount = 41;
// From 40 down to 0; the first row also serves every larger difference.
extern const std::array<IndexPairBaseRateRow, kIndexPairBaseRateRowCount> IndexPairBaseRates;

// Critical differences of one memory index against the IQ in one comparison group.
struct AbilityMemoryCritical
{
    double at05; // .05 level
    double at01; // .01 level, always above the .05 value
};
// [comparison group - 1][row - 1]
using AbilityMemoryCriticalTable =
    std::array<std::array<AbilityMemoryCritical, kAbilityMemoryRowCount>, kComparisonGroupCount>;
// [IqKind][DiscrepancyMethod]
extern const std::array<std::array<AbilityMemoryCriticalTable, kDiscrepancyMethodCount>, kIqKindCount>
    AbilityMemoryCriticalValues;

// Thresholds t0..t8 of the base-rate bands "21-25%" ... "1%", strictly ascending, per row.
inline constexpr int kBaseRateBandCount = 9;
using AbilityMemoryBandTable = std::array<std::array<int, kBaseRateBandCount>, kAbilityMemoryRowCount>;
// [IqKind][DiscrepancyMethod]
extern const std::array<std::array<AbilityMemoryBandTable, kDiscrepancyMethodCount>, kIqKindCount>
    AbilityMemoryBaseRateBands;
// Band texts of t0..t8, and the text below t0.
extern const std::array<const char*, kBaseRateBandCount> kBaseRateBandTexts;
inline constexpr const char* kBaseRateAboveBands = ">25%";

} // namespace vendrox
