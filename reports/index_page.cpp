// Page 2: the primary indexes.
#include "reports/pages.h"

namespace vendrox {

int drawPrimaryIndexPage(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right,
                         bool printMode)
{
    (void)painter, (void)snapshot, (void)left, (void)right, (void)printMode;
    return top;
}

} // namespace vendrox
