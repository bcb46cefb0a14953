// The About dialog: the program's name and version, credits, three links, and
// a button that shows the help text.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "about/link_label.h"

namespace vistrel {

class AboutDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AboutDialog(QWidget* owner);

    void CloseDialog();
    void ShowHelp();

    QPushButton* okButton;
    QFrame* separatorLine;
    QLabel* homePageHeading;
    LinkLabel* homePageLink;
    QLabel* mailHeading;
    LinkLabel* mailLink;
    QLabel* titleLabel;
    QLabel* creditsLabel;
    QLabel* copyrightLabel;
    QLabel* ideasHeading;
    LinkLabel* ideasLink;
    QPushButton* helpButton;
    QLabel* versionLabel;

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
