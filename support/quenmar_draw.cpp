// Quenmar drawing exports over QPainter. Coordinates are the painter's logical units; like the platform's own
// rectangle and line calls, a shape from (left, top) to (right, bottom) covers left..right-1 and top..bottom-1.
#include "support/quenmar.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Coordinates are held within +-2^24 logical units: far outside any page or screen, and small enough that no sum of
// a caller's position and size, nor the drawing layer's own arithmetic on them, can overflow.
constexpr int64_t kCoordinateLimit = int64_t{1} << 24;

int at(int64_t coordinate)
{
    return static_cast<int>(std::clamp(coordinate, -kCoordinateLimit, kCoordinateLimit));
}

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

// Whole-number division rounded down and up (b > 0).
int64_t floorDiv(int64_t a, int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int64_t ceilDiv(int64_t a, int64_t b)
{
    return a >= 0 ? (a + b - 1) / b : -(-a / b);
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
    painter->drawEllipse(
        shapeBox(*painter, at(left), at(top), at(int64_t{left} + diameter), at(int64_t{top} + diameter)));
    painter->setBrush(previous);
    return 0;
}

int32_t DoPaintRectangle(QuenmarDC dc, int32_t left, int32_t top, int32_t width, int32_t height, QuenmarColor colour)
{
    QPainter* painter = painterOf(dc);
    if (painter == nullptr)
        return 0;
    const QBrush previous = painter->brush();
    painter->setBrush(QBrush(toQColor(colour)));
    painter->drawRect(shapeBox(*painter, at(left), at(top), at(int64_t{left} + width), at(int64_t{top} + height)));
    painter->setBrush(previous);
    return 0;
}

int32_t DoPaintFrame3D(QuenmarDC dc, int32_t left, int32_t top, int32_t width, int32_t height, QuenmarColor colour,
                       int32_t depth)
{
    QPainter* painter = painterOf(dc);
    if (painter == nullptr)
        return 0;
    const int64_t x0 = left;
    const int64_t y0 = top;
    const int64_t right = x0 + width;
    const int64_t bottom = y0 + height;
    const QPen previousPen = painter->pen();
    const QBrush previousBrush = painter->brush();

    // The block, outlined in its own colour; without edges it reaches two pixels further left.
    const QColor fill = toQColor(colour);
    painter->setPen(QPen(fill, 1));
    painter->setBrush(QBrush(fill));
    painter->drawRect(shapeBox(*painter, at(depth == 0 ? x0 - 2 : x0), at(y0), at(right), at(bottom)));

    const QColor light(255, 251, 240);
    const QColor dark(0, 0, 0);
    for (int ring = 0; ring < std::min(depth, 3); ++ring) {
        // Light edge along the top and down the left, 2 pixels wide, each ring one pixel further out.
        straightLine(*painter, light, 2, at(x0 - ring), at(y0 - ring), at(right + ring), at(y0 - ring));
        straightLine(*painter, light, 2, at(x0 - ring), at(y0 - ring), at(x0 - ring), at(bottom + ring));
    }
    for (int ring = 0; ring < std::min(depth, 3); ++ring) {
        // Dark edge along the bottom and up the right, 1 pixel wide.
        straightLine(*painter, dark, 1, at(x0 - ring), at(bottom + ring), at(right + 1 + ring), at(bottom + ring));
        straightLine(*painter, dark, 1, at(right + ring), at(y0 - ring), at(right + ring), at(bottom + ring));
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

    // The values first, first + step, ... up to and including last, counted without running through them: a range
    // as wide as int32 would take billions of steps.
    const int64_t values = last < first ? 0 : (int64_t{last} - first) / step + 1;
    const int32_t column = static_cast<int32_t>(width / (values + 1));

    // The k-th value's line stands at left + k * column. Only the lines that can show on the device are drawn (a
    // number reaches at most its width past its line); with a column width of 0 every value would fall on one line,
    // their numbers on top of each other, and none is drawn.
    const QFontMetrics metrics = painter->fontMetrics();
    bool invertible = false;
    const QTransform toLogical = painter->combinedTransform().inverted(&invertible);
    if (column != 0 && values > 0 && invertible) {
        const QRectF visible = toLogical.mapRect(QRectF(0, 0, painter->device()->width(), painter->device()->height()));
        const int64_t margin = 2 + metrics.horizontalAdvance(QStringLiteral("-2147483648"));
        const double limit = static_cast<double>(kCoordinateLimit);
        const int64_t low = static_cast<int64_t>(std::clamp(std::floor(visible.left()), -limit, limit)) - margin;
        const int64_t high = static_cast<int64_t>(std::clamp(std::ceil(visible.right()), -limit, limit)) + margin;
        // k with low <= left + k * column <= high.
        const int64_t c = column;
        const int64_t from = c > 0 ? ceilDiv(low - left, c) : ceilDiv(left - high, -c);
        const int64_t to = c > 0 ? floorDiv(high - left, c) : floorDiv(left - low, -c);
        for (int64_t k = std::max<int64_t>(1, from); k <= std::min(values, to); ++k) {
            const int x = at(left + k * c);
            straightLine(*painter, lineColour, 1, x, at(top), x, at(int64_t{top} + height));
            // The number in the caller's text colour (the pen), right-aligned half its width past the line.
            const QString text = QString::number(first + (k - 1) * int64_t{step});
            const int textWidth = metrics.horizontalAdvance(text);
            const int textRight = x + textWidth / 2;
            painter->drawText(QPoint(textRight - textWidth, at(int64_t{top} - noted + metrics.ascent())), text);
        }
    }

    painter->setFont(previousFont);
    return column;
}

int32_t cDoTextOut(QuenmarDC dc, int32_t y, const char* text, int32_t left, int32_t right, int32_t draw, int32_t indent)
{
    QPainter* painter = painterOf(dc);
    if (painter == nullptr || text == nullptr)
        return y;
    const QString all = QString::fromUtf8(text);
    const QFontMetrics metrics = painter->fontMetrics();
    const int step = lineStep(metrics) + 2;
    const int64_t available = int64_t{right} - left;
    const qsizetype length = all.size();
    auto nextBlank = [&](qsizetype from) {
        const qsizetype blank = all.indexOf(QLatin1Char(' '), from);
        return blank < 0 ? length : blank;
    };
    int64_t below = y;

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
            const int x = at((!firstLine && indent != 0) ? indent : left);
            painter->drawText(QPoint(x, at(below + metrics.ascent())), all.mid(pos, end - pos));
        }
        below += step;
        firstLine = false;
        pos = end;
    }
    // Below the largest y there is none: the result stays there.
    return static_cast<int32_t>(std::min<int64_t>(below, INT32_MAX));
}

int32_t CDoCheckResolution(QuenmarWindow window)
{
    const QPaintDevice* device = static_cast<const QPaintDevice*>(window);
    return device != nullptr ? device->depth() : 0;
}

} // extern "C"
