// Printed reports in tests: a demo database with a stored test, and the PDF read back through poppler's tools.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

#include "reports/report_snapshot.h"
#include "scoring/test_record.h"

namespace vendrox::testing {

// A plausible complete test (Kari Nordmann, born 15-06-1950, tested 12-03-2024), every raw score in its range
// and a few left empty.
TestRecord printTestRecord();

struct PrintDatabase
{
    int32_t testId = 0;              // printTestRecord(), stored
    int32_t personWithoutScores = 0; // a person row without raw scores
};
// Creates a demo-norm database at path holding the two persons above; false on failure.
bool createPrintDatabase(const std::string& path, PrintDatabase& ids);
// The same database as a copy of the one the build made (vendrox-print-fixture), which is much quicker than
// creating it in every test process.
bool copyPrintDatabase(const std::string& path, PrintDatabase& ids);

// The stored test id of the database at path, scored and made into a report snapshot as the results screen's
// defaults give it (own age group, demo norms noticed); false on failure.
bool loadPrintSnapshot(const std::string& path, int32_t id, ReportSnapshot& snapshot);

// Runs a program; its standard output (standard error with it when mergeErrors), and the exit status (-1 when it
// did not run to its end).
QString runTool(const QString& program, const QStringList& args, int* exitCode = nullptr, bool mergeErrors = false);

// One word of `pdftotext -bbox`, in points from the page's top left.
struct PdfWord
{
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
struct PdfPage
{
    double width = 0; // points
    double height = 0;
    std::vector<PdfWord> words;
};
std::vector<PdfPage> pdfPages(const QString& pdf);
int pdfPageCount(const QString& pdf);
// The text of one page (1-based), as pdftotext lays it out.
QString pdfPageText(const QString& pdf, int page);

// A page rendered to an RGB image of the given width (pdftoppm); a null image on failure.
QImage renderPdfPage(const QString& pdf, int page, int width);

} // namespace vendrox::testing
