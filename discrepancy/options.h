// The results screen's choices that steer the discrepancy analyses, and the comparison group they give.
#pragma once

#include <cstdint>

namespace vendrox {

// Each value is the zero-based position of the entry in its list on the results screen.
enum class IqKind : int
{
    FSIQ = 0,
    VIQ = 1,
    UIQ = 2
};
enum class DiscrepancyMethod : int
{
    PredictedActual = 0,
    Simple = 1
};
enum class SignificanceGroup : int
{
    OwnAgeGroup = 0,
    WholeGroup = 1
};

inline constexpr int kIqKindCount = 3;
inline constexpr int kDiscrepancyMethodCount = 2;

struct DiscrepancyOptions
{
    IqKind iqKind = IqKind::FSIQ;
    DiscrepancyMethod method = DiscrepancyMethod::PredictedActual;
    SignificanceGroup significanceGroup = SignificanceGroup::OwnAgeGroup;
};

// Critical-value rows: 1..13 the age groups (16-17 to 85-89), 14 the whole norm sample.
inline constexpr int kComparisonGroupCount = 14;
inline constexpr int kWholeSampleGroup = 14;

// The row set of the critical-value tables: the whole sample when significance is judged against the whole
// group, otherwise the person's own age group. 0 when the age group is unknown (outside 1..13).
constexpr int ComparisonGroup(int32_t ageGroupNumber, SignificanceGroup group)
{
    if (group == SignificanceGroup::WholeGroup)
        return kWholeSampleGroup;
    return ageGroupNumber >= 1 && ageGroupNumber <= 13 ? static_cast<int>(ageGroupNumber) : 0;
}

} // namespace vendrox
