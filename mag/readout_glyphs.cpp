#include "mag/readout_glyphs.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace vistrel {
namespace {

constexpr int kAligned = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify;

// Takes down where QPainter::drawText puts the baseline of a text, and how
// wide the text is, by standing in for the device it draws on.
class TextPlaceRecorder : public QPaintEngine {
  public:
    TextPlaceRecorder() : QPaintEngine(AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        const QPaintEngine::DirtyFlags clip = DirtyClipRegion | DirtyClipPath | DirtyClipEnabled;
        if (state.state() & clip)
            clipped = state.isClipEnabled() && state.clipOperation() != Qt::NoClip;
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        ++items;
        origin = p;
        width = item.width();
    }
    Type type() const override { return User; }

    int items = 0;
    bool clipped = false;  // to the box: the line is taller than the box
    QPointF origin;
    qreal width = 0;
};

class TextPlaceDevice : public QPaintDevice {
  public:
    QPaintEngine* paintEngine() const override { return &recorder; }
    mutable TextPlaceRecorder recorder;

  protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
            case PdmHeight:
                return 1 << 14;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDepth:
                return 32;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(devicePixelRatioFScale());
            default:
                return QPaintDevice::metric(m);
        }
    }
};

// The text laid out as a label lays it out, in one run of glyphs.
QGlyphRun Shaped(const QString& text, const QFont& font, bool* ok) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(0x01000000);
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    *ok = runs.size() == 1 && runs[0].glyphIndexes().size() == text.size();
    return *ok ? runs[0] : QGlyphRun();
}

}  // namespace

bool ReadoutGlyphs::Prepare(const QFont& font, const QRect& box, int flags) {
    if (ready_ && font == font_ && box == box_ && flags == flags_) return true;
    font_ = font;
    box_ = box;
    flags_ = flags;
    glyphs_.clear();
    ready_ = false;
    const int horizontal = flags & kAligned;
    if ((horizontal & ~(Qt::AlignLeft | Qt::AlignRight)) || horizontal == kAligned ||
        (flags & Qt::AlignVertical_Mask) != Qt::AlignVCenter)
        return false;
    // One text drawn the usual way gives the baseline's place, which is the
    // same for every text of the line: the start, or (right aligned) the end.
    TextPlaceDevice device;
    {
        QPainter painter(&device);
        painter.setFont(font);
        painter.drawText(box, flags, QStringLiteral("0"));
    }
    const TextPlaceRecorder& r = device.recorder;
    bool ok = false;
    const QGlyphRun zero = Shaped(QStringLiteral("0"), font, &ok);
    if (r.items != 1 || !ok) return false;
    clipped_ = r.clipped;
    raw_ = zero.rawFont();
    origin_ = r.origin;
    if (flags & Qt::AlignRight) origin_.rx() += r.width;
    ready_ = true;
    return true;
}

const ReadoutGlyphs::Glyph& ReadoutGlyphs::GlyphBefore(QChar c, QChar next) {
    const quint32 key = quint32(c.unicode()) << 16 | next.unicode();
    if (auto it = glyphs_.constFind(key); it != glyphs_.constEnd()) return *it;
    Glyph g;
    QString text(c);
    if (!next.isNull()) text += next;
    bool ok = false;
    const QGlyphRun run = Shaped(text, font_, &ok);
    if (ok && run.rawFont() == raw_) {
        g.index = run.glyphIndexes()[0];
        if (!next.isNull()) {
            g.advance = run.positions()[1].x() - run.positions()[0].x();
        } else {
            // The last character's advance is the rest of the line's width.
            QTextLayout layout(text, font_);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(0x01000000);
            layout.endLayout();
            g.advance = line.naturalTextWidth();
        }
        g.usable = true;
    }
    return *glyphs_.insert(key, g);
}

bool ReadoutGlyphs::Draw(QPainter& painter, const QRect& box, int flags, const QString& text) {
    if (text.isEmpty()) return true;
    // Characters a pair of neighbours cannot shape alone (other scripts, marks,
    // a trailing space whose width the line leaves out) go the usual way.
    for (QChar c : text)
        if (c.unicode() <= 0x20 && c != QLatin1Char(' ')) return false;
    for (QChar c : text)
        if (c.unicode() > 0x7e) return false;
    if (text.back() == QLatin1Char(' ')) return false;
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::round(t.dx()) ||
        t.dy() != std::round(t.dy()))
        return false;
    if (!Prepare(painter.font(), box, flags)) return false;
    QList<quint32> indexes(text.size());
    QList<QPointF> positions(text.size());
    qreal x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const Glyph& g = GlyphBefore(text[i], i + 1 < text.size() ? text[i + 1] : QChar());
        if (!g.usable) return false;
        indexes[i] = g.index;
        positions[i] = QPointF(x, 0);
        x += g.advance;
    }
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    const qreal left = flags & Qt::AlignRight ? origin_.x() - x : origin_.x();
    // Like drawText, a line that does not fit in its box is clipped to it.
    const bool clip = clipped_ || left < box.left() || left + x > box.left() + box.width();
    if (clip) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    painter.drawGlyphRun(QPointF(left, origin_.y()), run);
    if (clip) painter.restore();
    return true;
}

}  // namespace vistrel
