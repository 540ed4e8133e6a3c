// Page 1: the cover with the title and the person's data in up to three columns.
#include <algorithm>

#include "reports/page_support.h"
#include "reports/pages.h"
#include "scoring/age_groups.h"

namespace vendrox {

using namespace report_detail;

namespace {

QFont coverFont(int height, int weight, bool printMode, const QPaintDevice* device)
{
    ReportFontSpec spec;
    spec.face = pageFace(printMode);
    spec.height = height;
    spec.weight = weight;
    spec.fitterAttributes = true;
    return reportFont(spec, device);
}

QString fromRecord(const std::string& value)
{
    return QString::fromStdString(value);
}

} // namespace

int drawCoverPage(QPainter& painter, const ReportSnapshot& snapshot, int top, int left, int right, bool printMode)
{
    PageScope scope(painter, printMode);
    const PersonalData& p = snapshot.record.personal;
    const QPaintDevice* device = painter.device();
    const QFont titleFont = coverFont(26, kWeightBold, printMode, device);
    const QFont labelFont = coverFont(12, kWeightNormal, printMode, device);
    const QFont valueFont = coverFont(16, kWeightNormal, printMode, device);
    const int x1 = left;
    const int x2 = left + 200;
    const int x3 = left + 400;

    painter.setFont(titleFont);
    int y = WrapText(painter, top, text(StrCoverTitle), x1, right);
    // On paper every sheet carries the notice centred at its top (the page header); on screen it stands here.
    if (snapshot.options.demoNorms && !printMode) {
        painter.setFont(labelFont);
        DrawText(painter, right, top, text(StrDemoNorms), TextAlign::Right);
    }

    // One row of labels and the values below them; the next row starts below the value of the last column.
    struct Cell
    {
        int x;
        int label;
        QString value;
    };
    // A value wraps before the next column of its row (a long one takes more lines, never the next cell's
    // place); the next row starts below the longest cell.
    const int columnGap = 10;
    auto row = [&](int rowY, std::initializer_list<Cell> cells) {
        auto edge = [&](const Cell* cell) { return cell + 1 != cells.end() ? cell[1].x - columnGap : right; };
        int valueY = rowY;
        painter.setFont(labelFont);
        for (const Cell* cell = cells.begin(); cell != cells.end(); ++cell)
            valueY = std::max(valueY, WrapText(painter, rowY, text(cell->label), cell->x, edge(cell)));
        int below = valueY;
        painter.setFont(valueFont);
        for (const Cell* cell = cells.begin(); cell != cells.end(); ++cell)
            below = std::max(below, WrapText(painter, valueY, cell->value, cell->x, edge(cell)));
        return below;
    };

    y = row(y + 20, {{x1, StrName, fromRecord(p.NAMN)}});
    y = row(y + 4, {{x1, StrAddress, fromRecord(p.ADRESS)}});
    y = row(y + 4, {{x1, StrTelephone, fromRecord(p.TELEFON)},
                    {x2, StrNationality, fromRecord(p.NATIONALITET)},
                    {x3, StrHomeLanguage, fromRecord(p.HOMELANGUAGE)}});
    y = row(y + 4, {{x1, StrEducation, fromRecord(p.UTBILDNING)}});
    y = row(y + 4, {{x1, StrTestedAt, fromRecord(p.TESTAD_VID)}, {x3, StrTestLeader, fromRecord(p.TESTLEDARE)}});
    y = row(y + 4, {{x1, StrOther, fromRecord(p.OTHER)}});
    y = row(y + 4, {{x1, StrTestDate, dateText(p.TESTDATE)},
                    {x2, StrBirthDate, dateText(p.BORNDATE)},
                    {x3, StrTestAge, testAgeText(TestAge(p))}});
    y = row(y + 4, {{x1, StrSex, sexText(p.SEX)}, {x2, StrHandedness, handednessText(p.HANDEDNESS)}});
    return y + (printMode ? 40 : 20);
}

} // namespace vendrox
