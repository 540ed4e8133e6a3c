// Quenmar drawing exports over QPainter. Coordinates are the painter's logical units; like the platform's own
// rectangle and line calls, a shape from (left, top) to (right, bottom) covers left..right-1 and top..bottom-1.
#include "support/quenmar.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstdint>

namespace {

QPainter* painterOf(QuenmarDC dc)
{
    QPainter* painter = static_cast<QPainter*>(dc);
    return painter != nullptr && painter->isActive() ? painter : nullptr;
}

QColor toQColor(QuenmarColor colour)
{
    return QColor(static_cast<int>(colour & 0xFFu), static_cast<int>((colour >> 8) & 0xFFu),
                  static_cast<int>((colour >> 16) & 0xFFu));
}

// The box of a filled and outlined shape from (left, top) to (right, bottom): with an outline pen Qt strokes
// one pixel beyond the rectangle it is given, so the rectangle is one smaller.
QRect shapeBox(const QPainter& painter, int left, int top, int right, int bottom)
{
    const int inset = painter.pen().style() == Qt::NoPen ? 0 : 1;
    return QRect(left, top, std::max(0, right - left - inset), std::max(0, bottom - top - inset));
}

// A horizontal or vertical line of the given width from (x1, y1) up to but not including (x2, y2); a line wider
// than one pixel spreads across it as the platform's pens do (2 pixels: the row or column before and the line's
// own).
void straightLine(QPainter& painter, const QColor& colour, int width, int x1, int y1, int x2, int y2)
{
    const int before = width / 2;
    if (x1 == x2 && y1 == y2)
        return;
    if (y1 == y2) {
        const int from = std::min(x1, x2 + 1);
        const int to = std::max(x1 + 1, x2); // exclusive
        painter.fillRect(QRect(from, y1 - before, to - from, width), colour);
    } else if (x1 == x2) {
        const int from = std::min(y1, y2 + 1);
        const int to = std::max(y1 + 1, y2);
        painter.fillRect(QRect(x1 - before, from, width, to - from), colour);
    }
}

// The height of a text line plus the external leading, as the platform measures it.
int lineStep(const QFontMetrics& metrics)
{
    return metrics.height() + std::max(0, metrics.leading());
}

// The font of the family whose cell height (ascent plus descent) is height logical units: the largest pixel size
// whose cell is not taller. "MS Sans Serif" and other names the system lacks resolve to the system's sans face.
QFont fontWithCellHeight(const QString& family, int height, QPaintDevice* device)
{
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    const int wanted = std::max(1, height);
    int size = wanted;
    for (; size > 1; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font, device).height() <= wanted)
            break;
    }
    font.setPixelSize(size);
    return font;
}

} // namespace

extern "C" {

int32_t DoPaintCircle(QuenmarDC dc, int32_t left, int32_t top, int32_t diameter, QuenmarColor colour)
{
    QPainter* painter = painterOf(dc);
    if (painter == nullptr)
        return 0;
    const QBrush previous = painter->brush();
    painter->setBrush(QBrush(toQColor(colour)));
    painter->drawEllipse(shapeBox(*painter, left, top, left + diameter, top + diameter));
    painter->setBrush(previous);
    return 0;
}

int32_t DoPaintRectangle(QuenmarDC dc, int32_t left, int32_t top, int32_t width, int32_t height,
                         QuenmarColor colour)
{
    QPainter* painter = painterOf(dc);
    if (painter == nullptr)
        return 0;
    const QBrush previous = painter->brush();
    painter->setBrush(QBrush(toQColor(colour)));
    painter->drawRect(shapeBox(*painter, left, top, left + width, top + height));
    painter->setBrush(previous);
    return 0;
}

int32_t DoPaintFrame3D(QuenmarDC dc, int32_t left, int32_t top, int32_t width, int32_t height,
                       QuenmarColor colour, int32_t depth)
{
    QPainter* painter = painterOf(dc);
    if (painter == nullptr)
        return 0;
    const int right = left + width;
    const int bottom = top + height;
    const QPen previousPen = painter->pen();
    const QBrush previousBrush = painter->brush();

    // The block, outlined in its own colour; without edges it reaches two pixels further left.
    const QColor fill = toQColor(colour);
    painter->setPen(QPen(fill, 1));
    painter->setBrush(QBrush(fill));
    painter->drawRect(shapeBox(*painter, depth == 0 ? left - 2 : left, top, right, bottom));

    const QColor light(255, 251, 240);
    const QColor dark(0, 0, 0);
    for (int ring = 0; ring < std::min(depth, 3); ++ring) {
        // Light edge along the top and down the left, 2 pixels wide, each ring one pixel further out.
        straightLine(*painter, light, 2, left - ring, top - ring, right + ring, top - ring);
        straightLine(*painter, light, 2, left - ring, top - ring, left - ring, bottom + ring);
    }
    for (int ring = 0; ring < std::min(depth, 3); ++ring) {
        // Dark edge along the bottom and up the right, 1 pixel wide.
        straightLine(*painter, dark, 1, left - ring, bottom + ring, right + 1 + ring, bottom + ring);
        straightLine(*painter, dark, 1, right + ring, top - ring, right + ring, bottom + ring);
    }

    painter->setPen(previousPen);
    painter->setBrush(previousBrush);
    return 0;
}

int32_t cDoBackgroundGrid(QuenmarDC dc, int32_t left, int32_t top, int32_t width, int32_t height, int32_t first,
                          int32_t last, int32_t step, int32_t black)
{
    QPainter* painter = painterOf(dc);
    if (painter == nullptr || step <= 0)
        return 0; // a step of 0 or less would never reach the last value
    // The numbers stand one line of the caller's font above the grid.
    const int noted = lineStep(painter->fontMetrics());
    const QFont previousFont = painter->font();
    painter->setBackgroundMode(Qt::TransparentMode); // left so, as the platform leaves its background mode
    painter->setFont(fontWithCellHeight(QStringLiteral("MS Sans Serif"), 12, painter->device()));
    const QColor lineColour = black != 0 ? QColor(0, 0, 0) : QColor(164, 164, 164);

    int64_t values = 0;
    for (int64_t v = first; v <= last; v += step)
        ++values;
    const int32_t column = static_cast<int32_t>(width / (values + 1));

    const QFontMetrics metrics = painter->fontMetrics();
    int64_t k = 1;
    for (int64_t v = first; v <= last; v += step, ++k) {
        const int x = static_cast<int>(left + k * column);
        straightLine(*painter, lineColour, 1, x, top, x, top + height);
        // The number in the caller's text colour (the pen), right-aligned half its width past the line.
        const QString text = QString::number(v);
        const int textWidth = metrics.horizontalAdvance(text);
        const int textRight = x + textWidth / 2;
        painter->drawText(QPoint(textRight - textWidth, top - noted + metrics.ascent()), text);
    }

    painter->setFont(previousFont);
    return column;
}

int32_t cDoTextOut(QuenmarDC dc, int32_t y, const char* text, int32_t left, int32_t right, int32_t draw,
                   int32_t indent)
{
    QPainter* painter = painterOf(dc);
    if (painter == nullptr || text == nullptr)
        return y;
    const QString all = QString::fromUtf8(text);
    const QFontMetrics metrics = painter->fontMetrics();
    const int step = lineStep(metrics) + 2;
    const int available = right - left;
    const qsizetype length = all.size();
    auto nextBlank = [&](qsizetype from) {
        const qsizetype at = all.indexOf(QLatin1Char(' '), from);
        return at < 0 ? length : at;
    };

    qsizetype pos = 0;
    bool firstLine = true;
    while (pos < length) {
        while (pos < length && all[pos] == QLatin1Char(' '))
            ++pos; // blanks at the start of a line
        if (pos >= length)
            break;
        qsizetype end = nextBlank(pos); // at least one word
        while (end < length) {
            qsizetype wordStart = end;
            while (wordStart < length && all[wordStart] == QLatin1Char(' '))
                ++wordStart;
            if (wordStart >= length)
                break;
            const qsizetype candidate = nextBlank(wordStart);
            if (metrics.horizontalAdvance(all.mid(pos, candidate - pos)) >= available)
                break;
            end = candidate;
        }
        if (draw != 0) {
            const int x = (!firstLine && indent != 0) ? indent : left;
            painter->drawText(QPoint(x, y + metrics.ascent()), all.mid(pos, end - pos));
        }
        y += step;
        firstLine = false;
        pos = end;
    }
    return y;
}

int32_t CDoCheckResolution(QuenmarWindow window)
{
    const QPaintDevice* device = static_cast<const QPaintDevice*>(window);
    return device != nullptr ? device->depth() : 0;
}

} // extern "C"
