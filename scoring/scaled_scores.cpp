#include "scoring/scaled_scores.h"

#include <cstdio>
#include <span>
#include <string>

#include "scoring/cumulative_tables.h"
#include "scoring/index_scores.h"

namespace vendrox {

namespace {

// One measure group: its keys (an empty key is a slot that is not converted here) and its three arrays.
struct MeasureGroup
{
    std::span<const char* const> keys;
    std::span<const int32_t> rp;
    std::span<int32_t> sp;
    std::span<int32_t> spRef;
};

void showMissingRow(Messenger& messenger, std::string_view measureKey, std::string_view subgroupKey)
{
    std::string text;
    text.append(NormGroupKey).append(" ").append(measureKey).append(" ").append(subgroupKey).append(" finns inte.");
    messenger.show(kProgramCaption, text, MessageIcon::None, MessageButtons::Ok);
}

void scoreGroup(const MeasureGroup& group, const std::string& subgroupKey, std::span<int32_t> out, NormSource& norms,
                Messenger& messenger)
{
    for (size_t slot = 0; slot < group.keys.size(); ++slot) {
        const std::string_view key = group.keys[slot];
        if (key.empty())
            continue;
        NormThresholds thresholds{};
        // The lookup is made even for a missing raw score, so that a missing row is always reported.
        if (!norms.LookupNormRow(key, subgroupKey, thresholds)) {
            showMissingRow(messenger, key, subgroupKey);
            out[slot] = 0;
            continue;
        }
        out[slot] = ConvertRawScore(key, group.rp[slot], thresholds);
    }
}

} // namespace

bool isDescendingRuleKey(std::string_view measureKey)
{
    return measureKey == "OL I Kontrast 1" || measureKey == "OL I Kontrast 2";
}

int32_t ConvertRawScore(std::string_view measureKey, int32_t raw, const NormThresholds& thresholds)
{
    if (raw == MissingScore)
        return 0;
    if (isDescendingRuleKey(measureKey)) {
        for (int k = 19; k >= 2; --k) {
            if (raw <= thresholds[static_cast<size_t>(k - 1)])
                return k;
        }
        return 1;
    }
    for (int k = 1; k <= 18; ++k) {
        if (raw <= thresholds[static_cast<size_t>(k - 1)])
            return k;
    }
    return 19;
}

void ComputeScaledScores(TestRecord& record, NormSource& norms, Messenger& messenger)
{
    ScoreResults& s = record.scores;
    const MeasureGroup groups[] = {
        {kOrdinarieKeys, s.OrdinarieRP, s.OrdinarieSP, s.OrdinarieSPRef},
        {kAPDeltestKeys, s.APDeltestRP, s.APDeltestSP, s.APDeltestSPRef},
        {kTMKeys, s.TMRP, s.TMSP, s.TMSPRef},
    };
    // The chosen group's key is copied first: a pass never sees it change under it.
    const std::string chosenKey = s.AgeGroupKey;
    const std::string referenceKey = kReferenceGroupKey;
    for (const MeasureGroup& group : groups) {
        scoreGroup(group, chosenKey, group.sp, norms, messenger);
        scoreGroup(group, referenceKey, group.spRef, norms, messenger);
    }
    ComputeCumulativePercentages(s);
    ComputeIndexScores(record, norms, &messenger);
}

} // namespace vendrox
