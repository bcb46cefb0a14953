#include "mag/key_router.h"

#include <QChildEvent>
#include <QKeyEvent>

namespace vistrel {
namespace {

bool IsAccelerator(const QKeyEvent* k) {
    // I and S, alone or with Alt (or Shift); never with Ctrl or the logo key.
    return (k->key() == Qt::Key_I || k->key() == Qt::Key_S) &&
           !(k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

}  // namespace

KeyRouter::KeyRouter(QWidget& window, KeyHandlers handlers)
    : QObject(&window), window_(window), handlers_(std::move(handlers)) {
    Watch(&window);
}

void KeyRouter::Watch(QObject* widget) {
    widget->installEventFilter(this);
    for (QObject* child : widget->children())
        if (child->isWidgetType()) Watch(child);
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
        case QEvent::ChildAdded: {
            QObject* child = static_cast<QChildEvent*>(e)->child();
            if (child->isWidgetType()) Watch(child);
            return false;
        }
        case QEvent::ShortcutOverride:
            // Take Alt+I and Alt+S as keys, so they toggle at once like I and S.
            if (IsAccelerator(static_cast<QKeyEvent*>(e))) {
                e->accept();
                return true;
            }
            return false;
        case QEvent::KeyPress:
            break;
        default:
            return false;
    }
    // A key the focused control ignores travels on to its parents: look at it once,
    // at the control that gets it first.
    QWidget* first = window_.focusWidget() ? window_.focusWidget() : &window_;
    if (watched != first) return false;
    const auto* k = static_cast<QKeyEvent*>(e);
    handlers_.keyDown(k->key(), k->modifiers());
    if (IsAccelerator(k) && handlers_.accelerator(k->key())) return true;
    // An Alt combination types no character (Alt+H is not H); Ctrl combinations
    // arrive as control characters, which the handler tells apart itself.
    if (k->modifiers() & Qt::AltModifier) return false;
    return k->text().size() == 1 && handlers_.keyPress(k->text().at(0));
}

}  // namespace vistrel
