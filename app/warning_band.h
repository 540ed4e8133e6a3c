// The red bands that warn about the database the program works on (synthetic demo norms, ...): one list of their
// texts, and the band itself, a widget that draws the text white on red and is a named, readable element for
// assistive technology. The start and results screens show every band of the list; the results' text starts with
// them.
#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

namespace vendrox {

class AppContext;

// The warnings that stand now, most serious first.
QStringList warningBandTexts(const AppContext& context);

class WarningBand : public QWidget
{
    Q_OBJECT
public:
    // A band with text in bold Arial of the given cell height.
    WarningBand(const QString& text, int fontHeight, QWidget* parent);

    QString text() const { return m_text; }
    // The band's size for its text: the text's width and height with the margins on either side.
    QSize sizeFor(int horizontalMargin, int verticalMargin) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    int m_fontHeight;
};

// One band for each warning of the context, made children of parent; none when there is nothing to warn about.
std::vector<WarningBand*> makeWarningBands(const AppContext& context, int fontHeight, QWidget* parent);

} // namespace vendrox
