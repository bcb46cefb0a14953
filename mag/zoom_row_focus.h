// The zoom row as one stop in the tab order: Tab and Shift+Tab enter it at the
// selected factor and leave it for the controls before and after the row; the
// arrow keys move the selection along the row (Left and Up back, Right and Down
// on, stopping at its ends), which clicks the button, as a radio group does.
#pragma once

#include <QObject>
#include <QRadioButton>

#include <vector>

namespace vistrel {

class ZoomRowFocus : public QObject {
  public:
    // `row` in tab order; the object lives as long as the row's first button.
    explicit ZoomRowFocus(std::vector<QRadioButton*> row);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    int IndexOf(QObject* button) const;
    QRadioButton* Checked() const;
    // The first control outside the row that takes the Tab focus, going forward
    // from the row's last button or backward from its first.
    QWidget* Beyond(bool forward) const;

    std::vector<QRadioButton*> row_;
};

}  // namespace vistrel
