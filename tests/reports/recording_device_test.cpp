/*
 * Paints one right-aligned text, one line and one mark into a recording device through QPainter,
 * then compares what the device stored with what was drawn. The stored lists are read after the
 * painter's scope has closed, so painting has ended by then.
 */
#include <QPainter>

#include <gtest/gtest.h>

#include "recording_paint_device.h"
#include "reports/primitives.h"
#include "reports/report_fonts.h"

using namespace vendrox;
using vendrox::test::RecordingPaintDevice;

TEST(Recorder, RecordsTextsLinesAndFills)
{
    RecordingPaintDevice device;
    {
        QPainter painter(&device);
        painter.setFont(tableFont(16, false, false, false, &device));
        WrapText(painter, 10, QStringLiteral("Percentiler"), 300, 900, true, 0, TextAlign::Right);
        painter.drawLine(50, 40, 680, 40);
        DrawMark(painter, 100, 100);
    }
    ASSERT_EQ(device.texts.size(), 1u);
    const auto& text = device.texts[0];
    EXPECT_EQ(text.text, QStringLiteral("Percentiler"));
    EXPECT_TRUE(text.anchored);
    EXPECT_EQ(text.align, TextAlign::Right);
    EXPECT_EQ(text.anchor, QPoint(300, 10));
    EXPECT_EQ(text.right(), 300);
    EXPECT_EQ(text.top(), 10);
    EXPECT_EQ(text.box.height(), 16);
    EXPECT_EQ(text.font.family(), QStringLiteral("Liberation Sans"));

    ASSERT_EQ(device.rules().size(), 1u);
    EXPECT_EQ(device.rules()[0].line, QLine(50, 40, 680, 40));
    ASSERT_EQ(device.fills.size(), 1u);
    // The mark drawn at (100, 100) is a 4 by 4 square centred there, so it starts at 100 - 2 = 98
    // in both directions.
    EXPECT_EQ(device.fills[0].rect, QRect(98, 98, 4, 4));
    EXPECT_EQ(device.fills[0].colour, QColor(Qt::black));
}
