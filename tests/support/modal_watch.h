// Closing the modal windows that commands open, from inside their modal runs.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace vistrel::testing {

// Once the next modal window is up, hands it to `look` and closes it.
inline void WhenModalOpens(std::function<void(QWidget*)> look) {
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, look] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        poll->stop();
        look(modal);
        modal->close();
        poll->deleteLater();
    });
    poll->start();
}

// Counts the modal windows that open while it lives, and closes each at once.
class ModalCounter : public QObject {
  public:
    ModalCounter() { qApp->installEventFilter(this); }
    int opened = 0;
    std::function<void(QWidget*)> look;  // called with each as it opens

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (e->type() == QEvent::Show && w && w->isWindow() && w->isModal()) {
            ++opened;
            if (look) look(w);
            QTimer::singleShot(0, w, &QWidget::close);
        }
        return false;
    }
};

}  // namespace vistrel::testing
