// Closing the modal windows that commands open, from inside their modal runs.
#pragma once

#include <QApplication>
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

}  // namespace vistrel::testing
