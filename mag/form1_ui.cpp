#include "mag/form1_ui.h"

#include <QMouseEvent>

#include "platform/design_font.h"

namespace vistrel {
namespace {

QRect AsRect(Place p) {
    return {p.left, p.top, p.width, p.height};
}

QFrame* MakePanel(QWidget* parent, const char* name, Place place) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    panel->setGeometry(AsRect(place));
    return panel;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption, Place place) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(AsRect(place));
    // Opaque, so a read-out label that the layout slides beneath it stays hidden.
    box->setAutoFillBackground(true);
    return box;
}

QTimer* MakeTimer(QObject* parent, const char* name) {
    auto* timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(1000);  // a timer's default until the window sets its own
    timer->start();
    return timer;
}

QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

}  // namespace

void ClickableLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

void Form1Ui::Build(QWidget* form, const Bitmap& view) {
    Panel1 = MakePanel(form, "Panel1", design::kPanel1);
    Image1 = new ViewWidget(view, Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(AsRect(design::kImage1));

    Panel2 = MakePanel(form, "Panel2", design::kPanel2);
    cbontop = MakeCheckBox(Panel2, "cbontop", QStringLiteral("&Stay on top"), design::kCbOnTop);
    cbinterpolate = MakeCheckBox(Panel2, "cbinterpolate", QStringLiteral("&Interpolate"),
                                 design::kCbInterpolate);

    // The frame around the zoom buttons; the buttons are its siblings, not its items.
    RadioGroup1 = new QGroupBox(QStringLiteral("Zoom "), Panel2);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(AsRect(design::kRadioGroup1));
    RadioGroup1->setFocusPolicy(Qt::NoFocus);
    for (std::size_t i = 0; i < kZoomTable.size(); ++i) {
        zoom[i] = new QRadioButton(Text(kZoomTable[i].caption), Panel2);
        zoom[i]->setObjectName(Text(kZoomTable[i].name));
        zoom[i]->setGeometry(AsRect(kZoomTable[i].place));
    }

    Button1 = new QPushButton(QStringLiteral("?"), Panel2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(AsRect(design::kButton1));
    Button1->setFont(DesignFont(design::kFontPixels, true));

    cursorcheckbox = MakeCheckBox(Panel2, "cursorcheckbox", QStringLiteral("Show cursor"),
                                  design::kCursorCheckBox);
    colpanel = MakePanel(Panel2, "colpanel", design::kColPanel);

    rgblabel = new ClickableLabel(QStringLiteral("rgblabel"), Panel2);
    rgblabel->setObjectName(QStringLiteral("rgblabel"));
    rgblabel->setGeometry(AsRect(design::kRgbLabel));
    xyLabel = new QLabel(QStringLiteral("xyLabel"), Panel2);
    xyLabel->setObjectName(QStringLiteral("xyLabel"));
    xyLabel->setGeometry(AsRect(design::kXyLabel));
    xyLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The labels lie beneath the windowed controls where they meet.
    rgblabel->lower();
    xyLabel->lower();
    RadioGroup1->lower();

    QWidget::setTabOrder(Panel1, Panel2);
    QWidget* previous = cbinterpolate;
    QWidget::setTabOrder(cbontop, cbinterpolate);
    for (QRadioButton* button : zoom) QWidget::setTabOrder(std::exchange(previous, button), button);
    QWidget::setTabOrder(previous, Button1);
    QWidget::setTabOrder(Button1, cursorcheckbox);

    Timer1 = MakeTimer(form, "Timer1");
    Timer2 = MakeTimer(form, "Timer2");
}

QRadioButton* Form1Ui::ZoomButtonFor(int code) const {
    const int index = ZoomIndex(code);
    return index < 0 ? nullptr : zoom[static_cast<std::size_t>(index)];
}

}  // namespace vistrel
