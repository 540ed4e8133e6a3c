/*
 * Picks fonts by the cell height they must fit and draws text by the top of its cell. fontOfHeight
 * searches only when its cache has no match; the right-aligned and centred functions just shift x
 * and leave the drawing to drawTextAt.
 */
#include "app/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <algorithm>

namespace vendrox {

namespace {

QString resolveFamily(const QString& family)
{
    if (family == QLatin1String("Arial"))
        return QStringLiteral("Liberation Sans");
    if (family == QLatin1String("Times New Roman"))
        return QStringLiteral("Liberation Serif");
    if (family == QLatin1String("MS Sans Serif"))
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return family;
}

QFont searchFont(const QString& family, int height, bool bold)
{
    QFont font(resolveFamily(family));
    font.setStyleHint(family == QLatin1String("Times New Roman") ? QFont::Serif : QFont::SansSerif);
    font.setBold(bold);
    // The largest pixel size whose cell is not higher than wanted.
    QFont best = font;
    // Used when no size fits or height is below 1; a pixel size must be at least 1.
    best.setPixelSize(std::max(1, height * 3 / 4));
    // Counting down makes the first fit the largest. For height 16, if size 14 gives a cell of 17
    // and size 13 one of 15, size 13 is taken.
    for (int size = height; size >= 1; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= height) {
            best = font;
            break;
        }
    }
    return best;
}

} // namespace

QFont fontOfHeight(const QString& family, int height, bool bold)
{
    // Kept for the whole run and not locked, so call this from one thread only.
    static QHash<QString, QFont> cache;
    const QString key = family + QLatin1Char('/') + QString::number(height) + (bold ? QStringLiteral("b") : QString());
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QFont font = searchFont(family, height, bold);
    cache.insert(key, font);
    return font;
}

QFont mainFont()
{
    return fontOfHeight(QStringLiteral("MS Sans Serif"), 16);
}

QFont listFont()
{
    return fontOfHeight(QStringLiteral("Arial"), 16);
}

void drawTextAt(QPainter& painter, int x, int top, const QString& text)
{
    // drawText wants the baseline: top 100 with an ascent of 13 draws at 113.
    painter.drawText(x, top + painter.fontMetrics().ascent(), text);
}

void drawTextRightAligned(QPainter& painter, int right, int top, const QString& text)
{
    drawTextAt(painter, right - painter.fontMetrics().horizontalAdvance(text), top, text);
}

void drawTextCentred(QPainter& painter, int centre, int top, const QString& text)
{
    drawTextAt(painter, centre - painter.fontMetrics().horizontalAdvance(text) / 2, top, text);
}

} // namespace vendrox
