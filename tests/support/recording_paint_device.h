// A paint device that draws nothing and records what reaches it: each text with its font, anchor, alignment and
// bounding box, each line, each fill and each pixmap, in the painter's logical units. Pages are checked through
// it instead of through pixels.
#pragma once

#include <QColor>
#include <QFont>
#include <QLine>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "reports/primitives.h"

namespace vendrox::test {

struct RecordedText
{
    QString text; // as drawn, with the blank that ends a wrapped line
    QFont font;
    QPoint anchor; // the anchor the primitive gave (top edge)
    vendrox::TextAlign align = vendrox::TextAlign::Left;
    bool anchored = false; // drawn through the primitives (anchor and align are known)
    QRect box;             // left, top, advance width, cell height (ascent + descent)
    QColor pen;

    int left() const { return box.left(); }
    int right() const { return box.left() + box.width(); } // one past the last unit, where a right anchor lies
    int top() const { return box.top(); }
    QString trimmed() const { return text.trimmed(); }
};

struct RecordedLine
{
    QLine line;
    QColor pen;
    qreal penWidth = 0;
    Qt::PenStyle penStyle = Qt::SolidLine;
};

struct RecordedFill
{
    QRect rect;    // bounding rectangle of the filled shape
    QColor colour; // the brush colour
    bool rectangle = true;
};

class RecordingPaintDevice : public QPaintDevice, public vendrox::TextAnchorSink
{
public:
    explicit RecordingPaintDevice(QSize size = QSize(800, 6000), int dpi = 96);
    ~RecordingPaintDevice() override;

    QPaintEngine* paintEngine() const override;
    void textAnchor(const QPoint& anchor, vendrox::TextAlign align) override;

    std::vector<RecordedText> texts;
    std::vector<RecordedLine> lines;
    std::vector<RecordedFill> fills;
    int pixmaps = 0;

    void clear();
    // The texts whose trimmed text equals text, in drawing order.
    std::vector<const RecordedText*> find(const QString& text) const;
    // The first text whose trimmed text equals text, or nullptr.
    const RecordedText* first(const QString& text) const;
    // The texts (trimmed) drawn with the given bounding-box top.
    std::vector<QString> textsAt(int top) const;
    // Horizontal lines (rules) in drawing order.
    std::vector<RecordedLine> rules() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class RecordingPaintEngine;
    QSize m_size;
    int m_dpi;
    std::optional<std::pair<QPoint, vendrox::TextAlign>> m_pendingAnchor;
    std::unique_ptr<QPaintEngine> m_engine;
};

} // namespace vendrox::test
