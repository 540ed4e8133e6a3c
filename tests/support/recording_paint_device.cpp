#include "recording_paint_device.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QTextItem>

namespace vendrox::test {

class RecordingPaintEngine : public QPaintEngine
{
public:
    explicit RecordingPaintEngine(RecordingPaintDevice& device) : QPaintEngine(AllFeatures), m_device(device) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & DirtyPen)
            m_pen = state.pen();
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
    }

    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        RecordedText t;
        t.text = item.text();
        t.font = item.font();
        const QFontMetrics metrics(t.font, &m_device);
        const QPoint baseline = m_transform.map(p).toPoint();
        t.box =
            QRect(baseline.x(), baseline.y() - metrics.ascent(), metrics.horizontalAdvance(t.text), metrics.height());
        t.pen = m_pen.color();
        if (m_device.m_pendingAnchor) {
            t.anchor = m_device.m_pendingAnchor->first;
            t.align = m_device.m_pendingAnchor->second;
            t.anchored = true;
            m_device.m_pendingAnchor.reset();
        } else {
            t.anchor = t.box.topLeft();
        }
        m_device.texts.push_back(t);
    }

    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            record(m_transform.map(lines[i]));
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            record(m_transform.map(lines[i]).toLine());
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            fill(m_transform.mapRect(rects[i]), true);
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            fill(m_transform.mapRect(rects[i]).toAlignedRect(), true);
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        const QPolygon polygon = m_transform.map(QPolygonF(QList<QPointF>(points, points + count))).toPolygon();
        if (mode == PolylineMode) {
            for (int i = 0; i + 1 < count; ++i)
                record(QLine(polygon[i], polygon[i + 1]));
            return;
        }
        fill(polygon.boundingRect(), false);
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        QList<QPointF> list;
        for (int i = 0; i < count; ++i)
            list.append(points[i]);
        drawPolygon(list.constData(), count, mode);
    }
    void drawEllipse(const QRectF& r) override { fill(m_transform.mapRect(r).toAlignedRect(), false); }
    void drawPath(const QPainterPath& path) override
    {
        fill(m_transform.map(path).boundingRect().toAlignedRect(), false);
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++m_device.pixmaps; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        ++m_device.pixmaps;
    }

private:
    void record(const QLine& line)
    {
        if (m_pen.style() == Qt::NoPen)
            return;
        m_device.lines.push_back({line, m_pen.color(), m_pen.widthF(), m_pen.style()});
    }
    void fill(const QRect& rect, bool rectangle)
    {
        if (m_brush.style() != Qt::NoBrush)
            m_device.fills.push_back({rect, m_brush.color(), rectangle});
        if (m_pen.style() != Qt::NoPen && rectangle) {
            const QRect r = rect;
            record(QLine(r.topLeft(), r.topRight()));
            record(QLine(r.topRight(), r.bottomRight()));
            record(QLine(r.bottomRight(), r.bottomLeft()));
            record(QLine(r.bottomLeft(), r.topLeft()));
        }
    }

    RecordingPaintDevice& m_device;
    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
};

RecordingPaintDevice::RecordingPaintDevice(QSize size, int dpi)
    : m_size(size), m_dpi(dpi), m_engine(std::make_unique<RecordingPaintEngine>(*this))
{
}

RecordingPaintDevice::~RecordingPaintDevice() = default;

QPaintEngine* RecordingPaintDevice::paintEngine() const
{
    return m_engine.get();
}

void RecordingPaintDevice::textAnchor(const QPoint& anchor, vendrox::TextAlign align)
{
    m_pendingAnchor = std::make_pair(anchor, align);
}

void RecordingPaintDevice::clear()
{
    texts.clear();
    lines.clear();
    fills.clear();
    pixmaps = 0;
}

std::vector<const RecordedText*> RecordingPaintDevice::find(const QString& text) const
{
    std::vector<const RecordedText*> found;
    for (const RecordedText& t : texts) {
        if (t.trimmed() == text)
            found.push_back(&t);
    }
    return found;
}

const RecordedText* RecordingPaintDevice::first(const QString& text) const
{
    for (const RecordedText& t : texts) {
        if (t.trimmed() == text)
            return &t;
    }
    return nullptr;
}

std::vector<QString> RecordingPaintDevice::textsAt(int top) const
{
    std::vector<QString> found;
    for (const RecordedText& t : texts) {
        if (t.top() == top)
            found.push_back(t.trimmed());
    }
    return found;
}

std::vector<RecordedLine> RecordingPaintDevice::rules() const
{
    std::vector<RecordedLine> found;
    for (const RecordedLine& l : lines) {
        if (l.line.y1() == l.line.y2() && l.line.x1() != l.line.x2())
            found.push_back(l);
    }
    return found;
}

int RecordingPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        return m_size.width() * 254 / (m_dpi * 10);
    case PdmHeightMM:
        return m_size.height() * 254 / (m_dpi * 10);
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    default:
        return 0;
    }
}

} // namespace vendrox::test
