// The ruled score tables: ordinary subtests (4), auditory process measures (8) and composites (9),
// supplementary measures (11) and the two raw score pages (12, 13).
#include "reports/pages.h"

namespace vendrox {

#define VENDROX_STUB_PAGE(name)                                                                                        \
    int name(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right, bool printMode)          \
    {                                                                                                                  \
        (void)painter, (void)snapshot, (void)left, (void)right, (void)printMode;                                       \
        return top;                                                                                                    \
    }
VENDROX_STUB_PAGE(drawOrdinarySubtestPage)
VENDROX_STUB_PAGE(drawAuditoryProcessPage)
VENDROX_STUB_PAGE(drawAuditoryCompositePage)
VENDROX_STUB_PAGE(drawSupplementaryPage)
VENDROX_STUB_PAGE(drawRawScorePage1)
VENDROX_STUB_PAGE(drawRawScorePage2)

} // namespace vendrox
