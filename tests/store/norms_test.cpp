#include <gtest/gtest.h>

#include <QString>

#include "store/norms.h"
#include "support/test_database.h"

namespace vendrox {
namespace {

class NormsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two rows for the same keys: the first inserted is the one found.
        fixture.exec("INSERT INTO NORMER VALUES ('Standardgrupp', 'LM I Återgivn', 'Ålder 16-17', "
                     "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19)");
        fixture.exec("INSERT INTO NORMER VALUES ('Standardgrupp', 'LM I Återgivn', 'Ålder 16-17', "
                     "9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9)");
        fixture.exec("INSERT INTO NORMER VALUES ('Annen', 'Blockrep', 'Ålder 16-17', "
                     "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19)");
        fixture.exec("INSERT INTO INDEX_NORMER VALUES ('Standardgrupp', 'OAM', 2, 45, 0, 40, 52, 39, 53)");
        fixture.exec("INSERT INTO INDEX_NORMER VALUES ('Standardgrupp', 'OAM', 20, 100, 50.5, 94, 106, 93, 107)");
        fixture.exec("INSERT INTO INDEX_NORMER VALUES ('Standardgrupp', 'OAM', 38, 155, 100, 148, 159, 147, 160)");
        fixture.exec("INSERT INTO INDEX_NORMER VALUES ('Standardgrupp', 'Framplockning', -9, 50, 0.1, 1, 2, 3, 4)");
        fixture.exec("INSERT INTO INDEX_NORMER VALUES ('Standardgrupp', 'Framplockning', 9, 150, 99.9, 1, 2, 3, 4)");
        fixture.exec("INSERT INTO B1 VALUES (100, 101, 102, 103, 104, 105, 106, 107, 108)");
        fixture.exec("INSERT INTO B1 VALUES (40, 71, 72, 73, 74, 75, 76, 77, 78)");
    }

    testing::TestDatabase fixture;
    OdbcNormSource norms{fixture.db()};
};

TEST_F(NormsTest, NormRowFoundFirstOfDuplicatesAndNone)
{
    NormThresholds t{};
    ASSERT_TRUE(norms.LookupNormRow("LM I Återgivn", "Ålder 16-17", t));
    EXPECT_EQ(t[0], 1);
    EXPECT_EQ(t[18], 19);

    NormThresholds untouched{};
    untouched.fill(-1);
    EXPECT_FALSE(norms.LookupNormRow("LM I Återgivn", "Ålder 18-19", untouched));
    EXPECT_EQ(untouched[0], -1);
    // Only NormGroupKey's rows count.
    EXPECT_FALSE(norms.LookupNormRow("Blockrep", "Ålder 16-17", untouched));
    EXPECT_TRUE(fixture.messenger().empty());
}

TEST_F(NormsTest, IndexRangeIncludingNegativeSumsAndAKeyWithoutRows)
{
    int32_t high = 0, low = 0;
    EXPECT_EQ(norms.LookupIndexRange("OAM", high, low), LookupRow);
    EXPECT_EQ(high, 38);
    EXPECT_EQ(low, 2);
    EXPECT_EQ(norms.LookupIndexRange("Framplockning", high, low), LookupRow);
    EXPECT_EQ(high, 9);
    EXPECT_EQ(low, -9);
    high = low = 77;
    EXPECT_EQ(norms.LookupIndexRange("GM", high, low), LookupNoRow);
    EXPECT_EQ(high, 77);
    EXPECT_EQ(low, 77);
}

TEST_F(NormsTest, IndexRowReadsPercAsFloatAndLeavesRecordOnNoRow)
{
    IndexResult r{};
    r.Sum = 20;
    EXPECT_EQ(norms.LookupIndexRow(20, r, "OAM"), LookupRow);
    EXPECT_EQ(r.IK, 100);
    EXPECT_FLOAT_EQ(r.PERC, 50.5f);
    EXPECT_EQ(r.KONF_LOW90, 94);
    EXPECT_EQ(r.KONF_HIGH90, 106);
    EXPECT_EQ(r.KONF_LOW95, 93);
    EXPECT_EQ(r.KONF_HIGH95, 107);
    EXPECT_EQ(r.Sum, 20);

    EXPECT_EQ(norms.LookupIndexRow(2, r, "OAM"), LookupRow);
    EXPECT_FLOAT_EQ(r.PERC, 0.0f);
    EXPECT_EQ(norms.LookupIndexRow(38, r, "OAM"), LookupRow);
    EXPECT_FLOAT_EQ(r.PERC, 100.0f);
    EXPECT_EQ(norms.LookupIndexRow(-9, r, "Framplockning"), LookupRow);
    EXPECT_FLOAT_EQ(r.PERC, 0.1f);

    IndexResult cleared{};
    EXPECT_EQ(norms.LookupIndexRow(21, cleared, "OAM"), LookupNoRow);
    EXPECT_EQ(cleared.IK, 0);
    EXPECT_FLOAT_EQ(cleared.PERC, 0.0f);
}

TEST_F(NormsTest, PredictionTables)
{
    int32_t high = 0, low = 0;
    EXPECT_EQ(norms.LookupPredictionRange(0, high, low), LookupRow);
    EXPECT_EQ(high, 100);
    EXPECT_EQ(low, 40);
    EXPECT_EQ(norms.LookupPredictionRange(1, high, low), LookupNoRow);
    PredictedMemoryScores scores{};
    EXPECT_EQ(norms.LookupPredictedScores(0, 100, scores), LookupRow);
    EXPECT_EQ(scores[0], 101);
    EXPECT_EQ(scores[7], 108);
    EXPECT_EQ(norms.LookupPredictedScores(0, 41, scores), LookupNoRow);
    EXPECT_EQ(scores[0], 101);
}

TEST_F(NormsTest, MissingNormTableShowsTheDriversTextAndFindsNothing)
{
    fixture.exec("DROP TABLE NORMER");
    NormThresholds t{};
    EXPECT_FALSE(norms.LookupNormRow("LM I Återgivn", "Ålder 16-17", t));
    ASSERT_EQ(fixture.messenger().messages().size(), 1u);
    // A server may fold the unquoted name to lower case.
    EXPECT_NE(QString::fromStdString(fixture.messenger().messages()[0].text).toUpper().indexOf("NORMER"), -1)
        << fixture.messenger().texts()[0];
}

} // namespace
} // namespace vendrox
