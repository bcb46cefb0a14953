// Routes the keys typed anywhere in the main window to the window's own key
// handlers before the focused control sees them: the key itself, then the I and
// S accelerators, then the typed character.
#pragma once

#include <QChar>
#include <QObject>
#include <QWidget>

#include <functional>

namespace vistrel {

struct KeyHandlers {
    // Every key press, with the modifiers held.
    std::function<void(int key, Qt::KeyboardModifiers modifiers)> keyDown;
    // An accelerator key; true when it was taken (the control does not get it).
    std::function<bool(int key)> accelerator;
    // A typed character; true when it was taken.
    std::function<bool(QChar key)> keyPress;
};

class KeyRouter : public QObject {
  public:
    // Watches `window` and every control in it, now and later.
    KeyRouter(QWidget& window, KeyHandlers handlers);

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    void Watch(QObject* widget);

    QWidget& window_;
    KeyHandlers handlers_;
};

}  // namespace vistrel
