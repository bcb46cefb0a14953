#include "mag/design_style.h"

#include <QApplication>
#include <QStyleFactory>

#include "logic/design_scale.h"

namespace vistrel {

DesignStyle::DesignStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

int DesignStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                             const QWidget* widget) const {
    switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return ScaleToPpi(13, ppi_);
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
            return ScaleToPpi(4, ppi_);
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

}  // namespace vistrel
