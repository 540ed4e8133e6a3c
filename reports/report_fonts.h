// The report fonts. A font is asked for by face name and cell height in logical units (ascent + descent), as the
// pages give them; the face names of the pages map to their metric twins on every device.
#pragma once

#include <QFont>
#include <QString>

class QPaintDevice;

namespace vendrox {

// "Arial" -> "Liberation Sans"; "Times New Roman" and "New Times Roman" -> "Liberation Serif"; others unchanged.
QString mapFaceName(const QString& face);

// The face of the pages' own text: "Arial" on screen, "Times New Roman" on paper.
QString pageFace(bool printMode);

inline constexpr int kWeightDontCare = 0; // the fitters' weight for non-bold fonts, drawn normal
inline constexpr int kWeightNormal = 400;
inline constexpr int kWeightBold = 700;

struct ReportFontSpec
{
    QString face;    // as the pages name it ("Arial", "Times New Roman", "New Times Roman")
    int height = 16; // cell height in logical units
    int weight = kWeightNormal;
    bool italic = false;
    bool underline = false;
    // Made with the fitter attributes (TrueType preferred, variable pitch, Roman family) rather than the
    // table pages' defaults.
    bool fitterAttributes = false;

    friend bool operator==(const ReportFontSpec&, const ReportFontSpec&) = default;
};

// The font described by the request whose cell height (ascent + descent, measured on device) is the largest that is
// not above the requested height (for most heights it is exactly that height; the engine's whole-pixel metrics make a
// few one lower). Fonts are kept per device resolution, so asking again is cheap.
QFont reportFont(const ReportFontSpec& spec, const QPaintDevice* device);

// The table pages' fonts: plain attributes, the page face.
QFont tableFont(int height, bool bold, bool italic, bool printMode, const QPaintDevice* device);

} // namespace vendrox
