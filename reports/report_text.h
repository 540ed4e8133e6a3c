// The report as text, for a screen reader and the clipboard: the texts the pages draw, read from a recording of
// the very drawing the page view shows, in reading order (rows from top to bottom, left to right within a row),
// grouped by page under the page's title. A table row is read as one line, each value after its column heading
// ("Umiddelbar auditiv hukommelse (UAH), sum skalerte poeng 30, indekspoeng 129, ..."), a label above its value as
// "label value", and a graph as its title and its values in order.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "reports/report_snapshot.h"

namespace vendrox {

class TextRecordingDevice;

struct ReportTextPage
{
    int page = 0;      // ReportPage 1 to 13
    QString heading;   // the page's title
    QStringList lines; // the rest, one row a line
};

struct ReportText
{
    QStringList warnings; // the red bands shown with the report (demo norms), read before anything else
    std::vector<ReportTextPage> pages;

    // The whole text: the warnings, then every page's heading and lines, a blank line between pages.
    QString plainText() const;
};

// Puts what device recorded into reading order.
ReportText readingOrder(const TextRecordingDevice& device);

// Draws the report pages as the page view does (left 50, right 600, on a device of the screen's resolution)
// through a recorder and reads them; warnings go first.
ReportText readReportText(const ReportSnapshot& snapshot, const QStringList& warnings = {});

} // namespace vendrox
