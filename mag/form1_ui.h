// The main window's controls: built once in their designed places, named as on
// the form, owned by the window they are built into.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <array>

#include "mag/logic/form_layout.h"
#include "mag/view_widget.h"

namespace vistrel {

// A label that reports clicks (the colour read-out flips its form on a click).
class ClickableLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;
  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

struct Form1Ui {
    // Builds every control into `form` (their parent), with the view showing
    // `view`, in the tab order of the form; the timers at 1000 ms and running.
    void Build(QWidget* form, const Bitmap& view);
    // The zoom button of a magnification code (nullptr for a code without one).
    QRadioButton* ZoomButtonFor(int code) const;

    QFrame* Panel1 = nullptr;
    ViewWidget* Image1 = nullptr;
    QFrame* Panel2 = nullptr;
    QCheckBox* cbontop = nullptr;
    QCheckBox* cbinterpolate = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    std::array<QRadioButton*, kZoomTable.size()> zoom{};  // in kZoomTable's order
    QPushButton* Button1 = nullptr;
    QCheckBox* cursorcheckbox = nullptr;
    QFrame* colpanel = nullptr;
    ClickableLabel* rgblabel = nullptr;
    QLabel* xyLabel = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
};

}  // namespace vistrel
