// The report's text recorder with the shapes recorded as well: each text with its font, anchor, alignment and
// bounding box, each line, each fill and each pixmap, in the painter's logical units. Pages are checked through
// it instead of through pixels.
#pragma once

#include <QColor>
#include <QLine>
#include <QRect>
#include <QString>

#include <vector>

#include "reports/text_recording_device.h"

namespace vendrox::test {

using RecordedText = vendrox::RecordedText;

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

class RecordingPaintDevice : public vendrox::TextRecordingDevice
{
public:
    explicit RecordingPaintDevice(QSize size = QSize(800, 6000), int dpi = 96);

    std::vector<RecordedLine> lines;
    std::vector<RecordedFill> fills;
    int pixmaps = 0;

    void clear() override;
    // The texts whose trimmed text equals text, in drawing order.
    std::vector<const RecordedText*> find(const QString& text) const;
    // The first text whose trimmed text equals text, or nullptr.
    const RecordedText* first(const QString& text) const;
    // The texts (trimmed) drawn with the given bounding-box top.
    std::vector<QString> textsAt(int top) const;
    // Horizontal lines (rules) in drawing order.
    std::vector<RecordedLine> rules() const;

protected:
    void recordLine(const QLine& line, const QPen& pen) override;
    void recordShape(const QRect& rect, const QPen& pen, const QBrush& brush, bool rectangle) override;
    void recordPixmap() override;
};

// The advance from one line of a recorded text to the next in the same font, as the pages step it.
int advanceOf(const RecordedText& text, const QPaintDevice* device);

} // namespace vendrox::test
