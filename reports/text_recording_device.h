// A paint device that draws nothing and records the texts that reach it: each with its font, anchor, alignment,
// bounding box and pen, in the painter's logical units, and where each report page and each graph begins. The
// report's text for a screen reader and the clipboard is read from this record, so that what is read is always
// what is drawn. A subclass may record the shapes too (the tests' recorder does).
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QLine>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "reports/primitives.h"

namespace vendrox {

struct RecordedText
{
    QString text; // as drawn, with the blank that ends a wrapped line
    QFont font;
    QPoint anchor; // the anchor the primitive gave (top edge)
    TextAlign align = TextAlign::Left;
    bool anchored = false; // drawn through the primitives (anchor and align are known)
    QRect box;             // left, top, advance width, cell height (ascent + descent)
    QColor pen;
    int page = 0;  // the report page it belongs to (0: drawn outside the pages)
    int graph = 0; // not 0: drawn inside graph number graph (see TextRecordingDevice::graphs)

    int left() const { return box.left(); }
    int right() const { return box.left() + box.width(); } // one past the last unit, where a right anchor lies
    int top() const { return box.top(); }
    QString trimmed() const { return text.trimmed(); }
};

// A graph as its drawing code describes it: its title and its values in order.
struct RecordedGraph
{
    int page = 0;
    QString title;
    QString values;
    int top = 0; // the top of its first text, where it stands in the reading order
};

class TextRecordingDevice : public QPaintDevice, public TextAnchorSink
{
public:
    explicit TextRecordingDevice(QSize size = QSize(800, 6000), int dpi = 96);
    ~TextRecordingDevice() override;

    QPaintEngine* paintEngine() const override;
    void textAnchor(const QPoint& anchor, TextAlign align) override;
    void pageBegins(int page) override;
    void graphBegins(const QString& title) override;
    void graphEnds(const QString& values) override;

    std::vector<RecordedText> texts;
    std::vector<RecordedGraph> graphs;

    virtual void clear();

protected:
    int metric(PaintDeviceMetric metric) const override;

    // Shapes in device units, for a subclass that records them; nothing here.
    virtual void recordLine(const QLine& line, const QPen& pen);
    // A filled or outlined shape: its bounding rectangle, whether it is a rectangle.
    virtual void recordShape(const QRect& rect, const QPen& pen, const QBrush& brush, bool rectangle);
    virtual void recordPixmap();

private:
    friend class TextRecordingEngine;
    QSize m_size;
    int m_dpi;
    int m_page = 0;
    int m_graph = 0;
    std::optional<std::pair<QPoint, TextAlign>> m_pendingAnchor;
    std::unique_ptr<QPaintEngine> m_engine;
};

} // namespace vendrox
