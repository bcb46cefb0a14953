// A hyperlink label: blue at rest, red and underlined under the pointer, a hand
// pointer and a tooltip; a click opens its address with the desktop's handler.
#pragma once

#include <QLabel>
#include <QUrl>

namespace vistrel {

class LinkLabel : public QLabel {
    Q_OBJECT
  public:
    enum LinkKind { WebPage, Mail };

    LinkLabel(const QString& caption, LinkKind type, const QString& hint, QWidget* parent);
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

    LinkKind type_;
    bool highlighted_ = false;
};

}  // namespace vistrel
