// The style of the main window's check boxes, radio buttons and zoom frame: the
// system's own, with the marks and the gap before the caption sized as the
// window was designed (a 13-pixel mark and a 4-pixel gap at 120 ppi) and
// rescaled with the controls, so that the captions fit their designed boxes at
// any resolution. The zoom frame is drawn as designed: its caption sits on the
// frame's top line (the line at the caption's mid-height), the frame runs
// around the radio buttons below it, and no line crosses them.
#pragma once

#include <QProxyStyle>

namespace vistrel {

class DesignStyle : public QProxyStyle {
  public:
    DesignStyle();
    void SetPpi(int ppi) { ppi_ = ppi; }
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;

  private:
    int ppi_ = 120;
};

}  // namespace vistrel
