#include "reports/primitives.h"

#include <QFontMetrics>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>

#include "reports/report_fonts.h"

namespace vendrox {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ');
}

qsizetype skipBlanks(const QString& text, qsizetype pos)
{
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return pos;
}

qsizetype wordEnd(const QString& text, qsizetype pos)
{
    while (pos < text.size() && !isBlank(text[pos]))
        ++pos;
    return pos;
}

void drawLine(QPainter& painter, const QFontMetrics& metrics, int anchorX, int y, const QString& line, TextAlign align)
{
    int x = anchorX;
    if (align != TextAlign::Left) {
        const int width = metrics.horizontalAdvance(line);
        x = align == TextAlign::Right ? anchorX - width : anchorX - width / 2;
    }
    if (auto* sink = dynamic_cast<TextAnchorSink*>(painter.device()))
        sink->textAnchor(QPoint(anchorX, y), align);
    painter.drawText(QPoint(x, y + metrics.ascent()), line);
}

struct FitKey
{
    QString face;
    int height;
    bool bold;
    bool italic;
    bool underline;
    bool byHeight;
    int limit;
    int dpiX;
    int dpiY;

    friend bool operator==(const FitKey&, const FitKey&) = default;
};

size_t qHash(const FitKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.face, key.height, key.bold, key.italic, key.underline, key.byHeight, key.limit,
                      key.dpiX, key.dpiY);
}

// Lowers the height from the one asked for until SampleText fits the limit or the height falls below 2. The
// result depends only on the arguments and the device's resolution, so it is kept for the life of that
// resolution instead of being fitted again on every paint.
QFont fitFont(const QPaintDevice* device, int height, bool bold, bool italic, bool underline, const QString& face,
              int limit, bool byHeight)
{
    static QHash<FitKey, QFont> cache;
    const FitKey key{face,
                     height,
                     bold,
                     italic,
                     underline,
                     byHeight,
                     limit,
                     device ? device->logicalDpiX() : 96,
                     device ? device->logicalDpiY() : 96};
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;

    static const QString sample = QString::fromUtf8(SampleText);
    ReportFontSpec spec;
    spec.face = face;
    spec.weight = bold ? kWeightBold : kWeightDontCare;
    spec.italic = italic;
    spec.underline = underline;
    spec.fitterAttributes = true;
    int h = std::max(1, height);
    QFont font;
    for (;;) {
        spec.height = h;
        font = reportFont(spec, device);
        const QFontMetrics metrics(font, device);
        const int measured = byHeight ? metrics.height() : metrics.horizontalAdvance(sample);
        if (measured <= limit || h < 2)
            break;
        --h;
    }
    cache.insert(key, font);
    return font;
}

} // namespace

int WrapText(QPainter& painter, int y, const QString& text, int left, int right, bool draw, int nextLeft,
             TextAlign align)
{
    const QFontMetrics metrics(painter.font(), painter.device());
    const int advance = metrics.height() + std::max(0, metrics.leading()) + 2;
    const qsizetype n = text.size();

    qsizetype start = skipBlanks(text, 0);
    if (start == n)
        return y + advance;

    int anchorX = left;
    while (start < n) {
        const int available = right - anchorX;
        // The first word always belongs to the line; later words while the line stays narrower than the width.
        qsizetype lineEnd = wordEnd(text, start);
        while (metrics.horizontalAdvance(text.mid(start, lineEnd - start)) < available) {
            const qsizetype next = skipBlanks(text, lineEnd);
            if (next == n)
                break;
            const qsizetype candidate = wordEnd(text, next);
            if (metrics.horizontalAdvance(text.mid(start, candidate - start)) >= available)
                break;
            lineEnd = candidate;
        }
        if (draw) {
            // The blank in which the line ends is drawn with it.
            const qsizetype drawnEnd = lineEnd < n ? lineEnd + 1 : lineEnd;
            drawLine(painter, metrics, anchorX, y, text.mid(start, drawnEnd - start), align);
        }
        y += advance;
        if (nextLeft != 0)
            anchorX = nextLeft;
        start = skipBlanks(text, lineEnd);
    }
    return y;
}

void DrawText(QPainter& painter, int x, int y, const QString& text, TextAlign align)
{
    drawLine(painter, QFontMetrics(painter.font(), painter.device()), x, y, text, align);
}

QFont FitFontToWidth(QPainter& painter, int height, bool bold, bool italic, bool underline, const QString& face,
                     int maxWidth)
{
    return fitFont(painter.device(), height, bold, italic, underline, face, maxWidth, false);
}

QFont FitFontToHeight(QPainter& painter, int height, bool bold, bool italic, bool underline, const QString& face,
                      int maxHeight)
{
    return fitFont(painter.device(), height, bold, italic, underline, face, maxHeight, true);
}

void DrawMark(QPainter& painter, int x, int y)
{
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(x - 2, y - 2, 4, 4), Qt::black);
    painter.setCompositionMode(mode);
}

void DrawPolyline(QPainter& painter, std::span<const PolyPoint> points)
{
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const PolyPoint& a = points[i];
        const PolyPoint& b = points[i + 1];
        if (a.valid != 0 && b.valid != 0)
            painter.drawLine(QPoint(a.x, a.y), QPoint(b.x, b.y));
    }
}

} // namespace vendrox
