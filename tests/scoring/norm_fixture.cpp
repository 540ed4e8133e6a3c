/*
 * Writes norm rows that follow simple arithmetic, so that a test can work out an expected score
 * instead of looking it up. The threshold rule is turned into SQL text, and each filler sends all
 * its rows as a single INSERT. fixtureScaled is the inverse of the ascending rule and must change
 * together with it. The fillers only add rows, so a second call on the same database would leave
 * duplicates.
 */
#include "norm_fixture.h"

#include <algorithm>

#include "scoring/age_groups.h"
#include "scoring/scaled_scores.h"

namespace vendrox::testing {

const FixtureIndexRange kFixtureIndexRanges[12] = {
    {"OAM", 2, 38},
    {"OVM", 2, 38},
    {"OM", 4, 76},
    {"FAM", 2, 38},
    {"FVM", 2, 38},
    {"FAI", 1, 19},
    {"GM", 5, 95},
    {"AM", 2, 38},
    {"InlärningFörstaFörsöket", 2, 38},
    {"Inlärningskurva", 2, 38},
    {"Retentionsprocent", 2, 38},
    {"Framplockning", -9, 9},
};

namespace {

std::string rowValues(const std::string& measureKey, const std::string& subgroupKey, const NormThresholds& t)
{
    std::string sql = "('Standardgrupp', '" + measureKey + "', '" + subgroupKey + "'";
    for (int32_t v : t)
        sql += ", " + std::to_string(v);
    return sql + ")";
}

NormThresholds ruleThresholds(const std::string& measureKey, bool reference)
{
    NormThresholds t{};
    for (int k = 1; k <= 19; ++k) {
        // The reference group lies one higher under both rules. Ascending thresholds run 0 to 18
        // for an age group and 1 to 19 for the reference group; descending ones run 18 to 0 and 19
        // to 1.
        if (isDescendingRuleKey(measureKey))
            t[static_cast<size_t>(k - 1)] = (reference ? 20 : 19) - k;
        else
            t[static_cast<size_t>(k - 1)] = reference ? k : k - 1;
    }
    return t;
}

} // namespace

void insertNormRow(TestDatabase& fixture, const std::string& measureKey, const std::string& subgroupKey,
                   const NormThresholds& thresholds)
{
    fixture.exec("INSERT INTO NORMER VALUES " + rowValues(measureKey, subgroupKey, thresholds));
}

void insertFixtureNorms(TestDatabase& fixture)
{
    std::string sql = "INSERT INTO NORMER VALUES ";
    bool first = true;
    for (const char* key : kNormMeasureKeys) {
        for (const AgeGroup& group : kNormGroups) {
            const bool reference = group.number == 0;
            sql += (first ? "" : ", ") + rowValues(key, group.key, ruleThresholds(key, reference));
            first = false;
        }
    }
    fixture.exec(sql);
}

void insertFixtureIndexNorms(TestDatabase& fixture)
{
    std::string sql = "INSERT INTO INDEX_NORMER VALUES ";
    bool first = true;
    for (const FixtureIndexRange& range : kFixtureIndexRanges) {
        for (int32_t skal = range.minSkal; skal <= range.maxSkal; ++skal) {
            // For SKAL -9 this gives IK 41, PERC -4.5 and the bounds 36, 46, 34 and 48. Dividing
            // by 2.0 keeps the half that integer division would drop.
            const int32_t ik = 50 + skal;
            sql += std::string(first ? "" : ", ") + "('Standardgrupp', '" + range.key + "', " + std::to_string(skal) +
                   ", " + std::to_string(ik) + ", " + std::to_string(skal / 2.0) + ", " + std::to_string(ik - 5) +
                   ", " + std::to_string(ik + 5) + ", " + std::to_string(ik - 7) + ", " + std::to_string(ik + 7) + ")";
            first = false;
        }
    }
    fixture.exec(sql);
}

int32_t fixtureScaled(int32_t raw, bool reference)
{
    // In an age group raw 0 scores 1, and raw 19 would score 20 but is held at 19. In the
    // reference group raw 0 is lifted to 1.
    return std::clamp(reference ? raw : raw + 1, 1, 19);
}

} // namespace vendrox::testing
