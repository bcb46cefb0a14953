// The style of the main window's check boxes and radio buttons: the system's
// own, with the marks and the gap before the caption sized as the window was
// designed (a 13-pixel mark and a 4-pixel gap at 120 ppi) and rescaled with
// the controls, so that the captions fit their designed boxes at any resolution.
#pragma once

#include <QProxyStyle>

namespace vistrel {

class DesignStyle : public QProxyStyle {
  public:
    DesignStyle();
    void SetPpi(int ppi) { ppi_ = ppi; }
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

  private:
    int ppi_ = 120;
};

}  // namespace vistrel
