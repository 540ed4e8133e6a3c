// The three profile graphs: the index profile page (3), the scaled score profile (5) and the percentile
// profile (10).
#include "reports/pages.h"

#include <QPainter>

namespace vendrox {

int drawIndexProfilePage(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right,
                         bool printMode)
{
    (void)painter, (void)snapshot, (void)left, (void)right, (void)printMode;
    return top;
}

int drawIndexProfileGraph(QPainter& painter, const ReportSnapshot& snapshot, int x, int y, int width, int height,
                          bool printMode)
{
    (void)painter, (void)snapshot, (void)x, (void)width, (void)printMode;
    return y + height;
}

int drawScaledScoreProfile(QPainter& painter, const ReportSnapshot& snapshot, int x, int y, int width, int height,
                           bool printMode)
{
    (void)painter, (void)snapshot, (void)x, (void)width, (void)printMode;
    return y + height;
}

int drawPercentileProfile(QPainter& painter, const ReportSnapshot& snapshot, int x, int y, int width, int height,
                          bool printMode)
{
    (void)painter, (void)snapshot, (void)x, (void)width, (void)printMode;
    return y + height + 100;
}

} // namespace vendrox
