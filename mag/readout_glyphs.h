// A read-out's one line of text, drawn with the pixels a label gives it, from
// glyphs shaped once for each pair of neighbouring characters: a new text (a
// new pointer position on every pass) costs no shaping and no text layout.
#pragma once

#include <QFont>
#include <QHash>
#include <QPointF>
#include <QRawFont>
#include <QRect>
#include <QString>

class QPainter;

namespace vistrel {

class ReadoutGlyphs {
  public:
    // Draws `text` in the painter's font and pen as QPainter::drawText(box,
    // flags, text) would; false, having drawn nothing, where it cannot (then
    // the caller draws the text itself). It takes left or right aligned,
    // vertically centred lines of characters whose shapes depend on their
    // neighbours by pairs alone (kerning), as the Latin digits and signs of
    // the read-outs do, on a painter that only shifts by whole pixels.
    bool Draw(QPainter& painter, const QRect& box, int flags, const QString& text);

  private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;  // to the next character's glyph
        bool usable = false;
    };
    bool Prepare(const QFont& font, const QRect& box, int flags);
    const Glyph& GlyphBefore(QChar c, QChar next);

    QFont font_;
    QRect box_;
    int flags_ = -1;
    bool ready_ = false;
    QRawFont raw_;
    // Where the baseline of a text starts (right aligned: where it ends).
    QPointF origin_;
    bool clipped_ = false;          // the line is taller than the box: clipped to it
    QHash<quint32, Glyph> glyphs_;  // by a character and the one after it (0: none)
};

}  // namespace vistrel
