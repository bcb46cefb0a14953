/*
 * Makes a row of radio buttons act as one tab stop by filtering the events of every button in it.
 * Focus arriving by Tab or Shift+Tab moves to the checked, enabled, visible button; Tab keys are
 * caught and sent to the nearest tab stop outside the row; plain arrow keys focus and click the
 * next usable button their way.
 */
#include "mag/zoom_row_focus.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <algorithm>

namespace vistrel {

// The row must hold at least one button, since its first becomes the parent.
ZoomRowFocus::ZoomRowFocus(std::vector<QRadioButton*> row)
    : QObject(row.front()), row_(std::move(row)) {
    for (QRadioButton* b : row_) b->installEventFilter(this);
}

int ZoomRowFocus::IndexOf(QObject* button) const {
    const auto it = std::find(row_.begin(), row_.end(), button);
    // -1 marks any object outside the row, which the filter then ignores.
    return it == row_.end() ? -1 : int(it - row_.begin());
}

QRadioButton* ZoomRowFocus::Checked() const {
    for (QRadioButton* b : row_)
        if (b->isChecked() && b->isEnabled() && b->isVisible()) return b;
    return nullptr;
}

QWidget* ZoomRowFocus::Beyond(bool forward) const {
    QWidget* start = forward ? row_.back() : row_.front();
    // Skips the row's own buttons and stops on coming back to the start, so a chain with no other
    // stop gives null.
    for (QWidget* w = forward ? start->nextInFocusChain() : start->previousInFocusChain();
         w && w != start; w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (IndexOf(w) >= 0) continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
            w->window() == start->window())
            return w;
    }
    return nullptr;
}

bool ZoomRowFocus::eventFilter(QObject* watched, QEvent* e) {
    const int index = IndexOf(watched);
    if (index < 0) return false;
    if (e->type() == QEvent::FocusIn) {
        // Coming in by Tab or Shift+Tab: the selected factor takes the focus.
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        QRadioButton* checked = Checked();
        // Only Tab arrivals are moved; focus given by mouse or code stays put. The event is passed
        // on either way.
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && checked &&
            checked != watched)
            checked->setFocus(reason);
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    const Qt::KeyboardModifiers held = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                         Qt::AltModifier | Qt::MetaModifier);
    if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
        (held & ~Qt::ShiftModifier) == Qt::NoModifier) {
        // Shift+Tab may come as Backtab or as Tab with Shift held; both go backward.
        const bool forward = k->key() == Qt::Key_Tab && held == Qt::NoModifier;
        if (QWidget* next = Beyond(forward))
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // Consumed even when nothing lies beyond, so focus never walks through the row's buttons.
        return true;
    }
    if (held != Qt::NoModifier) return false;
    int step = 0;
    if (k->key() == Qt::Key_Left || k->key() == Qt::Key_Up) step = -1;
    if (k->key() == Qt::Key_Right || k->key() == Qt::Key_Down) step = 1;
    if (step == 0) return false;
    // At either end nothing is found, yet the key is still consumed, so the selection stops there.
    for (int i = index + step; i >= 0 && i < int(row_.size()); i += step) {
        QRadioButton* b = row_[std::size_t(i)];
        if (!b->isEnabled() || !b->isVisible()) continue;
        b->setFocus(Qt::OtherFocusReason);
        b->click();
        break;
    }
    return true;
}

}  // namespace vistrel
