// Fonts by cell height: a font of height h is the one whose QFontMetrics::height() is h.
#pragma once

#include <QFont>
#include <QString>

class QPainter;

namespace vendrox {

// family: "Arial", "Times New Roman" (their metric twins from fonts-liberation) or "MS Sans Serif" (the
// system's sans face); any other family is used as it stands.
QFont fontOfHeight(const QString& family, int height, bool bold = false);

// The main font of every control and screen text.
QFont mainFont();
// The list font of the earlier-tests list.
QFont listFont();

// Text placed by the top of its cell, as the screens' coordinates give it.
void drawTextAt(QPainter& painter, int x, int top, const QString& text);
// Text whose right end is at x.
void drawTextRightAligned(QPainter& painter, int right, int top, const QString& text);
// Text centred on x.
void drawTextCentred(QPainter& painter, int centre, int top, const QString& text);

} // namespace vendrox
