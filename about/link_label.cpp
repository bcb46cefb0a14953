#include "about/link_label.h"

#include <QDesktopServices>
#include <QMouseEvent>

#include "about/readable_colour.h"

namespace vistrel {

LinkLabel::LinkLabel(const QString& caption, LinkKind type, const QString& hint, QWidget* parent)
    : QLabel(caption, parent), type_(type) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(hint);
    setTextFormat(Qt::PlainText);
    SetHighlighted(false);
}

QUrl LinkLabel::Url() const {
    return QUrl((type_ == Mail ? QStringLiteral("mailto:") : QStringLiteral("https://")) + text());
}

void LinkLabel::SetHighlighted(bool on) {
    highlighted_ = on;
    // On a dark palette the palette's highlighted-text and link colours stand in
    // for red and blue where these would be hard to read.
    QPalette p = parentWidget() ? parentWidget()->palette() : palette();
    p.setColor(QPalette::WindowText,
               on ? ReadableTextColour(p, QColor(255, 0, 0), QPalette::HighlightedText)
                  : ReadableTextColour(p, QColor(0, 0, 255), QPalette::Link));
    setPalette(p);
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

void LinkLabel::enterEvent(QEnterEvent* e) {
    QLabel::enterEvent(e);
    SetHighlighted(true);
}

void LinkLabel::leaveEvent(QEvent* e) {
    QLabel::leaveEvent(e);
    SetHighlighted(false);
}

void LinkLabel::mousePressEvent(QMouseEvent* e) {
    QLabel::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) SetHighlighted(true);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton || !rect().contains(e->position().toPoint())) return;
    const QUrl url = Url();
    emit opening(url);
    QDesktopServices::openUrl(url);  // the result is not looked at: no handler, no change
}

}  // namespace vistrel
