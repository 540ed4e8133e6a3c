// Helpers shared by the score table pages (not part of the library's interface).
#pragma once

#include <QPainter>
#include <QString>

#include "reports/person_texts.h"
#include "reports/primitives.h"
#include "reports/report_fonts.h"
#include "scoring/test_record.h"
#include "support/string_ids.h"
#include "support/string_table.h"

namespace vendrox::report_detail {

inline QString text(int id)
{
    return loadString(id);
}

// "-" for a missing raw score, otherwise "%d".
inline QString rawText(int32_t value)
{
    return value == MissingScore ? QStringLiteral("-") : QString::number(value);
}

// "-" for a scaled score of 0 (no score), otherwise "%d".
inline QString scaledText(int32_t value)
{
    return value == 0 ? QStringLiteral("-") : QString::number(value);
}

// The reference-group score, shown only when the chosen group's score is there.
inline QString referenceText(int32_t chosen, int32_t reference)
{
    return chosen == 0 ? QStringLiteral("-") : scaledText(reference);
}

// Saves the painter's state for the length of a page and, in print mode, selects a solid black pen of width 1.
// The font, pen and alignment are as before when the page returns.
class PageScope
{
public:
    PageScope(QPainter& painter, bool printMode) : m_painter(painter)
    {
        m_painter.save();
        if (printMode)
            m_painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    }
    ~PageScope() { m_painter.restore(); }
    PageScope(const PageScope&) = delete;
    PageScope& operator=(const PageScope&) = delete;

private:
    QPainter& m_painter;
};

inline void rule(QPainter& painter, int x1, int x2, int y)
{
    painter.drawLine(x1, y, x2, y);
}

} // namespace vendrox::report_detail
