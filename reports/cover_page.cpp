// Page 1: the cover with the title and the person's data.
#include "reports/pages.h"

namespace vendrox {

int drawCoverPage(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right, bool printMode)
{
    (void)painter, (void)snapshot, (void)left, (void)right, (void)printMode;
    return top;
}

} // namespace vendrox
