// The page view of the results screen: scrolling by lines, keys, wheel and scroll bar, and what a change of the
// sequence's height does. A drawing function stands in for the report pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>

#include "app/page_view.h"
#include "reports/pages.h"

namespace vendrox::testing {
namespace {

class PageViewTest : public ::testing::Test
{
protected:
    // A view whose page is 39 lines (a viewport 395 pixels high) over a sequence of `lines` lines.
    void SetUp() override
    {
        view = std::make_unique<PageView>();
        view->setPages([this](QPainter& painter, int top) {
            ++draws;
            tops.push_back(top);
            clips.push_back(painter.paintEngine()->systemClip().boundingRect());
            painter.drawLine(0, top, 10, top + lines * kLineStep);
            return lines;
        });
        view->resize(400, 400);
        view->show();
        const int frame = view->height() - view->viewport()->height();
        view->resize(400, 395 + frame);
        settle();
        ASSERT_EQ(view->viewport()->height(), 395);
        ASSERT_EQ(view->pageLines(), 39);
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    void key(Qt::Key k)
    {
        QTest::keyClick(view.get(), k);
        settle();
    }

    void wheel(int delta)
    {
        const QPointF at(50, 50);
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
        settle();
    }

    int lines = 100;
    int draws = 0;
    std::vector<int> tops;
    std::vector<QRect> clips;
    std::unique_ptr<PageView> view;
};

TEST_F(PageViewTest, KeysMoveByLinesAndPagesWithinTheReachableRange)
{
    EXPECT_EQ(view->totalLines(), 100);
    EXPECT_EQ(view->scrollPos(), 0);
    QScrollBar* bar = view->verticalScrollBar();
    // The thumb reaches exactly the positions the keys reach.
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 61);
    EXPECT_EQ(bar->pageStep(), 39);

    const struct
    {
        Qt::Key key;
        int position;
    } steps[] = {
        {Qt::Key_PageDown, 39}, {Qt::Key_PageDown, 61}, {Qt::Key_End, 61},    {Qt::Key_Down, 61},
        {Qt::Key_Up, 60},       {Qt::Key_Home, 0},      {Qt::Key_Up, 0},      {Qt::Key_PageUp, 0},
        {Qt::Key_Down, 1},      {Qt::Key_End, 61},      {Qt::Key_PageUp, 22},
    };
    for (const auto& step : steps) {
        key(step.key);
        EXPECT_EQ(view->scrollPos(), step.position) << QTest::toString(step.key);
        EXPECT_EQ(bar->value(), step.position);
    }
    // The next paint draws the sequence from the new position.
    view->viewport()->repaint();
    EXPECT_EQ(tops.back(), -22 * kLineStep);
}

TEST_F(PageViewTest, WheelStepsAreFiveLinesPer120UnitsAddedUp)
{
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Down);
    ASSERT_EQ(view->scrollPos(), 3);
    wheel(120); // up at line 3: to the top
    EXPECT_EQ(view->scrollPos(), 0);
    wheel(-120); // a mouse notch down: exactly one step
    EXPECT_EQ(view->scrollPos(), 5);
    // A touchpad's small deltas make one step per 120 units.
    for (int i = 0; i < 3; ++i)
        wheel(-30);
    EXPECT_EQ(view->scrollPos(), 5);
    wheel(-30);
    EXPECT_EQ(view->scrollPos(), 10);
    wheel(-250); // two steps, 10 units kept
    EXPECT_EQ(view->scrollPos(), 20);
    wheel(0);
    EXPECT_EQ(view->scrollPos(), 20);
    // Turning back starts counting afresh.
    wheel(-100);
    wheel(100);
    EXPECT_EQ(view->scrollPos(), 20);
    wheel(20);
    EXPECT_EQ(view->scrollPos(), 15);
}

TEST_F(PageViewTest, TheScrollBarThumbMovesThePagesWhileItIsDragged)
{
    QScrollBar* bar = view->verticalScrollBar();
    bar->setSliderDown(true);
    bar->setSliderPosition(17);
    settle();
    EXPECT_EQ(view->scrollPos(), 17);
    bar->setSliderPosition(40);
    bar->setSliderDown(false);
    settle();
    EXPECT_EQ(view->scrollPos(), 40);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    settle();
    EXPECT_EQ(view->scrollPos(), 61);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    settle();
    EXPECT_EQ(view->scrollPos(), 60);
}

TEST_F(PageViewTest, AScrollStepPaintsOnlyTheExposedStrip)
{
    key(Qt::Key_PageDown);
    clips.clear();
    key(Qt::Key_Down);
    // The paint region is in the window's coordinates, the viewport lies inside the frame.
    const QPoint origin = view->viewport()->mapTo(view.get(), QPoint(0, 0));
    const int width = view->viewport()->width();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0], QRect(origin + QPoint(0, 395 - kLineStep), QSize(width, kLineStep)));
    clips.clear();
    key(Qt::Key_Up);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0], QRect(origin, QSize(width, kLineStep)));
}

TEST_F(PageViewTest, ASequenceShorterThanTheViewCannotBeScrolled)
{
    lines = 20;
    view->pagesChanged();
    settle();
    ASSERT_EQ(view->totalLines(), 20);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    for (Qt::Key k : {Qt::Key_PageDown, Qt::Key_End, Qt::Key_Down, Qt::Key_Home, Qt::Key_Up}) {
        key(k);
        EXPECT_EQ(view->scrollPos(), 0);
    }
    wheel(-120);
    EXPECT_EQ(view->scrollPos(), 0);
}

TEST_F(PageViewTest, ANewHeightReturnsToTheTopThroughALaterPaint)
{
    key(Qt::Key_PageDown);
    ASSERT_EQ(view->scrollPos(), 39);
    lines = 80;
    draws = 0;
    tops.clear();
    view->viewport()->repaint();
    // The paint that found the new height drew once and did not paint again from inside itself.
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(view->totalLines(), 80);
    EXPECT_EQ(view->scrollPos(), 0);
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 41);
    settle();
    ASSERT_GE(draws, 2);
    EXPECT_EQ(tops.back(), 0);
}

TEST_F(PageViewTest, AResizeSetsThePageAndKeepsThePositionReachable)
{
    key(Qt::Key_End);
    ASSERT_EQ(view->scrollPos(), 61);
    const int frame = view->height() - view->viewport()->height();
    view->resize(400, 595 + frame);
    settle();
    EXPECT_EQ(view->pageLines(), 59);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 41);
    EXPECT_EQ(view->verticalScrollBar()->pageStep(), 59);
    EXPECT_EQ(view->scrollPos(), 41);
}

} // namespace
} // namespace vendrox::testing
