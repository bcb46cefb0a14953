// The About dialog: the program's name and version, credits, three links, and
// a button that shows the help text.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMargins>
#include <QPoint>
#include <QPushButton>

#include "about/frame_watch.h"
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
    // Centred on the screen by its whole frame, as far as the frame is known.
    void CentreFrame();
    // The window manager framed the dialog, or framed it anew: centred again,
    // however late that comes, until the user has moved it.
    void FollowFrame();

    FrameWatch frameWatch_{*this};
    bool followingFrame_ = false;  // from showing until the user moves it
    QMargins centredMargins_;      // the frame the last centring knew of
    QPoint centredAt_;             // where the last centring put the frame
    bool arrived_ = false;         // the frame has been seen there since
};

// Shows the help text in the program's message box: captioned "Vistrel", no
// icon, one OK button, one line of text for each line of the help.
void ShowHelpText(QWidget* parent);

// The help text as the message box shows it: the carriage returns as line breaks.
QString HelpTextForDisplay();

}  // namespace vistrel
