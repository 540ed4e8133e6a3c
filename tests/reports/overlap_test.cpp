// No drawn text covers another: every page on screen and every printed sheet, for a test whose scores are as
// wide as they come (three digits wherever a score can have them) and whose texts are the longest there are.
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "discrepancy/index_discrepancy.h"
#include "recording_paint_device.h"
#include "reports/pages.h"
#include "reports/print_report.h"

namespace vendrox {
namespace {

using test::RecordedText;
using test::RecordingPaintDevice;

// Every text field as long as the database keeps it (49 characters), in words a person could have written.
constexpr const char* kLongText = "Margrethe Wilhelmine Kristoffersen-Haugelandsbakk";

TestRecord widestRecord()
{
    TestRecord r;
    PersonalData& p = r.personal;
    for (std::string* field : {&p.NAMN, &p.ADRESS, &p.TELEFON, &p.NATIONALITET, &p.HOMELANGUAGE, &p.UTBILDNING,
                               &p.TESTAD_VID, &p.TESTLEDARE, &p.OTHER})
        *field = kLongText;
    p.SEX = 2;
    p.HANDEDNESS = 2;
    p.TESTDATE = Date{2024, 12, 28};
    p.BORNDATE = Date{1935, 1, 1};
    for (int i = 0; i < kRawScoreCount; ++i)
        r.test[i] = i % 3 == 0 ? 155 : 64; // the IQ fields take three digits, the others two
    ScoreResults& s = r.scores;
    s.AgeGroupKey = "Referensgrupp";
    s.AgeGroupNumber = 13;
    for (size_t i = 0; i < kOrdinarieCount; ++i) {
        s.OrdinarieRP[i] = 64;
        s.OrdinarieSP[i] = 19;
        s.OrdinarieSPRef[i] = 19;
    }
    for (size_t i = 0; i < kAPDeltestCount; ++i) {
        s.APDeltestRP[i] = 100;
        s.APDeltestSP[i] = 19;
        s.APDeltestSPRef[i] = 19;
    }
    for (size_t i = 0; i < kTMCount; ++i) {
        s.TMRP[i] = 100;
        s.TMSP[i] = 19;
        s.TMSPRef[i] = 19;
    }
    for (size_t i = 0; i < kPrimaryIndexCount; ++i) {
        IndexResult& index = s.PrimäraIndex[i];
        index.Sum = 190;
        index.IK = 155;
        index.PERC = 99.85f;
        index.KONF_LOW90 = 148;
        index.KONF_HIGH90 = 160;
        index.KONF_LOW95 = 146;
        index.KONF_HIGH95 = 160;
    }
    for (size_t i = 0; i < kAPIndexCount; ++i) {
        s.APIndex[i].Sum = 114;
        s.APIndex[i].IK = 155;
        s.APIndex[i].PERC = 99.9f;
    }
    return r;
}

ReportSnapshot widestSnapshot(DiscrepancyMethod method)
{
    ReportOptions options;
    options.ageGroupLabel = "Referansegruppe";
    options.demoNorms = true;
    options.discrepancy.method = method;
    options.discrepancy.significanceGroup = SignificanceGroup::WholeGroup;
    ReportSnapshot snapshot = makeReportSnapshot(widestRecord(), options);
    // Every pair present, with the widest texts its cells can hold.
    IndexDiscrepancies& index = snapshot.discrepancies.index;
    index = ComputeIndexDiscrepancies(snapshot.record, options.discrepancy);
    for (IndexDiscrepancyRow& row : index.rows) {
        row.firstScore.assign("155");
        row.secondScore.assign("132");
        row.difference.assign("-105");
        row.criticalValue.assign("23.20");
        row.significance.assign("ns*");
        row.frequency.assign("100.0%");
    }
    index.NsFootnoteUsed = true;
    const char* labels[] = {"Umiddelbar aud hukomm",     "Umiddelbar vis hukomm",
                            "Umiddelbar hukommelse",     "Utsatt auditiv hukommelse",
                            "Utsatt visuell hukommelse", "Utsatt auditiv gjenkjenning",
                            "Generell hukommelse",       "Arbeidsminne"};
    AbilityMemoryDiscrepancies& ability = snapshot.discrepancies.abilityMemory;
    for (size_t r = 0; r < ability.rows.size(); ++r) {
        AbilityMemoryRow& row = ability.rows[r];
        row.label.assign(labels[r]);
        row.iq.assign("155");
        row.predicted.assign("132");
        row.actual.assign("100");
        row.predictedDifference.assign("-105");
        row.simpleDifference.assign("-105");
        row.criticalValue.assign("23.20");
        row.significance.assign("ns*");
        row.baseRate.assign("21-25%");
    }
    ability.NsFootnoteUsed = true;
    snapshot.discrepancies.computed = true;
    return snapshot;
}

QString describe(const RecordedText& t)
{
    return QStringLiteral("\"%1\" at (%2, %3) %4 x %5")
        .arg(t.trimmed())
        .arg(t.box.left())
        .arg(t.box.top())
        .arg(t.box.width())
        .arg(t.box.height());
}

// The ink of a text: its box without the blank that ends a wrapped line, and without the cell's leading rows
// (the box is the font's whole cell; two lines set one advance apart touch but do not cover each other).
QRect inkBox(const RecordedText& t)
{
    QRect box = t.box;
    if (t.text.endsWith(QLatin1Char(' '))) {
        const int blank = QFontMetrics(t.font).horizontalAdvance(QLatin1Char(' '));
        box.setWidth(box.width() - blank);
    }
    return box.adjusted(0, 1, 0, -1);
}

constexpr int kMinimumGap = 3;

std::vector<std::string> overlaps(const RecordingPaintDevice& device)
{
    std::vector<std::string> found;
    const std::vector<RecordedText>& texts = device.texts;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].trimmed().isEmpty())
            continue;
        for (size_t j = i + 1; j < texts.size(); ++j) {
            // On purpose: the "*" that marks a cumulative percentage stands right after its score ("19*").
            if (texts[j].trimmed().isEmpty() || texts[j].trimmed() == QLatin1String("*"))
                continue;
            // Texts side by side keep a gap of kMinimumGap units: "62 -132" reads as a negative score.
            if (inkBox(texts[i]).adjusted(-kMinimumGap, 0, kMinimumGap, 0).intersects(inkBox(texts[j])))
                found.push_back((describe(texts[i]) + QStringLiteral(" covers ") + describe(texts[j])).toStdString());
        }
    }
    return found;
}

struct OverlapCase
{
    const char* name;
    DiscrepancyMethod method;
    bool printMode;
};

class ReportOverlapTest : public ::testing::TestWithParam<OverlapCase>
{
};

TEST_P(ReportOverlapTest, NoTextCoversAnother)
{
    const OverlapCase& c = GetParam();
    const ReportSnapshot snapshot = widestSnapshot(c.method);
    if (!c.printMode) {
        // The whole page sequence as the page view draws it.
        RecordingPaintDevice device(QSize(800, 12000));
        {
            QPainter painter(&device);
            DrawReportPages(painter, snapshot, 0, 50, 600, false);
        }
        ASSERT_GT(device.texts.size(), 300u);
        for (const std::string& o : overlaps(device))
            ADD_FAILURE() << "screen: " << o;
        return;
    }
    for (int sheet = 1; sheet <= kSheetCount; ++sheet) {
        RecordingPaintDevice device(QSize(800, 1131));
        {
            QPainter painter(&device);
            drawReportSheet(painter, snapshot, sheet);
            drawSheetFooter(painter, 1131, kSheetLeft, kSheetRight, sheet);
        }
        for (const std::string& o : overlaps(device))
            ADD_FAILURE() << "sheet " << sheet << ": " << o;
    }
}

INSTANTIATE_TEST_SUITE_P(
    , ReportOverlapTest,
    ::testing::Values(OverlapCase{"ScreenPredictedActual", DiscrepancyMethod::PredictedActual, false},
                      OverlapCase{"ScreenSimple", DiscrepancyMethod::Simple, false},
                      OverlapCase{"PaperPredictedActual", DiscrepancyMethod::PredictedActual, true},
                      OverlapCase{"PaperSimple", DiscrepancyMethod::Simple, true}),
    [](const ::testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vendrox
