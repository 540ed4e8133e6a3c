// WrapText, the fitters, the mark and the broken polyline, measured on the recording device.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

#include "recording_paint_device.h"
#include "reports/primitives.h"
#include "reports/report_fonts.h"

namespace vendrox {
namespace {

using test::RecordedText;
using test::RecordingPaintDevice;

// Draws through a QPainter onto a device that keeps the texts and lines it is given, then compares
// them with positions worked out from font metrics. The fixture opens the painter with a 16 high
// font and derives the line advance from it, and both the wrapping and the fitting tests build on
// that. Widths are measured against the same device that receives the drawing, so expected and
// drawn sizes come from the same metrics. The polyline and mark tests use no fixture: the first
// makes a fresh device for each case, the second paints a real image because it is judged by its
// pixels.
class WrapTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The painter has to be active before it can take a font, so begin comes first.
        painter.begin(&device);
        painter.setFont(tableFont(16, false, false, false, &device));
        const QFontMetrics metrics(painter.font(), &device);
        // The step from one line's y to the next, which the tests expect WrapText to use: cell
        // height, leading and 2 units more.
        advance = metrics.height() + metrics.leading() + 2;
    }
    int width(const QString& text) const { return QFontMetrics(painter.font(), &device).horizontalAdvance(text); }
    std::vector<QString> drawn() const
    {
        std::vector<QString> texts;
        for (const RecordedText& t : device.texts)
            texts.push_back(t.text);
        return texts;
    }

    // Declared before the painter so that it is destroyed after it; a painter must not outlive the
    // device it is active on.
    RecordingPaintDevice device;
    QPainter painter;
    int advance = 0;
};

TEST_F(WrapTextTest, FontHeightIsTheCellHeight)
{
    // Whole-pixel metrics leave a few heights of a face one unit lower; a cell is never higher than asked for.
    for (bool printMode : {false, true}) {
        for (bool bold : {false, true}) {
            for (int height : {12, 13, 16, 18, 20, 26}) {
                const int cell = QFontMetrics(tableFont(height, bold, false, printMode, &device), &device).height();
                EXPECT_LE(cell, height) << height;
                EXPECT_GE(cell, height - 1) << height;
            }
        }
    }
    EXPECT_EQ(QFontMetrics(tableFont(16, false, false, false, &device), &device).height(), 16);
    EXPECT_EQ(QFontMetrics(tableFont(20, true, false, false, &device), &device).height(), 20);
    // The 16 high cell plus the 2 extra units gives 18; only the leading is left to the face.
    EXPECT_EQ(advance, 18 + QFontMetrics(painter.font(), &device).leading());
}

TEST_F(WrapTextTest, BreaksBetweenWordsWhileTheLineIsNarrowerThanTheWidth)
{
    const QString text = QStringLiteral("Historie A Gjenkalling Enhetspoeng");
    const int left = 40;
    // The whole text exactly as wide as the line does not fit: a line must be narrower than its width.
    int y = WrapText(painter, 100, text, left, left + width(text));
    EXPECT_EQ(drawn(),
              (std::vector<QString>{QStringLiteral("Historie A Gjenkalling "), QStringLiteral("Enhetspoeng")}));
    // The result is the y below the last line, where the next text can start: two lines from 100
    // end at 100 + 2 * advance.
    EXPECT_EQ(y, 100 + 2 * advance);
    // The device goes on collecting, so the first call's two lines must go before the second call
    // is checked.
    device.clear();
    y = WrapText(painter, 100, text, left, left + width(text) + 1);
    EXPECT_EQ(drawn(), (std::vector<QString>{text}));
    EXPECT_EQ(y, 100 + advance);
    EXPECT_EQ(device.texts[0].anchor, QPoint(left, 100));
    EXPECT_EQ(device.texts[0].top(), 100);
}

TEST_F(WrapTextTest, NegativeWidthPutsEveryWordOnItsOwnLine)
{
    // The right edge lies 80 units left of the start, so no word can fit, yet each one is still
    // drawn and the wrapping comes to an end.
    const int y = WrapText(painter, 0, QStringLiteral("Sum skalerte poeng"), 280, 200);
    EXPECT_EQ(drawn(),
              (std::vector<QString>{QStringLiteral("Sum "), QStringLiteral("skalerte "), QStringLiteral("poeng")}));
    EXPECT_EQ(y, 3 * advance);
    for (size_t i = 0; i < device.texts.size(); ++i)
        EXPECT_EQ(device.texts[i].anchor, QPoint(280, static_cast<int>(i) * advance));
}

TEST_F(WrapTextTest, MeasuringDrawsNothingAndGivesTheSameY)
{
    const QString text = QStringLiteral("Liste A Gjenkalling kort intervall Totale råpoeng (0-12)");
    const int measured = WrapText(painter, 7, text, 65, 300, false);
    EXPECT_TRUE(device.texts.empty());
    EXPECT_EQ(WrapText(painter, 7, text, 65, 300, true), measured);
    // With a single line the comparison would say little about measuring wrapped text, so the
    // sample must break at least once.
    EXPECT_GT(device.texts.size(), 1u);
    EXPECT_EQ(measured, 7 + static_cast<int>(device.texts.size()) * advance);
}

TEST_F(WrapTextTest, AWordWiderThanTheLineStandsWholeOnItsOwnLine)
{
    // The room is as wide as "Retens", so the long word overflows uncut and "b" moves on to a
    // third line.
    const int y = WrapText(painter, 0, QStringLiteral("a Retensjonsprosent b"), 0, width(QStringLiteral("Retens")));
    EXPECT_EQ(drawn(),
              (std::vector<QString>{QStringLiteral("a "), QStringLiteral("Retensjonsprosent "), QStringLiteral("b")}));
    EXPECT_EQ(y, 3 * advance);
}

TEST_F(WrapTextTest, EmptyOrBlankTextDrawsNothingAndAdvancesOneLine)
{
    // Even without text the y moves on by one line, so an empty entry takes the same height as a
    // one-line entry.
    EXPECT_EQ(WrapText(painter, 50, QString(), 0, 500), 50 + advance);
    EXPECT_EQ(WrapText(painter, 50, QStringLiteral("   "), 0, 500), 50 + advance);
    EXPECT_TRUE(device.texts.empty());
}

TEST_F(WrapTextTest, BlanksAtALineStartAreSkippedAndNextLeftMovesLaterLines)
{
    // The line has no width (10 to 10), which forces a break after "Utsatt". One of the three
    // blanks stays with that word and the other two are dropped at the start of the next line,
    // which begins at 30.
    WrapText(painter, 0, QStringLiteral("  Utsatt   auditiv"), 10, 10, true, 30);
    EXPECT_EQ(drawn(), (std::vector<QString>{QStringLiteral("Utsatt "), QStringLiteral("auditiv")}));
    EXPECT_EQ(device.texts[0].anchor.x(), 10);
    EXPECT_EQ(device.texts[1].anchor.x(), 30);
}

TEST_F(WrapTextTest, ARightAlignedHeadingEndsItsFirstLineInItsBlank)
{
    // A column heading anchored at its column with the wrap edge close to it: two lines, each ending at the column.
    const int column = 330;
    // A next left of 0 does not move later lines to x 0: the second line still ends at the column.
    WrapText(painter, 0, QStringLiteral("Sum skalerte"), column, column + 60, true, 0, TextAlign::Right);
    ASSERT_EQ(device.texts.size(), 2u);
    const RecordedText& first = device.texts[0];
    EXPECT_EQ(first.text, QStringLiteral("Sum "));
    EXPECT_EQ(first.align, TextAlign::Right);
    EXPECT_EQ(first.right(), column);
    // The blank stands at the column, so the word ends a blank's width before it.
    EXPECT_EQ(first.left() + width(QStringLiteral("Sum")), column - width(QStringLiteral(" ")));
    EXPECT_EQ(device.texts[1].text, QStringLiteral("skalerte"));
    EXPECT_EQ(device.texts[1].right(), column);
}

TEST_F(WrapTextTest, CentredTextStandsOnItsMiddle)
{
    WrapText(painter, 0, QStringLiteral("Percentiler"), 300, 1000, true, 0, TextAlign::Centre);
    ASSERT_EQ(device.texts.size(), 1u);
    // Halving an odd box width drops half a unit, hence the tolerance of 1.
    EXPECT_LE(std::abs(device.texts[0].left() + device.texts[0].box.width() / 2 - 300), 1);
}

class FitterTest : public WrapTextTest
{
};

TEST_F(FitterTest, WidthZeroGivesHeightOne)
{
    // Nothing fits in a width of 0, so the fitter comes down from 20 and stops at 1, the smallest
    // pixel size a QFont accepts.
    const QFont font = FitFontToWidth(painter, 20, false, false, false, QStringLiteral("Arial"), 0);
    EXPECT_LE(QFontMetrics(font, &device).height(), 1 + 1); // a pixel size of 1 has a cell of at most 2
    EXPECT_EQ(font.pixelSize(), 1);
}

TEST_F(FitterTest, SampleTextFitsAtTheHeightFoundAndNotOneAbove)
{
    const QString sample = QString::fromUtf8(SampleText);
    ASSERT_EQ(sample.size(), 28);
    for (int maxWidth : {120, 180, 220, 300}) {
        const QFont font = FitFontToWidth(painter, 40, true, false, false, QStringLiteral("Arial"), maxWidth);
        const int h = QFontMetrics(font, &device).height();
        EXPECT_LE(QFontMetrics(font, &device).horizontalAdvance(sample), maxWidth) << maxWidth;
        // The next larger font of the face does not fit.
        ReportFontSpec bigger{QStringLiteral("Arial"), h + 1, kWeightBold, false, false, true};
        // Asking for one unit more can give the same cell height again, so the request grows until
        // the cell is really taller than h. Only then does the width check say that h was the
        // largest fit.
        while (QFontMetrics(reportFont(bigger, &device), &device).height() <= h)
            ++bigger.height;
        EXPECT_GT(QFontMetrics(reportFont(bigger, &device), &device).horizontalAdvance(sample), maxWidth) << maxWidth;
        EXPECT_TRUE(font.bold());
    }
    // Here the limit is a height: 13 is asked for and 12 allowed, so the result is one step
    // smaller.
    const QFont byHeight = FitFontToHeight(painter, 13, false, false, false, QStringLiteral("Times New Roman"), 12);
    EXPECT_EQ(QFontMetrics(byHeight, &device).height(), 12);
    EXPECT_EQ(byHeight.family(), QStringLiteral("Liberation Serif"));
    EXPECT_FALSE(byHeight.bold()); // weight 0 draws normal
}

TEST_F(FitterTest, NeverGrowsAboveTheHeightAskedForAndLeavesThePaintersFontAlone)
{
    const QFont before = painter.font();
    // A width of 5000 sets no limit here, which leaves the requested 14 as the only bound.
    const QFont font = FitFontToWidth(painter, 14, false, true, true, QStringLiteral("Arial"), 5000);
    EXPECT_EQ(QFontMetrics(font, &device).height(), 14);
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
    // The fitter only returns a font; a caller that wants to draw with it has to set it on the
    // painter.
    EXPECT_EQ(painter.font(), before);
}

TEST(FaceNames, MapToTheirMetricTwins)
{
    EXPECT_EQ(mapFaceName(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(mapFaceName(QStringLiteral("Times New Roman")), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(mapFaceName(QStringLiteral("New Times Roman")), QStringLiteral("Liberation Serif"));
    // pageFace gives the unmapped names, which mapFaceName turns into the Liberation faces.
    EXPECT_EQ(pageFace(false), QStringLiteral("Arial"));
    EXPECT_EQ(pageFace(true), QStringLiteral("Times New Roman"));
}

TEST(Polyline, DrawsOnlyBetweenTwoPresentPoints)
{
    struct Case
    {
        // The third value of a point tells whether it is present; at 0 its y is not used.
        std::vector<PolyPoint> points;
        std::vector<QLine> lines;
    };
    // In the second case the gap at x 20 removes the segments on both sides of it, leaving 0 to 10
    // and 30 to 40. In the first, both present points have only the gap as neighbour, so nothing
    // is drawn.
    const std::vector<Case> cases = {
        {{{0, 5, 1}, {10, 0, 0}, {20, 7, 1}}, {}},
        {{{0, 5, 1}, {10, 6, 1}, {20, 0, 0}, {30, 8, 1}, {40, 9, 1}}, {QLine(0, 5, 10, 6), QLine(30, 8, 40, 9)}},
        {{{0, 5, 1}}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        RecordingPaintDevice device;
        {
            // The inner scope ends the painter before the recorded lines are read.
            QPainter painter(&device);
            DrawPolyline(painter, c.points);
        }
        std::vector<QLine> lines;
        for (const auto& l : device.lines)
            lines.push_back(l.line);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(Mark, IsAFourByFourBlackSquareReplacingWhatLiesUnder)
{
    QImage image(12, 12, QImage::Format_ARGB32);
    // A half transparent ground shows in the alpha value too whether a pixel was touched.
    image.fill(QColor(255, 0, 0, 128));
    {
        QPainter painter(&image);
        DrawMark(painter, 6, 6);
    }
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            // The square reaches from 2 before the given point to 1 after it: for 6 that is 4 to 7
            // on both axes.
            const bool inside = x >= 4 && x < 8 && y >= 4 && y < 8;
            EXPECT_EQ(image.pixelColor(x, y), inside ? QColor(0, 0, 0, 255) : QColor(255, 0, 0, 128)) << x << "," << y;
        }
    }
}

} // namespace
} // namespace vendrox
