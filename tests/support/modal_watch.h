// Closing the modal windows that commands open, from inside their modal runs.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

namespace vistrel::testing {

// Once the next modal window is up (its showing, inside its modal run), hands it
// to `look` and closes it.
inline void WhenModalOpens(std::function<void(QWidget*)> look) {
    class Watch : public QObject {
      public:
        explicit Watch(std::function<void(QWidget*)> look) : QObject(qApp), look_(std::move(look)) {
            qApp->installEventFilter(this);
        }

      protected:
        bool eventFilter(QObject* watched, QEvent* e) override {
            auto* w = qobject_cast<QWidget*>(watched);
            if (!done_ && e->type() == QEvent::Show && w && w->isWindow() && w->isModal()) {
                done_ = true;
                qApp->removeEventFilter(this);
                // Looked at once the modal run has begun, as a user would.
                QTimer::singleShot(0, w, [this, w] {
                    look_(w);
                    w->close();
                    deleteLater();
                });
            }
            return false;
        }

      private:
        std::function<void(QWidget*)> look_;
        bool done_ = false;
    };
    new Watch(std::move(look));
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
