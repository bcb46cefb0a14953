/*
 * Builds the main window's controls as children of the form, sets their stacking and tab order,
 * gives the check boxes and zoom buttons the design style, and places everything scaled to a
 * pixels-per-inch value. Build must run before PlaceControls, which uses the pointers it fills.
 * Read-out labels pass their text to screen readers as a value, announcing a change at once or,
 * within kAnnounceMs of the last announcement, once the wait runs out with whatever text is
 * current then.
 */
#include "mag/form1_ui.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>

#include "mag/logic/design_scale.h"
#include "platform/design_font.h"

namespace vistrel {
namespace {

QRect AsRect(Place p) {
    return {p.left, p.top, p.width, p.height};
}

// Filling its own background is what makes a palette Window colour set on the panel visible, as
// the colour swatch needs.
QFrame* MakePanel(QWidget* parent, const char* name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    return panel;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    // Opaque, so a read-out label that the layout slides beneath it stays hidden.
    box->setAutoFillBackground(true);
    return box;
}

// Timer1 keeps this 1000 ms until the first pass restarts it at the pass interval, and the form
// tells by that interval whether it has done so.
QTimer* MakeTimer(QObject* parent, const char* name) {
    auto* timer = new QTimer(parent);
    timer->setObjectName(QLatin1String(name));
    timer->setInterval(1000);  // a timer's default until the window sets its own
    timer->start();
    return timer;
}

// A string_view need not end in a null, so its length is passed.
QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A read-out's current text is its value; its fixed name says what it reads.
class ReadoutAccessible : public QAccessibleWidget {
  public:
    explicit ReadoutAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    // Only the Value text is the label's current text; the name and the rest come from the base
    // class.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// Returning null for any other object lets Qt try its other factories and its defaults.
QAccessibleInterface* ReadoutInterface(const QString&, QObject* object) {
    auto* label = qobject_cast<ReadoutLabel*>(object);
    return label ? new ReadoutAccessible(label) : nullptr;
}

}  // namespace

ReadoutLabel::ReadoutLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // The function-local static installs the factory once, when the first read-out label is made.
    static const bool factoryInstalled = (QAccessible::installFactory(ReadoutInterface), true);
    (void)factoryInstalled;
    pending_.setSingleShot(true);
    connect(&pending_, &QTimer::timeout, this, &ReadoutLabel::Announce);
    clock_.start();
}

void ReadoutLabel::SetReadout(const QString& text) {
    if (text == this->text()) return;
    setText(text);
    if (pending_.isActive()) return;  // the waiting announcement will carry this text
    // The time left until kAnnounceMs have passed since the last announcement; with an
    // announcement at 1000 ms, a change at 1200 ms and kAnnounceMs of 500, the timer waits 300 ms.
    const qint64 wait = lastAnnounce_ + kAnnounceMs - clock_.elapsed();
    if (wait <= 0)
        Announce();
    else
        pending_.start(int(wait));
}

void ReadoutLabel::Announce() {
    // A text that changed and changed back before the announcement is not said again.
    if (text() == announced_) return;
    announced_ = text();
    lastAnnounce_ = clock_.elapsed();
    QAccessibleValueChangeEvent event(this, announced_);
    QAccessible::updateAccessibility(&event);
    emit Announced(announced_);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    // Only a left-button release inside the label counts, so dragging off it cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

void Form1Ui::Build(QWidget* form, const Bitmap& view) {
    Panel1 = MakePanel(form, "Panel1");
    Image1 = new ViewWidget(view, Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));

    Panel2 = MakePanel(form, "Panel2");
    cbontop = MakeCheckBox(Panel2, "cbontop", QStringLiteral("&Stay on top"));
    cbinterpolate = MakeCheckBox(Panel2, "cbinterpolate", QStringLiteral("&Interpolate"));

    // The frame around the zoom buttons; the buttons are its siblings, not its items.
    RadioGroup1 = new QGroupBox(QStringLiteral("Zoom "), Panel2);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setFocusPolicy(Qt::NoFocus);
    // Radio buttons sharing Panel2 as parent are exclusive among themselves, as Qt's
    // auto-exclusive buttons are.
    for (std::size_t i = 0; i < kZoomTable.size(); ++i) {
        zoom[i] = new QRadioButton(Text(kZoomTable[i].caption), Panel2);
        zoom[i]->setObjectName(Text(kZoomTable[i].name));
    }

    Button1 = new QPushButton(QStringLiteral("?"), Panel2);
    Button1->setObjectName(QStringLiteral("Button1"));

    cursorcheckbox = MakeCheckBox(Panel2, "cursorcheckbox", QStringLiteral("Show cursor"));
    colpanel = MakePanel(Panel2, "colpanel");

    rgblabel = new ClickableLabel(QStringLiteral("rgblabel"), Panel2);
    rgblabel->setObjectName(QStringLiteral("rgblabel"));
    xyLabel = new ReadoutLabel(QStringLiteral("xyLabel"), Panel2);
    xyLabel->setObjectName(QStringLiteral("xyLabel"));
    xyLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The labels lie beneath the windowed controls where they meet.
    rgblabel->lower();
    xyLabel->lower();
    RadioGroup1->lower();

    QWidget::setTabOrder(Panel1, Panel2);
    // std::exchange links previous to each zoom button in turn and then moves on, so the chain
    // runs cbinterpolate, the zoom buttons in table order, Button1.
    QWidget* previous = cbinterpolate;
    QWidget::setTabOrder(cbontop, cbinterpolate);
    for (QRadioButton* button : zoom) QWidget::setTabOrder(std::exchange(previous, button), button);
    QWidget::setTabOrder(previous, Button1);
    QWidget::setTabOrder(Button1, cursorcheckbox);

    // QWidget::setStyle does not take ownership, so the form, as parent, deletes the style.
    style = new DesignStyle();
    style->setParent(form);
    for (QWidget* w : std::initializer_list<QWidget*>{cbontop, cbinterpolate, cursorcheckbox})
        w->setStyle(style);
    for (QRadioButton* button : zoom) button->setStyle(style);
    // The design pixels per inch first; the form lays the controls out again for its monitor.
    PlaceControls(form, kDesignPpi);
    Timer1 = MakeTimer(form, "Timer1");
    Timer2 = MakeTimer(form, "Timer2");
}

void Form1Ui::PlaceControls(QWidget* form, int ppi) {
    auto place = [ppi](QWidget* w, const Place& designed) {
        w->setGeometry(AsRect(ScalePlace(designed, ppi)));
    };
    const int fontPixels = ScaleToPpi(design::kFontPixels, ppi);
    form->setFont(DesignFont(fontPixels));
    // The style's marks and gaps are rescaled along with the font and places.
    if (style) style->SetPpi(ppi);
    Button1->setFont(DesignFont(fontPixels, true));
    place(Panel1, design::kPanel1);
    place(Image1, design::kImage1);
    place(Panel2, design::kPanel2);
    place(cbontop, design::kCbOnTop);
    place(cbinterpolate, design::kCbInterpolate);
    place(RadioGroup1, design::kRadioGroup1);
    for (std::size_t i = 0; i < kZoomTable.size(); ++i) place(zoom[i], kZoomTable[i].place);
    place(Button1, design::kButton1);
    place(cursorcheckbox, design::kCursorCheckBox);
    place(colpanel, design::kColPanel);
    place(rgblabel, design::kRgbLabel);
    place(xyLabel, design::kXyLabel);
}

// Null when ZoomIndex finds no entry for the code.
QRadioButton* Form1Ui::ZoomButtonFor(int code) const {
    const int index = ZoomIndex(code);
    return index < 0 ? nullptr : zoom[static_cast<std::size_t>(index)];
}

}  // namespace vistrel
