// The three profile graphs, checked through what they draw on the recording paint device.
#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>

#include "recording_paint_device.h"
#include "reports/graph_geometry.h"
#include "reports/pages.h"
#include "reports/report_fonts.h"

using namespace vendrox;
using vendrox::test::RecordedLine;
using vendrox::test::RecordingPaintDevice;

namespace {

const QColor kGreen(102, 138, 57);

// Every ordinary scaled score 10, every index 100, every composite at the 50th percentile.
TestRecord scoredRecord()
{
    TestRecord record;
    record.scores.OrdinarieSP.fill(10);
    for (IndexResult& index : record.scores.PrimäraIndex) {
        index.IK = 100;
        index.PERC = 50.0f;
    }
    for (IndexResult& composite : record.scores.APIndex) {
        composite.Sum = 20;
        composite.IK = 100;
        composite.PERC = 50.0f;
    }
    return record;
}

ReportSnapshot snapshotOf(const TestRecord& record, bool monochrome = false)
{
    ReportOptions options;
    options.monochrome = monochrome;
    return makeReportSnapshot(record, options);
}

// The black 4 x 4 marks, by their top left corner.
std::vector<QPoint> marks(const RecordingPaintDevice& device)
{
    std::vector<QPoint> found;
    for (const auto& fill : device.fills) {
        if (fill.colour == QColor(Qt::black) && fill.rect.size() == QSize(4, 4))
            found.push_back(fill.rect.topLeft());
    }
    return found;
}

bool hasMarkAt(const RecordingPaintDevice& device, int x, int y)
{
    const auto all = marks(device);
    return std::find(all.begin(), all.end(), QPoint(x - 2, y - 2)) != all.end();
}

// Solid lines that are neither horizontal nor vertical: the polylines between marks of different heights, and
// any segment at all when the line ends in the given point.
bool hasSegment(const RecordingPaintDevice& device, QPoint a, QPoint b)
{
    for (const RecordedLine& l : device.lines) {
        if (l.penStyle != Qt::SolidLine)
            continue;
        if ((l.line.p1() == a && l.line.p2() == b) || (l.line.p1() == b && l.line.p2() == a))
            return true;
    }
    return false;
}

bool touches(const RecordingPaintDevice& device, QPoint p)
{
    for (const RecordedLine& l : device.lines) {
        if (l.penStyle == Qt::SolidLine && (l.line.p1() == p || l.line.p2() == p))
            return true;
    }
    return false;
}

int textHeightOf(const QFont& font, const QPaintDevice* device)
{
    return QFontMetrics(font, device).height();
}

} // namespace

TEST(GraphGeometry, ScaledProfileExample)
{
    // Width 500, height 330 and T0 16: W 55, u 13; the value 10 lies 136 above the frame bottom, 19 at 253.
    const ScaledProfileGeometry g = scaledProfileGeometry(100, 200, 500, 330, 16);
    EXPECT_EQ(g.W, 55);
    EXPECT_EQ(g.u, 13);
    EXPECT_EQ(g.XL, 210);
    EXPECT_EQ(g.XR, 815);
    EXPECT_EQ(g.YT, 168);
    EXPECT_EQ(g.YB, 530);
    EXPECT_EQ(g.YB - g.valueY(10), 136);
    EXPECT_EQ(g.YB - g.valueY(19), 253);
    EXPECT_EQ(g.columnX(0), 100 + 110 + 27);
}

TEST(GraphGeometry, DivisionsTruncateTowardZero)
{
    // A box too low for its text: the scale height is negative and the steps truncate toward zero.
    const IndexProfileGeometry g = indexProfileGeometry(0, 0, 500, 30, 16);
    EXPECT_EQ(g.K, -34);
    EXPECT_EQ(g.u, 0);
    EXPECT_EQ(g.hu, 0);
    const ScaledProfileGeometry s = scaledProfileGeometry(0, 0, 500, 30, 16);
    EXPECT_EQ(s.u, -1); // -34 / 20
}

TEST(ScaledScoreProfile, MarksAndLabelsFollowTheScale)
{
    TestRecord record = scoredRecord();
    record.scores.OrdinarieSP[kOrdSpatialSpan] = 19; // the last column
    RecordingPaintDevice device;
    int bottom = 0;
    {
        QPainter painter(&device);
        bottom = drawScaledScoreProfile(painter, snapshotOf(record), 100, 200, 500, 330, true);
    }
    const ScaledProfileGeometry g = scaledProfileGeometry(100, 200, 500, 330);
    EXPECT_EQ(bottom, 530);
    for (int k = 0; k < 10; ++k)
        EXPECT_TRUE(hasMarkAt(device, g.columnX(k), 530 - 136)) << "column " << k;
    EXPECT_TRUE(hasMarkAt(device, g.columnX(10), 530 - 253));
    EXPECT_EQ(marks(device).size(), 11u);

    // Axis labels on both sides: right-aligned at XL - 3 and left-aligned at XR + 2, half a text height of the
    // group titles above the point.
    const auto* groupTitle = device.first(QStringLiteral("Generell hukommelse"));
    ASSERT_NE(groupTitle, nullptr);
    EXPECT_TRUE(groupTitle->font.bold());
    const int T = groupTitle->box.height();
    EXPECT_EQ(groupTitle->anchor, QPoint(100 + 2 * 55 + 13 * 55 / 2 - 1, 200 - 2 * T + 7));
    const auto tens = device.find(QStringLiteral("10"));
    ASSERT_GE(tens.size(), 12u); // ten values in the value row and the two axis labels
    int left = 0, right = 0;
    for (const auto* t : tens) {
        if (t->align == TextAlign::Right && t->anchor.x() == g.XL - 3) {
            ++left;
            EXPECT_EQ(t->right(), g.XL - 3);
            EXPECT_EQ(t->top(), g.valueY(10) - T / 2);
        }
        if (t->align == TextAlign::Left && t->anchor.x() == g.XR + 2) {
            ++right;
            EXPECT_EQ(t->left(), g.XR + 2);
        }
    }
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);
    for (int s = 1; s <= 19; ++s)
        EXPECT_EQ(device.find(QString::number(s)).size() >= 2u, true) << s;

    // Four dotted lines at 4, 7, 13 and 16 across the plot.
    std::vector<int> dotted;
    for (const RecordedLine& l : device.lines) {
        if (l.penStyle == Qt::DotLine) {
            EXPECT_EQ(l.line.x1(), g.XL);
            EXPECT_EQ(l.line.x2(), g.XR);
            dotted.push_back(l.line.y1());
        }
    }
    EXPECT_EQ(dotted, (std::vector<int>{g.valueY(4), g.valueY(7), g.valueY(13), g.valueY(16)}));

    // The frame and the two group separators.
    EXPECT_TRUE(hasSegment(device, {g.XL, g.YT}, {g.XL, g.YB}));
    EXPECT_TRUE(hasSegment(device, {g.XR, g.YT}, {g.XR, g.YB}));
    EXPECT_TRUE(hasSegment(device, {100 + 6 * 55 - 1, g.YT}, {100 + 6 * 55 - 1, g.YB}));
    EXPECT_TRUE(hasSegment(device, {100 + 11 * 55 - 1, g.YT}, {100 + 11 * 55 - 1, g.YB}));

    // The mean box: from (x + 2W - 20, YB - 10u - u/2 - T0/2 + 1) to (x + 13W + 19, YB - 9u - u/2 - T0/2),
    // filled white.
    const auto box = std::find_if(device.fills.begin(), device.fills.end(),
                                  [](const auto& f) { return f.colour == QColor(Qt::white); });
    ASSERT_NE(box, device.fills.end());
    EXPECT_EQ(box->rect.topLeft(), QPoint(100 + 110 - 20, 530 - 130 - 6 - 8 + 1));
    EXPECT_EQ(box->rect.left() + box->rect.width() + 1, 100 + 715 + 19);
    EXPECT_EQ(box->rect.top() + box->rect.height() + 1, 530 - 117 - 6 - 8);
    // Marks are drawn after the box, so the box never covers them.
    EXPECT_LT(box - device.fills.begin(), 1);
}

TEST(ScaledScoreProfile, AMissingScoreBreaksTheLineOnBothSides)
{
    TestRecord record = scoredRecord();
    // Columns 5-6-7 are "LH II", "VPA II", "Utsatt aud gjenkjen": no score for VPA II.
    record.scores.OrdinarieSP[kOrdVerbalPairsII] = 0;
    record.scores.OrdinarieSP[kOrdLogicalMemoryII] = 8;
    record.scores.OrdinarieSP[kOrdAuditoryRecognitionDelayed] = 12;
    record.scores.OrdinarieSP[kOrdVerbalPairsI] = 13;
    RecordingPaintDevice device;
    {
        QPainter painter(&device);
        drawScaledScoreProfile(painter, snapshotOf(record), 100, 200, 500, 330, true);
    }
    const ScaledProfileGeometry g = scaledProfileGeometry(100, 200, 500, 330);
    auto point = [&](int k, int s) { return QPoint(g.columnX(k), g.valueY(s)); };
    EXPECT_EQ(marks(device).size(), 10u);
    EXPECT_FALSE(touches(device, point(5, 0)));
    EXPECT_FALSE(hasSegment(device, point(4, 8), point(6, 12)));
    EXPECT_FALSE(touches(device, point(4, 8)));
    EXPECT_FALSE(touches(device, point(6, 12)));
    // The other groups are joined: columns 1-2, and never 2-3 across the group edge.
    EXPECT_TRUE(hasSegment(device, point(0, 10), point(1, 13)));
    EXPECT_FALSE(hasSegment(device, point(1, 13), point(2, 10)));
    // "-" in the value row of column 6, at the values' y.
    const auto* dash = device.first(QStringLiteral("-"));
    ASSERT_NE(dash, nullptr);
    EXPECT_EQ(dash->anchor.x(), g.columnX(5));
    EXPECT_EQ(dash->align, TextAlign::Centre);
}

TEST(ScaledScoreProfile, OnScreenTwentyUnitsLeft)
{
    RecordingPaintDevice print, screen;
    {
        QPainter painter(&print);
        drawScaledScoreProfile(painter, snapshotOf(scoredRecord()), 100, 200, 500, 330, true);
    }
    {
        QPainter painter(&screen);
        drawScaledScoreProfile(painter, snapshotOf(scoredRecord()), 100, 200, 500, 330, false);
    }
    ASSERT_EQ(print.texts.size(), screen.texts.size());
    for (size_t i = 0; i < print.texts.size(); ++i)
        EXPECT_EQ(screen.texts[i].anchor, print.texts[i].anchor - QPoint(20, 0))
            << print.texts[i].trimmed().toStdString();
    ASSERT_EQ(marks(print).size(), marks(screen).size());
    EXPECT_EQ(marks(screen)[0], marks(print)[0] - QPoint(20, 0));
}

TEST(IndexProfile, IncompleteIndexAndTheLoneWorkingMemory)
{
    TestRecord record = scoredRecord();
    const int values[] = {90, 110, 0, 95, 105, 85, 120, 70};
    for (int i = 0; i < kPrimaryIndexCount; ++i)
        record.scores.PrimäraIndex[static_cast<size_t>(i)].IK = values[i];
    record.scores.PrimäraIndex[OM].Incomplete = 1;
    RecordingPaintDevice device;
    int bottom = 0;
    QFont pageFont;
    {
        QPainter painter(&device);
        bottom = drawIndexProfilePage(painter, snapshotOf(record), 1000, 50, 750, true);
    }
    // Print mode: no shift down, the graph box at (left + 145, top + 10), 381 high; the page adds 50.
    EXPECT_EQ(bottom, 1000 + 10 + 381 + 50);

    const auto* title = device.first(QStringLiteral("Indeksprofil"));
    ASSERT_NE(title, nullptr);
    const auto* uah = device.first(QStringLiteral("UAH"));
    ASSERT_NE(uah, nullptr);
    const int T = textHeightOf(uah->font, &device);
    const IndexProfileGeometry g = indexProfileGeometry(195, 1010, 500, 381, T);
    EXPECT_EQ(title->anchor, QPoint(195 + 3 * g.W + 500 / 30 + g.X, 1015));
    EXPECT_EQ(uah->anchor, QPoint(g.columnX(0), 1010 + 381));

    auto point = [&](int k) { return QPoint(g.columnX(k), g.valueY(values[k])); };
    EXPECT_EQ(marks(device).size(), 7u);
    EXPECT_FALSE(hasMarkAt(device, point(OM).x(), g.valueY(0)));
    EXPECT_TRUE(hasSegment(device, point(OAM), point(OVM)));
    EXPECT_FALSE(touches(device, QPoint(g.columnX(OM), g.valueY(0))));
    EXPECT_TRUE(hasSegment(device, point(FAM), point(FVM)));
    EXPECT_TRUE(hasSegment(device, point(FVM), point(FAI)));
    EXPECT_TRUE(hasSegment(device, point(FAI), point(GM)));
    EXPECT_TRUE(hasMarkAt(device, point(AM).x(), point(AM).y()));
    EXPECT_FALSE(touches(device, point(AM)));

    // The value row: "-" under UH, the scores under the others, 10 below the labels.
    const auto values_ = device.textsAt(device.first(QStringLiteral("90"))->top());
    EXPECT_EQ(values_, (std::vector<QString>{"90", "110", "-", "95", "105", "85", "120", "70"}));
    EXPECT_EQ(device.first(QStringLiteral("90"))->anchor.y(), 1010 + 381 + 10);

    // Axis labels 45 to 155 in steps of 5 on the left; the sample that sizes the font is never drawn.
    for (int i = 45; i <= 155; i += 5) {
        const auto found = device.find(QString::number(i));
        const bool axis = std::any_of(found.begin(), found.end(), [&](const auto* t) {
            return t->align == TextAlign::Right && t->anchor == QPoint(195 + g.X - 3, g.axisLabelY(i));
        });
        EXPECT_TRUE(axis) << i;
    }
    EXPECT_EQ(device.first(QString::fromUtf8(kGraphFontSample)), nullptr);
}

TEST(IndexProfile, TheFontIsTheLargestThatFitsTheSample)
{
    RecordingPaintDevice device;
    {
        QPainter painter(&device);
        drawIndexProfilePage(painter, snapshotOf(scoredRecord()), 0, 50, 600, false);
    }
    const auto* uah = device.first(QStringLiteral("UAH"));
    ASSERT_NE(uah, nullptr);
    const QString sample = QString::fromUtf8(kGraphFontSample);
    const int height = textHeightOf(uah->font, &device);
    EXPECT_LE(QFontMetrics(uah->font, &device).horizontalAdvance(sample), 120);
    ReportFontSpec larger{.face = QStringLiteral("Arial"), .height = height + 1, .weight = kWeightNormal};
    if (height < 16) {
        EXPECT_GT(QFontMetrics(reportFont(larger, &device), &device).horizontalAdvance(sample), 120);
    }
    EXPECT_EQ(uah->font.family(), QStringLiteral("Liberation Sans"));
}

TEST(IndexProfile, AnIndexWithoutNormRowIsNoResult)
{
    TestRecord record = scoredRecord();
    record.scores.PrimäraIndex[FAI] = IndexResult{}; // complete, found no norm row: all zeros
    RecordingPaintDevice device;
    {
        QPainter painter(&device);
        drawIndexProfilePage(painter, snapshotOf(record), 0, 50, 600, true);
    }
    EXPECT_EQ(marks(device).size(), 7u);
    EXPECT_EQ(device.find(QStringLiteral("-")).size(), 1u);
}

TEST(PercentileProfile, AbsentBelowOneAndPresent)
{
    TestRecord record = scoredRecord();
    record.scores.APIndex[kApiLearning].PERC = 37.8f;              // shown 37
    record.scores.APIndex[kApiLearningCurve].PERC = 0.4f;          // a real percentile below 1
    record.scores.APIndex[kApiRetention].Incomplete = 1;           // no score
    record.scores.APIndex[kApiRetrieval] = IndexResult{.Sum = -3}; // no norm row
    RecordingPaintDevice device;
    int bottom = 0;
    {
        QPainter painter(&device);
        bottom = drawPercentileProfile(painter, snapshotOf(record), 50, 100, 500, 381, true);
    }
    EXPECT_EQ(bottom, 100 + 381 + 100);
    const auto* title = device.first(QStringLiteral("Persentilprofil"));
    ASSERT_NE(title, nullptr);
    const auto* label = device.first(QStringLiteral("Læring"));
    ASSERT_NE(label, nullptr);
    const int T = textHeightOf(label->font, &device);
    const PercentileProfileGeometry g = percentileProfileGeometry(50, 100, 500, 381, T);
    EXPECT_EQ(title->anchor, QPoint(50 + g.X + (8 * g.W - g.X - 70) / 2, 126));

    const auto valueRow = device.textsAt(100 + 381);
    EXPECT_EQ(valueRow, (std::vector<QString>{"37", "< 1", "-", "-"}));
    EXPECT_EQ(marks(device).size(), 2u);
    EXPECT_TRUE(hasMarkAt(device, g.columnX(0), g.valueY(37)));
    EXPECT_TRUE(hasMarkAt(device, g.columnX(1), g.valueY(0)));
    // No lines join the marks.
    EXPECT_FALSE(touches(device, QPoint(g.columnX(0), g.valueY(37))));

    // Axis labels 1, 5, 10, ..., 95, 99; dotted lines at 16 and 84.
    for (int p : {1, 5, 50, 95, 99})
        EXPECT_NE(device.first(QString::number(p)), nullptr) << p;
    EXPECT_EQ(device.first(QStringLiteral("100")), nullptr);
    std::vector<int> dotted;
    for (const RecordedLine& l : device.lines) {
        if (l.penStyle == Qt::DotLine)
            dotted.push_back(l.line.y1());
    }
    EXPECT_EQ(dotted, (std::vector<int>{g.valueY(16), g.valueY(84)}));
}

// The mean box of every graph, on screen and on paper, holds its mean's axis label whole and crosses no other:
// each axis label's box lies entirely inside the mean box or entirely outside it.
TEST(ProfileGraphs, TheMeanBoxCrossesNoAxisLabel)
{
    struct Case
    {
        const char* name;
        GraphFunction graph;
        int width, height;
        const char* mean;
    };
    const Case cases[] = {
        {"scaled score profile", drawScaledScoreProfile, 500, 330, "10"},
        // The index profile as its page draws it: the page selects the graph's text font.
        {"index profile",
         [](QPainter& painter, const ReportSnapshot& snapshot, int x, int y, int, int, bool printMode) {
             return drawIndexProfilePage(painter, snapshot, y, x, 750, printMode);
         },
         500, 381, "100"},
        {"percentile profile", drawPercentileProfile, 500, 381, "50"},
    };
    for (const Case& c : cases) {
        for (bool printMode : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (printMode ? " on paper" : " on screen"));
            RecordingPaintDevice device;
            {
                QPainter painter(&device);
                c.graph(painter, snapshotOf(scoredRecord()), 50, 100, c.width, c.height, printMode);
            }
            const auto box = std::find_if(device.fills.begin(), device.fills.end(),
                                          [](const auto& f) { return f.colour == QColor(Qt::white); });
            ASSERT_NE(box, device.fills.end());
            // The outline's rows: the top edge and the bottom edge (drawn one unit inside the filled size).
            const QRect outline(box->rect.left(), box->rect.top(), box->rect.width() + 1, box->rect.height() + 1);
            int inside = 0;
            for (const auto& t : device.texts) {
                bool number = false;
                t.trimmed().toInt(&number);
                if (!number || t.align != TextAlign::Right)
                    continue; // only the axis labels are right-aligned numbers
                const QRect ink = t.box.adjusted(0, 1, 0, -1);
                if (!outline.intersects(ink))
                    continue;
                EXPECT_TRUE(outline.adjusted(1, 1, -1, -1).contains(ink))
                    << t.trimmed().toStdString() << " crossed by the mean box";
                EXPECT_EQ(t.trimmed(), QLatin1String(c.mean));
                ++inside;
            }
            EXPECT_EQ(inside, 1);
        }
    }
}

TEST(ProfileGraphs, GreenOnColourBlackInMonochromeAndStateRestored)
{
    struct Case
    {
        const char* name;
        bool printMode;
        bool monochrome;
        QColor expected;
    };
    const Case cases[] = {
        {"screen", false, false, kGreen},
        {"screen, monochrome option", false, true, kGreen}, // the screen is always a colour device
        {"colour printer", true, false, kGreen},
        {"grayscale print", true, true, QColor(Qt::black)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPaintDevice device;
        const ReportSnapshot snapshot = snapshotOf(scoredRecord(), c.monochrome);
        QPainter painter(&device);
        const QPen pen(Qt::red, 3, Qt::DashLine);
        const QBrush brush(Qt::blue, Qt::Dense3Pattern);
        const QFont font(QStringLiteral("Liberation Serif"), 9);
        painter.setPen(pen);
        painter.setBrush(brush);
        painter.setFont(font);
        drawScaledScoreProfile(painter, snapshot, 100, 200, 500, 330, c.printMode);
        drawIndexProfilePage(painter, snapshot, 600, 50, 600, c.printMode);
        drawPercentileProfile(painter, snapshot, 50, 1100, 500, 381, c.printMode);
        EXPECT_EQ(painter.pen(), pen);
        EXPECT_EQ(painter.brush(), brush);
        EXPECT_EQ(painter.font(), font);
        painter.end();

        ASSERT_FALSE(device.lines.empty());
        for (const RecordedLine& l : device.lines) {
            EXPECT_EQ(l.pen, c.expected);
            EXPECT_EQ(l.penWidth, 1);
        }
        for (const auto& t : device.texts)
            EXPECT_EQ(t.pen, QColor(Qt::black)) << t.trimmed().toStdString();
        // Three mean boxes, filled white and outlined with the solid pen.
        const auto white = std::count_if(device.fills.begin(), device.fills.end(),
                                         [](const auto& f) { return f.colour == QColor(Qt::white); });
        EXPECT_EQ(white, 3);
        const auto dotted = std::count_if(device.lines.begin(), device.lines.end(),
                                          [](const RecordedLine& l) { return l.penStyle == Qt::DotLine; });
        EXPECT_EQ(dotted, 4 + 4 + 2);
    }
}
