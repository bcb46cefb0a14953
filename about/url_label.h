// A hyperlink label: blue at rest, red and underlined under the pointer, a hand
// pointer and a tooltip; a click opens its address with the desktop's handler.
#pragma once

#include <QLabel>
#include <QUrl>

namespace vistrel {

class TURLLabel : public QLabel {
    Q_OBJECT
  public:
    enum LabelType { hmHTTP, hmMAIL };

    TURLLabel(const QString& caption, LabelType type, const QString& hint, QWidget* parent);
    // The address a click opens: the scheme for the type, then the caption.
    QUrl Url() const;
    bool Highlighted() const { return highlighted_; }

  signals:
    // Emitted with the address just before it is handed to the desktop.
    void opening(const QUrl& url);

  protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    void SetHighlighted(bool on);

    LabelType type_;
    bool highlighted_ = false;
};

}  // namespace vistrel
