/*
 * Checks the rows that ComputeIndexDiscrepancies builds for the fixed pairs of memory indexes,
 * using records made in memory and no database. For each pair it compares the difference, the
 * level it reaches, the critical value shown and the base-rate frequency with known figures or
 * with the program's own critical-value table. Small helpers build a record with all or just two
 * of the scores and choose between the own age group and the whole sample. Later tests cover
 * missing indexes, the single asterisk of a run, unlisted option values, a missing age group and a
 * score too wide for its field.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "discrepancy/index_discrepancy.h"
#include "discrepancy/row_text.h"
#include "missing_index.h"

namespace vendrox {
namespace {

using discrepancy_test::kNone;

// Takes the scores in index order, with kNone for a missing index. Age groups run from 1, and 0
// stands for a record without one.
TestRecord recordWith(const std::array<int32_t, 8>& scores, int32_t ageGroup)
{
    TestRecord record;
    record.scores.AgeGroupNumber = ageGroup;
    for (size_t i = 0; i < scores.size(); ++i) {
        if (scores[i] == kNone)
            record.scores.PrimäraIndex[i].Incomplete = 1;
        else
            record.scores.PrimäraIndex[i].IK = scores[i];
    }
    return record;
}

// Only the two indexes of one pair have scores.
TestRecord recordWithPair(int pair, int32_t firstScore, int32_t secondScore, int32_t ageGroup)
{
    // The pair counts from 0 here, while the comments and trace texts number pairs from 1. The
    // other six indexes are missing, so every other row should come out empty.
    std::array<int32_t, 8> scores;
    scores.fill(kNone);
    scores[kIndexPairs[pair].first] = firstScore;
    scores[kIndexPairs[pair].second] = secondScore;
    return recordWith(scores, ageGroup);
}

DiscrepancyOptions significanceAgainst(SignificanceGroup group)
{
    // Changes the comparison group alone and leaves the other options, which do not matter here,
    // at their defaults.
    DiscrepancyOptions options;
    options.significanceGroup = group;
    return options;
}

// All nine texts must be empty; a dash as critical value already makes a row count as filled.
bool rowIsEmpty(const IndexDiscrepancyRow& row)
{
    return row.label.empty() && row.firstIndexName.empty() && row.firstScore.empty() && row.secondIndexName.empty() &&
           row.secondScore.empty() && row.difference.empty() && row.significance.empty() && row.frequency.empty() &&
           row.criticalValue.empty();
}

// Covers both sides of each level for pair 1. D = 12 reaches 11.4 but not 15.6 and reads .15,
// while D = 16 passes 15.6 and reads .05; -12 and -16 read the same, as only the size is compared.
TEST(IndexDiscrepancy, FirstPairInTheYoungestGroup)
{
    struct Case
    {
        int32_t d;
        const char* difference;
        const char* significance;
        const char* critical;
        const char* frequency; // nullptr: a row of the base-rate table that is not one of the battery's own
    };
    // The frequencies for 41 and -63 equal the one for 40, the last row of the base-rate table.
    const Case cases[] = {
        {0, "0", "ns*", "-", "100.0%"},      {11, "11", "ns*", "-", nullptr},       {-11, "-11", "ns*", "-", nullptr},
        {12, "12", ".15", "11.40", "47.6%"}, {-12, "-12", ".15", "11.40", "47.6%"}, {15, "15", ".15", "11.40", nullptr},
        {16, "16", ".05", "15.60", "37.5%"}, {-16, "-16", ".05", "15.60", "37.5%"}, {40, "40", ".05", "15.60", "1.7%"},
        {41, "41", ".05", "15.60", "1.7%"},  {-63, "-63", ".05", "15.60", "1.7%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("D = " + std::to_string(c.d));
        // The second score stays at 100, so the first minus the second gives c.d with its sign.
        const IndexDiscrepancies result =
            ComputeIndexDiscrepancies(recordWithPair(0, 100 + c.d, 100, 1), DiscrepancyOptions{});
        const IndexDiscrepancyRow& row = result.rows[0];
        EXPECT_EQ(row.label, "Umiddelbar aud hukomm");
        EXPECT_EQ(row.firstIndexName, "Umiddelbar aud hukomm");
        EXPECT_EQ(row.secondIndexName, "Umiddelbar vis hukomm");
        EXPECT_EQ(row.firstScore, std::to_string(100 + c.d));
        EXPECT_EQ(row.secondScore, "100");
        EXPECT_EQ(row.difference, c.difference);
        EXPECT_EQ(row.significance, c.significance);
        EXPECT_EQ(row.criticalValue, c.critical);
        if (c.frequency) {
            EXPECT_EQ(row.frequency, c.frequency);
        } else {
            EXPECT_FALSE(row.frequency.empty());
        }
        EXPECT_EQ(result.NsFootnoteUsed, std::string(c.significance) == "ns*");
        for (int k = 1; k < kIndexPairCount; ++k)
            EXPECT_TRUE(rowIsEmpty(result.rows[k])) << "pair " << k + 1;
    }
}

TEST(IndexDiscrepancy, AbsoluteDifferenceAboveFortyTakesRowFortyEvenWhereItIsZero)
{
    // Pair 2 (OAM - FAM) has 0.0 in row 40.
    const IndexDiscrepancies result = ComputeIndexDiscrepancies(recordWithPair(1, 55, 150, 5), DiscrepancyOptions{});
    // 55 - 150 = -95 keeps its sign in the text, while the frequency is looked up by size, held at
    // 40. A zero there must still print as "0.0%" and not as an empty text.
    EXPECT_EQ(result.rows[1].difference, "-95");
    EXPECT_EQ(result.rows[1].frequency, "0.0%");
    EXPECT_EQ(result.rows[1].significance, ".05");
}

TEST(IndexDiscrepancy, WholeGroupUsesTheWholeSampleRowWhateverTheAgeGroup)
{
    // Pair 1: whole sample 10.4 / 14.5, ages 16-17 11.4 / 15.6.
    struct Case
    {
        int32_t d;
        const char* own;
        const char* whole;
        const char* wholeCritical;
    };
    // D = 11 and D = 15 lie between the two sets of values: 11 reaches 10.4 but not 11.4, and 15
    // reaches 14.5 but not 15.6. D = 10 and D = 14 give the same level in both.
    const Case cases[] = {
        {10, "ns*", "ns*", "-"},
        {11, "ns*", ".15", "10.40"},
        {14, ".15", ".15", "10.40"},
        {15, ".15", ".05", "14.50"},
    };
    for (const Case& c : cases) {
        const IndexDiscrepancies own =
            ComputeIndexDiscrepancies(recordWithPair(0, 100 + c.d, 100, 1), DiscrepancyOptions{});
        EXPECT_EQ(own.rows[0].significance, c.own) << c.d;
        for (int32_t ageGroup : {1, 7, 13}) {
            const IndexDiscrepancies whole = ComputeIndexDiscrepancies(
                recordWithPair(0, 100 + c.d, 100, ageGroup), significanceAgainst(SignificanceGroup::WholeGroup));
            EXPECT_EQ(whole.rows[0].significance, c.whole) << c.d << " in age group " << ageGroup;
            EXPECT_EQ(whole.rows[0].criticalValue, c.wholeCritical) << c.d << " in age group " << ageGroup;
        }
    }
}

TEST(IndexDiscrepancy, DifferenceEqualToACriticalValueReachesThatLevel)
{
    // Pair 4 (FAM - FAI), ages 16-17: .15 at 16.0.
    EXPECT_EQ(ComputeIndexDiscrepancies(recordWithPair(3, 116, 100, 1), {}).rows[3].significance, ".15");
    EXPECT_EQ(ComputeIndexDiscrepancies(recordWithPair(3, 116, 100, 1), {}).rows[3].criticalValue, "16.00");
    // 84 - 100 = -16 meets 16.0 by size, so the lower first score reaches the same level; 115 in
    // the last check gives 15 and misses it.
    EXPECT_EQ(ComputeIndexDiscrepancies(recordWithPair(3, 84, 100, 1), {}).rows[3].significance, ".15");
    EXPECT_EQ(ComputeIndexDiscrepancies(recordWithPair(3, 115, 100, 1), {}).rows[3].significance, "ns*");
}

// Every cell of the critical-value table decides its own pair in its own group at the right level.
TEST(IndexDiscrepancy, EveryPairAndGroupIsJudgedByItsOwnCriticalValues)
{
    for (int g = 1; g <= kComparisonGroupCount; ++g) {
        // The whole sample is a row of the table but not an age group a person can have, so the
        // record gets an ordinary one, 4, and the option does the switching.
        const int32_t ageGroup = g == kWholeSampleGroup ? 4 : g;
        const DiscrepancyOptions options = significanceAgainst(g == kWholeSampleGroup ? SignificanceGroup::WholeGroup
                                                                                      : SignificanceGroup::OwnAgeGroup);
        for (int k = 0; k < kIndexPairCount; ++k) {
            SCOPED_TRACE("group " + std::to_string(g) + " pair " + std::to_string(k + 1));
            const IndexPairCritical& critical = IndexPairCriticalValues[g - 1][k];
            // Rounding up gives the smallest whole difference that reaches the value: 15.6 becomes
            // 16 and 11.4 becomes 12, while a whole value such as 16.0 stays 16.
            const auto at05 = static_cast<int32_t>(std::ceil(critical.at05));
            const auto at15 = static_cast<int32_t>(std::ceil(critical.at15));
            const IndexDiscrepancyRow high =
                ComputeIndexDiscrepancies(recordWithPair(k, 90 + at05, 90, ageGroup), options).rows[k];
            EXPECT_EQ(high.significance, ".05");
            EXPECT_EQ(high.criticalValue, discrepancy_detail::fixedPointText(critical.at05, 2));
            // Here the second score is the higher one, so the .15 value is tried with a negative
            // difference.
            const IndexDiscrepancyRow low =
                ComputeIndexDiscrepancies(recordWithPair(k, 90, 90 + at15, ageGroup), options).rows[k];
            // When the two values lie close together, the rounded .15 difference may already reach
            // the .05 value, and the stricter level is then the right answer.
            EXPECT_EQ(low.significance, at15 >= critical.at05 ? ".05" : ".15");
            // One less than the rounded-up value is always below the value itself, so no level is
            // reached: for 11.4 that is 11.
            const IndexDiscrepancyRow none =
                ComputeIndexDiscrepancies(recordWithPair(k, 90 + at15 - 1, 90, ageGroup), options).rows[k];
            EXPECT_EQ(none.significance, "ns*");
        }
    }
}

TEST(IndexDiscrepancy, MissingIndexesEmptyTheirRowsOnly)
{
    struct Case
    {
        int missing;
        // Which pairs keep both their indexes when this one is missing, in pair order. It has to
        // follow kIndexPairs.
        std::array<bool, 8> present;
        // Counts from 0. Without OAM the first two pairs are empty and the asterisk moves on to
        // the third; in the other cases pair 1 remains and keeps it.
        int firstNs; // the pair that reads "ns*"
    };
    const Case cases[] = {
        {OAM, {false, false, true, true, true, true, true, true}, 2},
        {FAM, {true, false, true, false, false, true, true, true}, 0},
        {FAI, {true, true, true, false, true, true, true, true}, 0},
        {AM, {true, true, true, true, true, true, false, false}, 0},
    };
    for (const Case& c : cases) {
        std::array<int32_t, 8> scores;
        // Equal scores make every remaining difference 0, so no row is significant and the place
        // of the asterisk depends only on which rows are empty.
        scores.fill(100);
        scores[c.missing] = kNone;
        const IndexDiscrepancies result = ComputeIndexDiscrepancies(recordWith(scores, 3), {});
        for (int k = 0; k < kIndexPairCount; ++k) {
            SCOPED_TRACE("missing " + std::to_string(c.missing) + " pair " + std::to_string(k + 1));
            const IndexDiscrepancyRow& row = result.rows[k];
            if (!c.present[k]) {
                EXPECT_TRUE(rowIsEmpty(row));
                continue;
            }
            EXPECT_EQ(row.difference, "0");
            EXPECT_EQ(row.significance, k == c.firstNs ? "ns*" : "ns");
            EXPECT_EQ(row.criticalValue, "-");
            EXPECT_EQ(row.frequency, "100.0%");
        }
        EXPECT_TRUE(result.NsFootnoteUsed);
    }

    std::array<int32_t, 8> none;
    none.fill(kNone);
    const IndexDiscrepancies empty = ComputeIndexDiscrepancies(recordWith(none, 3), {});
    for (const IndexDiscrepancyRow& row : empty.rows)
        EXPECT_TRUE(rowIsEmpty(row));
    // Empty rows are not non-significant rows, so a record without any score must not ask for the
    // footnote.
    EXPECT_FALSE(empty.NsFootnoteUsed);
}

TEST(IndexDiscrepancy, OnlyTheFirstNonSignificantRowOfARunCarriesTheAsterisk)
{
    // Pairs 1 and 2 significant (30), the rest 0: pair 3 takes the asterisk.
    const IndexDiscrepancies mixed =
        ComputeIndexDiscrepancies(recordWith({130, 100, 100, 100, 100, 100, 100, 100}, 6), {});
    const char* expected[] = {".05", ".05", "ns*", "ns", "ns", "ns", "ns", "ns"};
    for (int k = 0; k < kIndexPairCount; ++k)
        EXPECT_EQ(mixed.rows[k].significance, expected[k]) << "pair " << k + 1;
    EXPECT_TRUE(mixed.NsFootnoteUsed);

    // Every pair 30 or more apart: no row is non-significant and the flag stays clear.
    const IndexDiscrepancies all =
        ComputeIndexDiscrepancies(recordWith({160, 130, 160, 130, 100, 100, 130, 100}, 6), {});
    for (int k = 0; k < kIndexPairCount; ++k)
        EXPECT_EQ(all.rows[k].significance, ".05") << "pair " << k + 1;
    // With no "ns*" in any row there is nothing for the footnote to explain.
    EXPECT_FALSE(all.NsFootnoteUsed);

    // Each run starts afresh.
    EXPECT_EQ(
        ComputeIndexDiscrepancies(recordWith({100, 100, 100, 100, 100, 100, 100, 100}, 6), {}).rows[0].significance,
        "ns*");
}

// Only "Hele gruppen" (1) switches to the whole sample; any other value of the option keeps the own age group.
TEST(IndexDiscrepancy, ComparisonGroupIsTheWholeSampleOnlyForTheWholeGroupOption)
{
    // The option is kept as an int and cast at the call, so that values outside the enumeration
    // can be tried as well.
    struct Case
    {
        int32_t ageGroup;
        int option;
        int expected;
    };
    // Group 14 is the whole sample. With option 1 even age group 0 gives 14, whereas options 2, -1
    // and 99 return the age group unchanged.
    const Case cases[] = {
        {1, 0, 1}, {13, 0, 13}, {7, 1, 14}, {13, 1, 14}, {0, 1, 14}, {7, 2, 7}, {7, -1, 7}, {4, 99, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComparisonGroup(c.ageGroup, static_cast<SignificanceGroup>(c.option)), c.expected)
            << "age group " << c.ageGroup << " option " << c.option;

    // Pair 1 with D = 11: ns against ages 16-17 (11.4), .15 against the whole sample (10.4).
    EXPECT_EQ(ComputeIndexDiscrepancies(recordWithPair(0, 111, 100, 1),
                                        significanceAgainst(static_cast<SignificanceGroup>(2)))
                  .rows[0]
                  .significance,
              "ns*");
}

// The difference and its frequency do not depend on age, so they are filled for age group 0. Level
// and critical value stay empty, and an unjudged row does not set the footnote flag.
TEST(IndexDiscrepancy, WithoutAnAgeGroupOnlyTheWholeGroupCanJudgeSignificance)
{
    const IndexDiscrepancies own = ComputeIndexDiscrepancies(recordWithPair(0, 130, 100, 0), {});
    EXPECT_EQ(own.rows[0].difference, "30");
    EXPECT_TRUE(own.rows[0].significance.empty());
    EXPECT_TRUE(own.rows[0].criticalValue.empty());
    EXPECT_FALSE(own.rows[0].frequency.empty());
    EXPECT_FALSE(own.NsFootnoteUsed);

    const IndexDiscrepancies whole =
        ComputeIndexDiscrepancies(recordWithPair(0, 130, 100, 0), significanceAgainst(SignificanceGroup::WholeGroup));
    // The same 30 points are judged once the whole sample is used, passing its .05 value of 14.5.
    EXPECT_EQ(whole.rows[0].significance, ".05");
    EXPECT_EQ(whole.rows[0].criticalValue, "14.50");
}

// A four-digit score is replaced by a dash, since a shortened "123" would look like a real score.
// The difference is taken from the numbers and not from the texts, so 1234 - 100 still reads 1134.
TEST(IndexDiscrepancy, AScoreTooWideForItsFieldIsNeverCutShort)
{
    const IndexDiscrepancies result = ComputeIndexDiscrepancies(recordWithPair(0, 1234, 100, 1), {});
    EXPECT_EQ(result.rows[0].firstScore, "-");
    EXPECT_EQ(result.rows[0].secondScore, "100");
    EXPECT_EQ(result.rows[0].difference, "1134");
}

} // namespace
} // namespace vendrox
