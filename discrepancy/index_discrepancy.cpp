#include "discrepancy/index_discrepancy.h"

#include <cstdint>
#include <cstdlib>

#include "discrepancy/row_text.h"

namespace vendrox {

using namespace discrepancy_detail;

const std::array<IndexPair, kIndexPairCount> kIndexPairs = {{
    {0, 1}, // OAM - OVM
    {0, 3}, // OAM - FAM
    {1, 4}, // OVM - FVM
    {3, 5}, // FAM - FAI
    {3, 4}, // FAM - FVM
    {2, 6}, // OM - GM
    {2, 7}, // OM - AM
    {6, 7}, // GM - AM
}};

const std::array<const char*, kPrimaryIndexCount> kPrimaryIndexDisplayNames = {
    "Umiddelbar aud hukomm",       // OAM
    "Umiddelbar vis hukomm",       // OVM
    "Umiddelbar hukommelse",       // OM
    "Utsatt auditiv hukommelse",   // FAM
    "Utsatt visuell hukommelse",   // FVM
    "Utsatt auditiv gjenkjenning", // FAI
    "Generell hukommelse",         // GM
    "Arbeidsminne",                // AM
};

namespace {

// The share of the norm sample with an absolute difference of at least a: the first row from the top (40) whose
// threshold a reaches; row 0 always matches.
double baseRate(double a, int pair)
{
    for (const IndexPairBaseRateRow& row : IndexPairBaseRates) {
        if (a >= row.atLeast)
            return row.percent[static_cast<size_t>(pair)];
    }
    return IndexPairBaseRates.back().percent[static_cast<size_t>(pair)];
}

} // namespace

IndexDiscrepancies ComputeIndexDiscrepancies(const TestRecord& record, const DiscrepancyOptions& options)
{
    IndexDiscrepancies result;
    const ScoreResults& scores = record.scores;
    const int group = ComparisonGroup(scores.AgeGroupNumber, options.significanceGroup);

    for (int k = 0; k < kIndexPairCount; ++k) {
        const IndexPair pair = kIndexPairs[static_cast<size_t>(k)];
        const IndexResult& first = scores.PrimäraIndex[static_cast<size_t>(pair.first)];
        const IndexResult& second = scores.PrimäraIndex[static_cast<size_t>(pair.second)];
        if (first.Incomplete == 1 || second.Incomplete == 1)
            continue;

        IndexDiscrepancyRow& row = result.rows[static_cast<size_t>(k)];
        row.label.assign(kPrimaryIndexDisplayNames[static_cast<size_t>(pair.first)]);
        row.firstIndexName.assign(kPrimaryIndexDisplayNames[static_cast<size_t>(pair.first)]);
        row.secondIndexName.assign(kPrimaryIndexDisplayNames[static_cast<size_t>(pair.second)]);
        setDecimal(row.firstScore, first.IK);
        setDecimal(row.secondScore, second.IK);
        const int64_t d = int64_t{first.IK} - int64_t{second.IK};
        setDecimal(row.difference, d);

        const double a = static_cast<double>(std::llabs(d));
        // Without a known age group there is no row of critical values to judge by.
        if (group != 0) {
            const IndexPairCritical& critical =
                IndexPairCriticalValues[static_cast<size_t>(group - 1)][static_cast<size_t>(k)];
            setSignificance(a, critical.at15, ".15", critical.at05, ".05", result.NsFootnoteUsed, row.significance,
                            row.criticalValue);
        }
        row.frequency.assign(fixedPointText(baseRate(a, k), 1) + "%");
    }
    return result;
}

} // namespace vendrox
