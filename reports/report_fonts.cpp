#include "reports/report_fonts.h"

#include <QFontMetrics>
#include <QHash>
#include <QPaintDevice>

namespace vendrox {

namespace {

struct FontKey
{
    ReportFontSpec spec;
    int dpiX;
    int dpiY;

    friend bool operator==(const FontKey&, const FontKey&) = default;
};

size_t qHash(const FontKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.spec.face, key.spec.height, key.spec.weight, key.spec.italic, key.spec.underline,
                      key.spec.fitterAttributes, key.dpiX, key.dpiY);
}

QFont baseFont(const ReportFontSpec& spec)
{
    QFont font(mapFaceName(spec.face));
    const bool serif = font.family() == QLatin1String("Liberation Serif") || spec.fitterAttributes;
    font.setStyleHint(serif ? QFont::Serif : QFont::SansSerif,
                      spec.fitterAttributes ? QFont::PreferOutline : QFont::PreferDefault);
    // Weight 0 asks for no particular weight and is drawn normal.
    font.setWeight(spec.weight >= kWeightBold ? QFont::Bold : QFont::Normal);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setKerning(false);
    return font;
}

} // namespace

QString mapFaceName(const QString& face)
{
    if (face == QLatin1String("Arial"))
        return QStringLiteral("Liberation Sans");
    if (face == QLatin1String("Times New Roman") || face == QLatin1String("New Times Roman"))
        return QStringLiteral("Liberation Serif");
    return face;
}

QString pageFace(bool printMode)
{
    return printMode ? QStringLiteral("Times New Roman") : QStringLiteral("Arial");
}

QFont reportFont(const ReportFontSpec& spec, const QPaintDevice* device)
{
    static QHash<FontKey, QFont> cache;
    const FontKey key{spec, device ? device->logicalDpiX() : 96, device ? device->logicalDpiY() : 96};
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;

    // The largest pixel size whose cell (ascent + descent) is not higher than asked for. The font engine rounds
    // sizes and metrics to whole pixels, so a few heights of a face are one unit lower than asked for; a cell
    // never grows above the height. Pixel sizes are logical units on every device, whatever its resolution.
    const int height = std::max(1, spec.height);
    QFont font = baseFont(spec);
    QFont best = font;
    best.setPixelSize(1);
    for (int size = height; size >= 1; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font, device).height() <= height) {
            best = font;
            break;
        }
    }
    cache.insert(key, best);
    return best;
}

QFont tableFont(int height, bool bold, bool italic, bool printMode, const QPaintDevice* device)
{
    ReportFontSpec spec;
    spec.face = pageFace(printMode);
    spec.height = height;
    spec.weight = bold ? kWeightBold : kWeightNormal;
    spec.italic = italic;
    return reportFont(spec, device);
}

} // namespace vendrox
