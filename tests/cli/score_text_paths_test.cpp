// One value, one text: a primary index percentile at a rounding tie reads the same in the report (screen and
// paper), the data export's line and vendrox-score's output, and each is the C library's "%0.1f" of it.
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "norm_fixture.h"
#include "recording_paint_device.h"
#include "records/export_columns.h"
#include "reports/pages.h"
#include "reports/report_snapshot.h"
#include "score_process.h"

namespace vendrox {
namespace {

constexpr int kPercentileColumn = 18; // P_UAH, the percentile of OAM in the export's columns

std::string cLibraryText(float perc)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%0.1f", static_cast<double>(perc));
    return buffer;
}

// The percentile of the first index row on the primary index page, on screen or on paper.
std::string reportText(const TestRecord& record, bool printMode)
{
    ReportOptions options;
    options.ageGroupLabel = "Alder 45-54";
    const ReportSnapshot snapshot = makeReportSnapshot(record, options);
    test::RecordingPaintDevice device;
    {
        QPainter painter(&device);
        drawPrimaryIndexPage(painter, snapshot, 0, 50, printMode ? 750 : 600, printMode);
    }
    for (const test::RecordedText& t : device.texts) // below the column's heading
        if (t.anchored && t.align == TextAlign::Right && t.anchor.x() == 50 + 470 && !t.trimmed().isEmpty() &&
            t.trimmed().front().isDigit())
            return t.trimmed().toStdString();
    return "(not drawn)";
}

std::string exportText(const TestRecord& record)
{
    std::string line;
    appendExportRecord(line, record, allExportEntries());
    return testing::splitFields(line).at(kPercentileColumn);
}

TEST(ScoreTextTest, PercentilesAtTiesReadTheSameOnEveryPath)
{
    // 12.25 is an exact binary tie (the C library rounds it to the even "12.2"); 0.05 and 99.95 lie just beside
    // their decimal ties as floats.
    const float ties[] = {12.25f, 0.05f, 99.95f, 0.25f, 50.05f};

    testing::TestDatabase fixture;
    testing::insertFixtureNorms(fixture);
    testing::insertFixtureIndexNorms(fixture);
    QTemporaryDir dir;
    const QProcessEnvironment env = fixture.toolEnvironment();
    std::vector<std::string> args;
    for (const QString& a : fixture.toolArguments())
        args.push_back(a.toStdString());
    // LM I 12/9/14 and VPA I 1+2+3+4 give OAM a sum of 30 in the fixture's norms.
    const std::string input = "ID\tBORNDATE\tTESTDATE\tLM_I_A_Enhet\tLM_I_B1_Enhet\tLM_I_B2_Enhet\tOP_I_A\tOP_I_B\t"
                              "OP_I_C\tOP_I_D\n"
                              "1\t1950-06-15\t2004-03-05\t12\t9\t14\t1\t2\t3\t4\n";

    for (float perc : ties) {
        SCOPED_TRACE(cLibraryText(perc));
        const std::string expected = cLibraryText(perc);

        TestRecord record;
        record.scores.AgeGroupKey = "Ålder 45-54";
        record.scores.PrimäraIndex[OAM] = IndexResult{30, 80, perc, 75, 85, 73, 87, 0};
        EXPECT_EQ(reportText(record, false), expected) << "report on screen";
        EXPECT_EQ(reportText(record, true), expected) << "report on paper";
        EXPECT_EQ(exportText(record), expected) << "data export";

        fixture.exec("UPDATE INDEX_NORMER SET PERC = " + std::to_string(perc) +
                     " WHERE \"INDEX\" = 'OAM' AND SKAL = 30");
        const testing::RunResult r = testing::runScore(dir, args, input, true, &env);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<std::string> lines = testing::splitLines(r.out, "\r\n");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(testing::splitFields(lines[1]).at(kPercentileColumn), expected) << "vendrox-score";
    }
    EXPECT_EQ(cLibraryText(12.25f), "12.2"); // the tie really is one, and goes to the even digit
}

} // namespace
} // namespace vendrox
