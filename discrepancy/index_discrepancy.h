// The index discrepancy analysis: eight fixed pairs of primary memory indexes, the size of each difference, its
// significance and how common it is in the norm sample. Pure logic over the current scores; no database.
#pragma once

#include <array>

#include "discrepancy/fixed_text.h"
#include "discrepancy/options.h"
#include "discrepancy/tables.h"
#include "scoring/test_record.h"

namespace vendrox {

// One pair as ready-formatted texts; an empty label marks an absent row (an index of the pair has no score).
struct IndexDiscrepancyRow
{
    FixedText<64> label;          // display name of the first index
    FixedText<64> firstIndexName; // the same text as label
    FixedText<4> firstScore;      // "%d"
    FixedText<64> secondIndexName;
    FixedText<4> secondScore;    // "%d"
    FixedText<8> difference;     // first minus second, "%d"
    FixedText<32> significance;  // ".05", ".15", "ns" or "ns*"
    FixedText<10> frequency;     // "%0.1f%%"
    FixedText<10> criticalValue; // "%0.2f", or "-" when not significant
};

struct IndexDiscrepancies
{
    std::array<IndexDiscrepancyRow, kIndexPairCount> rows; // pairs 1 to 8
    bool NsFootnoteUsed = false;                           // a row reads "ns*"
};

// The pairs in row order, as positions in PrimäraIndex (OAM 0, OVM 1, OM 2, FAM 3, FVM 4, FAI 5, GM 6, AM 7).
struct IndexPair
{
    int first;
    int second;
};
extern const std::array<IndexPair, kIndexPairCount> kIndexPairs;
// Display names of the eight primary indexes, in PrimäraIndex order.
extern const std::array<const char*, kPrimaryIndexCount> kPrimaryIndexDisplayNames;

// Reads the primary indexes and the age group of record.scores; only options.significanceGroup matters.
IndexDiscrepancies ComputeIndexDiscrepancies(const TestRecord& record, const DiscrepancyOptions& options);

} // namespace vendrox
