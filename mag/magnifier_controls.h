// The main window's controls: built once in their designed places, named as on
// the form, owned by the window they are built into.
#pragma once

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <array>

#include "logic/window_layout.h"
#include "mag/design_style.h"
#include "mag/readout_glyphs.h"
#include "mag/view_widget.h"

namespace vistrel {

// A read-out: a label whose text is its value for screen readers. A change of
// the text is announced to them, at most once in kAnnounceMs, the latest text
// last, so that a reader is not flooded while the pointer moves. Its size is
// fixed, whatever its text, so that a new text is only painted, never laid
// out; the text is painted one pixel inside its top and bottom edges (centred
// as in the whole box), so that a repaint of it does not reach the zoom frame
// whose bottom line the box's top row lies on.
class ReadoutLabel : public QLabel {
    Q_OBJECT
  public:
    ReadoutLabel(const QString& text, QWidget* parent);
    // Sets the text and announces the change (now, or when the interval is over).
    void SetReadout(const QString& text);
    static constexpr int kAnnounceMs = 400;
    // Draws the text as the label would, in `box` (its inside).
    void DrawText(QPainter& painter, const QRect& box);
  signals:
    // A change told to screen readers (sent with the accessibility event).
    void Announced(const QString& text);

  protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

  private:
    void Announce();
    ReadoutGlyphs glyphs_;  // the text's glyphs, shaped once
    // Over the box's inside, opaque: a new text repaints it alone, not the
    // panel and the window beneath. Hidden, the label draws its text itself.
    QWidget* inside_;
    QTimer pending_;     // runs while an announcement waits for the interval to end
    QString announced_;  // the text last announced
    qint64 lastAnnounce_ = -kAnnounceMs;  // ms on clock_
    QElapsedTimer clock_;
};

// A read-out that reports clicks on its text (the colour read-out flips its
// form on a click): its box is as wide as its widest text, and a click beside
// the text it shows now is not one on the read-out.
class ClickableLabel : public ReadoutLabel {
    Q_OBJECT
  public:
    using ReadoutLabel::ReadoutLabel;
  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

// The size of a read-out box that holds each of `texts` as a label sizes itself
// to one line of text in `font`.
QSize ReadoutBoxSize(const QFont& font, const QStringList& texts);

struct MagnifierControls {
    // Builds every control into `form` (their parent), with the view showing
    // `view`, in the tab order of the form.
    void Build(QWidget* form, const Bitmap& view);
    // Gives the form's font and every control's place as designed, scaled to
    // `ppi` (the rounding of each number on its own).
    void PlaceControls(QWidget* form, int ppi);
    // The zoom button of a magnification code (nullptr for a code without one).
    QRadioButton* ZoomButtonFor(int code) const;

    QFrame* viewPanel = nullptr;
    ViewWidget* zoomView = nullptr;
    QFrame* controlPanel = nullptr;
    QCheckBox* stayOnTopBox = nullptr;
    QCheckBox* interpolateBox = nullptr;
    QGroupBox* zoomGroup = nullptr;
    std::array<QRadioButton*, kZoomTable.size()> zoomButtons{};  // in kZoomTable's order
    QPushButton* aboutButton = nullptr;
    QCheckBox* showCursorBox = nullptr;
    QFrame* colourSwatch = nullptr;
    ClickableLabel* colourReadout = nullptr;
    ReadoutLabel* positionReadout = nullptr;
    DesignStyle* style = nullptr;  // the check boxes' and radio buttons'
};

}  // namespace vistrel
