#include "reports/report_snapshot.h"

namespace vendrox {

namespace {

// A complete index whose record is all zeros found no row in the index norm table: a real row never has an
// index score of 0.
bool withoutNormRow(const IndexResult& index)
{
    return index.Incomplete == 0 && index.IK == 0 && index.PERC == 0.0f && index.KONF_LOW90 == 0 &&
           index.KONF_HIGH90 == 0 && index.KONF_LOW95 == 0 && index.KONF_HIGH95 == 0;
}

} // namespace

ReportSnapshot makeReportSnapshot(const TestRecord& record, const ReportOptions& options)
{
    ReportSnapshot snapshot;
    snapshot.record = record;
    snapshot.options = options;
    for (int i = 0; i < kPrimaryIndexCount; ++i)
        snapshot.primaryIndexWithoutNorm[static_cast<size_t>(i)] =
            withoutNormRow(record.scores.PrimäraIndex[static_cast<size_t>(i)]);
    for (int i = 0; i < kAPIndexCount; ++i)
        snapshot.apIndexWithoutNorm[static_cast<size_t>(i)] =
            withoutNormRow(record.scores.APIndex[static_cast<size_t>(i)]);
    return snapshot;
}

} // namespace vendrox
