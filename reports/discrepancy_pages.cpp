// The two discrepancy pages (6 and 7) and the analyses that fill their rows in the snapshot.
#include "reports/pages.h"

#include <QPainter>

namespace vendrox {

void computeDiscrepancyRows(ReportSnapshot& snapshot, NormSource& norms)
{
    const TestRecord& record = snapshot.record;
    const DiscrepancyOptions& options = snapshot.options.discrepancy;
    snapshot.discrepancies.index = ComputeIndexDiscrepancies(record, options);
    snapshot.discrepancies.abilityMemory = ComputeAbilityMemoryDiscrepancies(record, options, norms);
    snapshot.discrepancies.computed = true;
}

int drawIndexDiscrepancyPage(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right,
                             bool printMode)
{
    (void)painter, (void)snapshot, (void)left, (void)right, (void)printMode;
    return top;
}

int drawAbilityMemoryPage(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right,
                          bool printMode)
{
    (void)painter, (void)snapshot, (void)left, (void)right, (void)printMode;
    return top;
}

} // namespace vendrox
