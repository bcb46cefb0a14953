#include "mag/magnifier_controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "design/design_font.h"
#include "logic/design_scale.h"

namespace vistrel {
namespace {

QRect AsRect(Place p) {
    return {p.left, p.top, p.width, p.height};
}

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

QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A read-out's current text is its value; its fixed name says what it reads.
class ReadoutAccessible : public QAccessibleWidget {
  public:
    explicit ReadoutAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return static_cast<const QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    // The widget that paints its inside is no part of what a reader hears.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

QAccessibleInterface* ReadoutInterface(const QString&, QObject* object) {
    auto* label = qobject_cast<ReadoutLabel*>(object);
    return label ? new ReadoutAccessible(label) : nullptr;
}

// The texts of the colour read-out that no other text of it is wider than: each
// form with its widest digits.
QStringList WidestColourTexts() {
    QStringList texts;
    for (QChar d : QStringLiteral("0123456789"))
        texts << QStringLiteral("RGB: %1,%1,%1").arg(QString(3, d));
    for (QChar d : QStringLiteral("0123456789ABCDEF")) texts << QLatin1Char('#') + QString(6, d);
    return texts;
}

}  // namespace

QSize ReadoutBoxSize(const QFont& font, const QStringList& texts) {
    // A label's own measure of one line, so the box is what it would size itself to.
    QLabel probe;
    probe.setFont(font);
    QSize size;
    for (const QString& text : texts) {
        probe.setText(text);
        size = size.expandedTo(probe.sizeHint());
    }
    // Room for a glyph whose ink reaches past its advance.
    return size + QSize(2, 0);
}

namespace {

int TextWidth(const QLabel& label) {
    if (label.text().isEmpty()) return 0;
    return label.fontMetrics()
        .boundingRect(QRect(0, 0, 2000, 2000), int(label.alignment()), label.text())
        .width();
}

}  // namespace

namespace {

// The inside of a read-out's box: the panel's background and the text.
class ReadoutInside : public QWidget {
  public:
    explicit ReadoutInside(ReadoutLabel* label) : QWidget(label), label_(label) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().brush(QPalette::Window));
        label_->DrawText(painter, rect());
    }

  private:
    ReadoutLabel* label_;
};

}  // namespace

ReadoutLabel::ReadoutLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent), inside_(new ReadoutInside(this)) {
    connect(this, &QObject::objectNameChanged, inside_, [this](const QString& name) {
        inside_->setObjectName(name + QLatin1String("Inside"));
    });
    static const bool factoryInstalled = (QAccessible::installFactory(ReadoutInterface), true);
    (void)factoryInstalled;
    setContentsMargins(0, 1, 0, 1);
    setTextFormat(Qt::PlainText);  // numbers and signs, never markup
    pending_.setSingleShot(true);
    connect(&pending_, &QTimer::timeout, this, &ReadoutLabel::Announce);
    clock_.start();
}

void ReadoutLabel::SetReadout(const QString& text) {
    if (text == this->text()) return;
    setText(text);
    inside_->update();  // the label's own repaint leaves out what an opaque child covers
    if (pending_.isActive()) return;  // the waiting announcement will carry this text
    const qint64 wait = lastAnnounce_ + kAnnounceMs - clock_.elapsed();
    if (wait <= 0)
        Announce();
    else
        pending_.start(int(wait));
}

void ReadoutLabel::DrawText(QPainter& painter, const QRect& box) {
    // As a label draws its plain text; from glyphs shaped once where it can.
    const int flags =
        int(QStyle::visualAlignment(Qt::LeftToRight, alignment())) | Qt::TextForceLeftToRight;
    if (isEnabled() && !text().isRightToLeft()) {
        painter.save();
        painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
        const bool drawn = glyphs_.Draw(painter, box, flags, text());
        painter.restore();
        if (drawn) return;
    }
    style()->drawItemText(&painter, box, flags, palette(), isEnabled(), text(), foregroundRole());
}

void ReadoutLabel::paintEvent(QPaintEvent*) {
    // A read-out is its text alone: no frame, margin or indent.
    if (inside_->isVisible()) return;  // the text is the inside's to draw
    QPainter painter(this);
    DrawText(painter, contentsRect());
}

void ReadoutLabel::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    inside_->setGeometry(contentsRect());
}

void ReadoutLabel::Announce() {
    if (text() == announced_) return;
    announced_ = text();
    lastAnnounce_ = clock_.elapsed();
    QAccessibleValueChangeEvent event(this, announced_);
    QAccessible::updateAccessibility(&event);
    emit Announced(announced_);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    const QRect onText(0, 0, TextWidth(*this), height());
    if (e->button() == Qt::LeftButton && onText.contains(e->position().toPoint())) emit clicked();
}

void MagnifierControls::Build(QWidget* form, const Bitmap& view) {
    viewPanel = MakePanel(form, "viewPanel");
    zoomView = new ViewWidget(view, viewPanel);
    zoomView->setObjectName(QStringLiteral("zoomView"));

    controlPanel = MakePanel(form, "controlPanel");
    stayOnTopBox = MakeCheckBox(controlPanel, "stayOnTopBox", QStringLiteral("&Stay on top"));
    interpolateBox = MakeCheckBox(controlPanel, "interpolateBox", QStringLiteral("&Interpolate"));

    // The frame around the zoom buttons; the buttons are its siblings, not its items.
    zoomGroup = new QGroupBox(QStringLiteral("Zoom "), controlPanel);
    zoomGroup->setObjectName(QStringLiteral("zoomGroup"));
    zoomGroup->setFocusPolicy(Qt::NoFocus);
    for (std::size_t i = 0; i < kZoomTable.size(); ++i) {
        zoomButtons[i] = new QRadioButton(Text(kZoomTable[i].caption), controlPanel);
        zoomButtons[i]->setObjectName(Text(kZoomTable[i].name));
    }

    aboutButton = new QPushButton(QStringLiteral("?"), controlPanel);
    aboutButton->setObjectName(QStringLiteral("aboutButton"));

    showCursorBox = MakeCheckBox(controlPanel, "showCursorBox", QStringLiteral("Show cursor"));
    colourSwatch = MakePanel(controlPanel, "colourSwatch");

    colourReadout = new ClickableLabel(QString(), controlPanel);
    colourReadout->setObjectName(QStringLiteral("colourReadout"));
    positionReadout = new ReadoutLabel(QString(), controlPanel);
    positionReadout->setObjectName(QStringLiteral("positionReadout"));
    positionReadout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The labels lie beneath the windowed controls where they meet.
    colourReadout->lower();
    positionReadout->lower();
    zoomGroup->lower();

    QWidget::setTabOrder(viewPanel, controlPanel);
    QWidget* previous = interpolateBox;
    QWidget::setTabOrder(stayOnTopBox, interpolateBox);
    for (QRadioButton* button : zoomButtons)
        QWidget::setTabOrder(std::exchange(previous, button), button);
    QWidget::setTabOrder(previous, aboutButton);
    QWidget::setTabOrder(aboutButton, showCursorBox);

    style = new DesignStyle();
    style->setParent(form);
    for (QWidget* w : std::initializer_list<QWidget*>{stayOnTopBox, interpolateBox, showCursorBox})
        w->setStyle(style);
    for (QRadioButton* button : zoomButtons) button->setStyle(style);
    zoomGroup->setStyle(style);  // its frame drawn as designed, crossing no button
    PlaceControls(form, kDesignPpi);
}

void MagnifierControls::PlaceControls(QWidget* form, int ppi) {
    auto place = [ppi](QWidget* w, const Place& designed) {
        w->setGeometry(AsRect(ScalePlace(designed, ppi)));
    };
    const int fontPixels = ScaleToPpi(design::kFontPixels, ppi);
    form->setFont(DesignFont(fontPixels));
    if (style) style->SetPpi(ppi);
    aboutButton->setFont(DesignFont(fontPixels, true));
    place(viewPanel, design::kViewPanel);
    place(zoomView, design::kView);
    place(controlPanel, design::kControlPanel);
    place(stayOnTopBox, design::kStayOnTopBox);
    place(interpolateBox, design::kInterpolateBox);
    place(zoomGroup, design::kZoomGroup);
    for (std::size_t i = 0; i < kZoomTable.size(); ++i) place(zoomButtons[i], kZoomTable[i].place);
    place(aboutButton, design::kAboutButton);
    place(showCursorBox, design::kShowCursorBox);
    place(colourSwatch, design::kColourSwatch);
    // The read-outs' sizes are fixed, so that no text of theirs asks for a layout.
    const Place colour = ScalePlace(design::kColourReadout, ppi);
    colourReadout->setFixedSize(ReadoutBoxSize(colourReadout->font(), WidestColourTexts()));
    colourReadout->move(colour.left, colour.top);
    const Place position = ScalePlace(design::kPositionReadout, ppi);
    positionReadout->setFixedSize(position.width, position.height);
    positionReadout->move(position.left, position.top);
}

QRadioButton* MagnifierControls::ZoomButtonFor(int code) const {
    const int index = ZoomIndex(code);
    return index < 0 ? nullptr : zoomButtons[static_cast<std::size_t>(index)];
}

}  // namespace vistrel
