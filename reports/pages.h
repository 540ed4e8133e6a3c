// The thirteen report pages, drawn one below the other on screen and grouped onto eight sheets on paper.
// Every page draws from a snapshot and keeps nothing between calls.
#pragma once

#include <array>

#include "reports/primitives.h"
#include "reports/report_snapshot.h"

class QPainter;

namespace vendrox {

// A page: (painter, snapshot, top y, left x, right edge, print mode) -> the y just below what it drew. On
// screen the units are the page view's pixels; on paper the logical units of the sheet (800 wide).
using PageFunction = int (*)(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right,
                             bool printMode);
// A graph drawn in a box: (painter, snapshot, x, y, width, height, print mode) -> the y below it.
using GraphFunction = int (*)(QPainter& painter, const ReportSnapshot& snapshot, int x, int y, int width, int height,
                              bool printMode);

enum class ReportPage : int
{
    Cover = 1,
    PrimaryIndexes = 2,
    IndexProfile = 3,
    OrdinarySubtests = 4,
    ScaledScoreProfile = 5,
    IndexDiscrepancies = 6,
    AbilityMemory = 7,
    AuditoryProcessMeasures = 8,
    AuditoryProcessComposites = 9,
    PercentileProfile = 10,
    SupplementaryMeasures = 11,
    RawScores1 = 12,
    RawScores2 = 13,
};
inline constexpr int kReportPageCount = 13;

struct ReportPageInfo
{
    ReportPage page;
    const char* name;    // for people reading code and test output
    int sheet;           // printed sheet 1 to 8
    PageFunction draw;   // nullptr for the two graphs drawn in a box
    GraphFunction graph; // nullptr for every other page
};
// The catalogue in screen order.
extern const std::array<ReportPageInfo, kReportPageCount> kReportPages;

// Score table pages (table_pages.cpp, cover_page.cpp, index_page.cpp).
int drawCoverPage(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right, bool printMode);
int drawPrimaryIndexPage(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right,
                         bool printMode);
int drawOrdinarySubtestPage(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right,
                            bool printMode);
int drawAuditoryProcessPage(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right,
                            bool printMode);
int drawAuditoryCompositePage(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right,
                              bool printMode);
int drawSupplementaryPage(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right,
                          bool printMode);
int drawRawScorePage1(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right, bool printMode);
int drawRawScorePage2(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right, bool printMode);

// Profile graphs (graph_pages.cpp).
// Page 3: the index profile page; draws the index profile graph below its own heading.
int drawIndexProfilePage(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right,
                         bool printMode);
// The index profile graph itself, in its box (width 500, height 381) -> y + height.
int drawIndexProfileGraph(QPainter& painter, const ReportSnapshot& snapshot, int x, int y, int width, int height,
                          bool printMode);
// Page 5 (box 500 x 330) -> y + height.
int drawScaledScoreProfile(QPainter& painter, const ReportSnapshot& snapshot, int x, int y, int width, int height,
                           bool printMode);
// Page 10 (box 500 x 381) -> y + height + 100.
int drawPercentileProfile(QPainter& painter, const ReportSnapshot& snapshot, int x, int y, int width, int height,
                          bool printMode);

// Discrepancy pages (discrepancy_pages.cpp), drawn from snapshot.discrepancies.
int drawIndexDiscrepancyPage(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right,
                             bool printMode);
int drawAbilityMemoryPage(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right,
                          bool printMode);

// The page view's line step: DrawReportPages on screen returns the height in lines of this many units.
inline constexpr int kLineStep = 10;

// Draws every page in catalogue order from top. On screen (printMode false; the page view passes left 50 and
// right 600) returns the height of the sequence in lines, (y - top + 30) / kLineStep; in print mode the y below
// the last page.
int DrawReportPages(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right, bool printMode);

} // namespace vendrox
