#include "mag/design_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>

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

// The frame's parts: the caption at the top left, 8 pixels in (at 120 ppi), as
// high as a line of text; the frame from the caption's mid-height down to the
// bottom; the contents inside the frame, below the caption.
QRect DesignStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                  SubControl part, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !box)
        return QProxyStyle::subControlRect(control, option, part, widget);
    const QRect r = option->rect;
    const QFontMetrics& fm = option->fontMetrics;
    const QSize text = fm.size(Qt::TextShowMnemonic, box->text);
    const QRect caption(r.left() + ScaleToPpi(8, ppi_), r.top(), text.width(), fm.height());
    const QRect frame(r.left(), caption.center().y(), r.width(),
                      r.bottom() - caption.center().y() + 1);
    switch (part) {
        case SC_GroupBoxLabel:
            return caption;
        case SC_GroupBoxFrame:
            return frame;
        case SC_GroupBoxContents:
            return QRect(frame.left() + 1, caption.bottom() + 1, frame.width() - 2,
                         frame.bottom() - caption.bottom() - 1);
        default:
            return QRect();
    }
}

void DesignStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !box) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRect frame = subControlRect(control, option, SC_GroupBoxFrame, widget);
    const QRect caption = subControlRect(control, option, SC_GroupBoxLabel, widget);
    painter->save();
    // One line of the palette's frame colour, one device-independent pixel wide.
    painter->setPen(QPen(option->palette.color(QPalette::Mid), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame.adjusted(0, 0, -1, -1));
    // The caption interrupts the top line: a gap as wide as its text and a little.
    const int gap = ScaleToPpi(2, ppi_);
    painter->fillRect(caption.adjusted(-gap, 0, gap, 0), option->palette.window());
    painter->restore();
    drawItemText(painter, caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                 option->palette, option->state & State_Enabled, box->text, QPalette::WindowText);
}

}  // namespace vistrel
