// The About dialog: the program's name and version, credits, three links, and
// a button that shows the help text.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "about/url_label.h"

namespace vistrel {

class TAboutForm : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutForm(QWidget* owner);

    void OKButtonClick();
    void Button1Click();

    QPushButton* OKButton;
    QFrame* Bevel1;
    QLabel* Label10;
    TURLLabel* URLHomePage;
    QLabel* Label11;
    TURLLabel* URLMail;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label1;
    TURLLabel* URLLabel1;
    QPushButton* Button1;
    QLabel* Label2;

  protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    void CentreFrame();
    void CentreOnceFramed();
    // From showing until the window manager has framed the dialog, when it is
    // centred again by its whole frame.
    QTimer framePoll_;
    int framePolls_ = 0;
};

// Shows the help text in the program's message box: captioned "Vistrel", no
// icon, one OK button, one line of text for each line of the help.
void ShowHelpText(QWidget* parent);

// The help text as the message box shows it: the carriage returns as line breaks.
QString HelpTextForDisplay();

}  // namespace vistrel
