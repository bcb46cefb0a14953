// Closing the modal windows that commands open, from inside their modal runs.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace vistrel::testing {

// Once the next modal window is up, hands it to `look` and closes it.
inline void WhenModalOpens(std::function<void(QWidget*)> look) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [look, poll] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            look(modal);
            modal->close();
            return;
        }
        QTimer::singleShot(5, *poll);
    };
    QTimer::singleShot(0, *poll);
}

}  // namespace vistrel::testing
