// Every constant table against its bounds and orderings, and the figures that come with the battery.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "discrepancy/tables.h"

namespace vendrox {
namespace {

// Scales by ten and measures the distance to the nearest whole number. The tolerance absorbs
// binary rounding, since a value such as 16.1 has no exact double: 16.1 becomes 161 and passes,
// while 16.15 becomes 161.5, lies 0.5 from 162 and fails.
bool hasOneDecimal(double value)
{
    return std::fabs(value * 10.0 - std::round(value * 10.0)) < 1e-9;
}

// Prints the numbers as given, so callers with zero-based loops add 1 themselves. The first number
// is 0 in the index pair tests and kind * 2 + method in the ability-memory ones, so kind 1 with
// method 0 prints as table 2.
std::string cellName(int table, int group, int column)
{
    return "table " + std::to_string(table) + " group " + std::to_string(group) + " column " + std::to_string(column);
}

TEST(DiscrepancyTables, IndexPairCriticalValuesStayInBoundsWithTheHigherLevelNeverBelowTheLower)
{
    for (int g = 0; g < kComparisonGroupCount; ++g) {
        for (int k = 0; k < kIndexPairCount; ++k) {
            SCOPED_TRACE(cellName(0, g + 1, k + 1));
            const IndexPairCritical& c = IndexPairCriticalValues[g][k];
            // The lower bound on at15, the upper bound on at05 and the ordering between them
            // together hold both values within 8.0 to 22.0. Equal levels pass here.
            EXPECT_GE(c.at15, 8.0);
            EXPECT_LE(c.at05, 22.0);
            EXPECT_GE(c.at05, c.at15);
            EXPECT_TRUE(hasOneDecimal(c.at15));
            EXPECT_TRUE(hasOneDecimal(c.at05));
        }
    }
}

// Pins exact figures, which the bounds test cannot do: a mistyped value that stays in range and in
// order would pass there.
TEST(DiscrepancyTables, IndexPairCriticalValuesOfTheYoungestGroupAndTheWholeSample)
{
    struct Row
    {
        int group;
        std::array<double, 8> at15;
        std::array<double, 8> at05;
    };
    const Row rows[] = {
        {1, {11.4, 12.6, 13.5, 16.0, 14.2, 11.8, 12.0, 12.4}, {15.6, 17.1, 18.4, 21.8, 19.7, 16.1, 16.4, 16.9}},
        {14, {10.4, 9.8, 12.7, 13.3, 12.3, 8.9, 10.3, 10.2}, {14.5, 13.3, 17.3, 18.1, 16.3, 12.2, 14.1, 13.9}},
    };
    for (const Row& row : rows) {
        for (int k = 0; k < kIndexPairCount; ++k) {
            SCOPED_TRACE(cellName(0, row.group, k + 1));
            // Groups are written one-based in the rows and stored from index 0, so group 14 is
            // read at index 13.
            EXPECT_DOUBLE_EQ(IndexPairCriticalValues[row.group - 1][k].at15, row.at15[k]);
            EXPECT_DOUBLE_EQ(IndexPairCriticalValues[row.group - 1][k].at05, row.at05[k]);
        }
    }
}

// The rows are stored from the largest difference down. Each row counts everyone at or above its
// threshold, so a lower threshold can only add people and a column may stay level or rise, but not
// fall.
TEST(DiscrepancyTables, IndexPairBaseRatesRunFrom40To0AndNeverFallDownAColumn)
{
    // Stops the test on a wrong size, because the checks below index the table and read its last
    // row.
    ASSERT_EQ(IndexPairBaseRates.size(), 41u);
    for (int i = 0; i < kIndexPairBaseRateRowCount; ++i) {
        EXPECT_EQ(IndexPairBaseRates[i].atLeast, 40 - i);
        for (int k = 0; k < kIndexPairCount; ++k) {
            SCOPED_TRACE(cellName(0, IndexPairBaseRates[i].atLeast, k + 1));
            const double value = IndexPairBaseRates[i].percent[k];
            EXPECT_GE(value, 0.0);
            EXPECT_LE(value, 100.0);
            EXPECT_TRUE(hasOneDecimal(value));
            // The first row has no row above it to compare with.
            if (i > 0) {
                EXPECT_GE(value, IndexPairBaseRates[i - 1].percent[k]);
            }
        }
    }
    // The last row stands for a difference of at least 0, which everyone has, so each pair must
    // end at 100.
    for (double value : IndexPairBaseRates.back().percent)
        EXPECT_DOUBLE_EQ(value, 100.0);
}

TEST(DiscrepancyTables, IndexPairBaseRatesOfTheGivenRows)
{
    struct Row
    {
        int atLeast;
        std::array<double, 8> percent;
    };
    const Row rows[] = {
        {40, {1.7, 0.0, 0.0, 0.0, 1.0, 0.0, 1.1, 1.0}},
        {16, {37.5, 3.8, 6.6, 22.7, 31.2, 2.9, 32.6, 31.4}},
        {12, {47.6, 11.9, 17.6, 35.5, 43.8, 8.7, 48.8, 46.8}},
    };
    for (const Row& row : rows) {
        // The row of a threshold lies at index 40 minus the threshold: 16 is at index 24 and 12 at
        // index 28. The assertion after it confirms this before any percentage is compared.
        const IndexPairBaseRateRow& stored = IndexPairBaseRates[40 - row.atLeast];
        ASSERT_EQ(stored.atLeast, row.atLeast);
        for (int k = 0; k < kIndexPairCount; ++k)
            EXPECT_DOUBLE_EQ(stored.percent[k], row.percent[k]) << "row " << row.atLeast << " pair " << k + 1;
    }
}

TEST(DiscrepancyTables, AbilityMemoryCriticalValuesStayInBoundsWithTheOnePercentLevelAlwaysHigher)
{
    for (int kind = 0; kind < kIqKindCount; ++kind) {
        for (int method = 0; method < kDiscrepancyMethodCount; ++method) {
            for (int g = 0; g < kComparisonGroupCount; ++g) {
                for (int r = 0; r < kAbilityMemoryRowCount; ++r) {
                    SCOPED_TRACE(cellName(kind * 2 + method, g + 1, r + 1));
                    const AbilityMemoryCritical& c = AbilityMemoryCriticalValues[kind][method][g][r];
                    EXPECT_GE(c.at05, 7.8);
                    EXPECT_LE(c.at01, 27.5);
                    // Strictly greater, unlike the index pair tables, where the two levels may be
                    // equal.
                    EXPECT_GT(c.at01, c.at05);
                    EXPECT_TRUE(hasOneDecimal(c.at05));
                    EXPECT_TRUE(hasOneDecimal(c.at01));
                }
            }
        }
    }
}

TEST(DiscrepancyTables, AbilityMemoryCriticalValuesOfFsiqPredictedForTheYoungestGroupAndTheWholeSample)
{
    struct Row
    {
        int group;
        std::array<AbilityMemoryCritical, 8> cells;
    };
    // Each pair is filled in the declaration order of AbilityMemoryCritical, so reordering its
    // members would swap the two levels here without a compile error.
    const Row rows[] = {
        {1,
         {{{16.2, 20.5},
           {18.8, 23.7},
           {18.6, 23.6},
           {12.0, 14.6},
           {18.1, 22.7},
           {12.5, 15.1},
           {16.3, 20.5},
           {12.5, 15.5}}}},
        {14,
         {{{16.9, 21.5},
           {16.6, 20.9},
           {16.4, 20.8},
           {14.7, 18.5},
           {16.1, 20.2},
           {12.7, 15.5},
           {15.6, 19.8},
           {11.9, 14.7}}}},
    };
    const AbilityMemoryCriticalTable& table = AbilityMemoryCriticalValues[0][0];
    for (const Row& row : rows) {
        for (int r = 0; r < kAbilityMemoryRowCount; ++r) {
            SCOPED_TRACE(cellName(0, row.group, r + 1));
            EXPECT_DOUBLE_EQ(table[row.group - 1][r].at05, row.cells[r].at05);
            EXPECT_DOUBLE_EQ(table[row.group - 1][r].at01, row.cells[r].at01);
        }
    }
}

// The thresholds of a row must rise at every step. Two equal neighbours would leave one band with
// no difference of its own.
TEST(DiscrepancyTables, AbilityMemoryBandsStayInBoundsAndAscendStrictly)
{
    for (int kind = 0; kind < kIqKindCount; ++kind) {
        for (int method = 0; method < kDiscrepancyMethodCount; ++method) {
            for (int r = 0; r < kAbilityMemoryRowCount; ++r) {
                const auto& t = AbilityMemoryBaseRateBands[kind][method][r];
                for (int i = 0; i < kBaseRateBandCount; ++i) {
                    // The last number is the zero-based band index, without the 1 added in the
                    // other tests.
                    SCOPED_TRACE(cellName(kind * 2 + method, r + 1, i));
                    EXPECT_GE(t[i], 8);
                    EXPECT_LE(t[i], 46);
                    if (i > 0) {
                        EXPECT_GT(t[i], t[i - 1]);
                    }
                }
            }
        }
    }
}

TEST(DiscrepancyTables, AbilityMemoryBandsOfFsiqPredicted)
{
    const AbilityMemoryBandTable expected = {{
        {8, 11, 13, 16, 20, 21, 23, 25, 28},
        {10, 12, 15, 18, 23, 24, 27, 29, 32},
        {8, 10, 13, 17, 21, 22, 24, 26, 28},
        {8, 10, 13, 16, 20, 22, 25, 27, 32},
        {9, 11, 14, 17, 22, 24, 25, 28, 34},
        {9, 11, 14, 17, 21, 24, 25, 27, 30},
        {8, 10, 12, 15, 20, 21, 24, 25, 29},
        {8, 9, 11, 14, 17, 18, 19, 21, 24},
    }};
    // Compares the whole table at once, so the order of the eight rows is checked along with their
    // values.
    EXPECT_EQ(AbilityMemoryBaseRateBands[0][0], expected);
}

// Texts and thresholds share an index. In the first row of the table above, 8 goes with "21-25%"
// and 28 with "1%".
TEST(DiscrepancyTables, BandTextsFromTheLowestThresholdUp)
{
    const std::array<std::string, 9> expected = {"21-25%", "16-20%", "11-15%", "6-10%", "5%", "4%", "3%", "2%", "1%"};
    for (int i = 0; i < kBaseRateBandCount; ++i)
        EXPECT_EQ(kBaseRateBandTexts[i], expected[i]);
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(kBaseRateAboveBands, ">25%");
}

} // namespace
} // namespace vendrox
