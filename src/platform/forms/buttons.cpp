#include "platform/forms/buttons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "platform/forms/form.h"
#include "platform/forms/keys.h"

namespace quella::forms {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

std::string captionWithoutAccessKey(const std::string& caption)
{
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

// ---- Label -----------------------------------------------------------------

Label::Label(Container& parent, std::string name, int index) : Control(parent, std::move(name), index)
{
    label_ = new QLabel(parent.clientWidget());
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setFocusPolicy(Qt::NoFocus);
    attach(label_);
}

void Label::refresh()
{
    label_->setText(hasBuddy_ ? q(caption_) : q(captionWithoutAccessKey(caption_)));
    if (autoSize_) label_->adjustSize();
}

void Label::setCaption(const std::string& c)
{
    caption_ = c;
    refresh();
}

void Label::setAlignment(Alignment a)
{
    alignment_ = a;
    Qt::Alignment h = Qt::AlignLeft;
    if (a == Alignment::Right) h = Qt::AlignRight;
    if (a == Alignment::Center) h = Qt::AlignHCenter;
    label_->setAlignment(h | Qt::AlignTop);
}

void Label::setWordWrap(bool on) { label_->setWordWrap(on); }
void Label::setAutoSize(bool on)
{
    autoSize_ = on;
    refresh();
}
void Label::setOpaque(bool on) { label_->setAutoFillBackground(on); }
void Label::setBorder(bool on) { label_->setFrameShape(on ? QFrame::Box : QFrame::NoFrame); }

void Label::setBuddy(Control& c)
{
    hasBuddy_ = true;
    label_->setBuddy(c.widget());
    refresh();
}

void Label::copyFrom(const Control& other)
{
    Control::copyFrom(other);
    if (auto* o = dynamic_cast<const Label*>(&other)) {
        autoSize_ = o->autoSize_;
        setAlignment(o->alignment_);
        label_->setWordWrap(o->label_->wordWrap());
        label_->setFrameShape(o->label_->frameShape());
        setCaption(o->caption_);
    }
}

// ---- Frame -----------------------------------------------------------------

Frame::Frame(Container& parent, std::string name, int index) : Control(parent, std::move(name), index)
{
    box_ = new QGroupBox(parent.clientWidget());
    box_->setFocusPolicy(Qt::NoFocus);
    attach(box_);
}

void Frame::setCaption(const std::string& c)
{
    caption_ = c;
    box_->setTitle(q(c));
}

void Frame::setBorder(bool on) { box_->setFlat(!on); }

// ---- CommandButton ---------------------------------------------------------

CommandButton::CommandButton(Container& parent, std::string name, int index) : Control(parent, std::move(name), index)
{
    button_ = new QPushButton(parent.clientWidget());
    button_->setAutoDefault(false);
    QObject::connect(button_, &QPushButton::clicked, button_, [this] { Click(); });
    attach(button_);
}

CommandButton::~CommandButton()
{
    if (Form* f = form()) {
        if (f->defaultButton() == this) f->setDefaultButton(nullptr);
        if (f->cancelButton() == this) f->setCancelButton(nullptr);
    }
}

void CommandButton::setCaption(const std::string& c)
{
    caption_ = c;
    button_->setText(q(c));
}

bool CommandButton::Default() const { return form() && form()->defaultButton() == this; }

void CommandButton::setDefault(bool on)
{
    Form* f = form();
    if (!f) return;
    if (on) {
        if (CommandButton* old = f->defaultButton(); old && old != this) old->button_->setDefault(false);
        f->setDefaultButton(this);
    } else if (f->defaultButton() == this) {
        f->setDefaultButton(nullptr);
    }
    button_->setDefault(on);
}

bool CommandButton::Cancel() const { return form() && form()->cancelButton() == this; }

void CommandButton::setCancel(bool on)
{
    Form* f = form();
    if (!f) return;
    if (on)
        f->setCancelButton(this);
    else if (f->cancelButton() == this)
        f->setCancelButton(nullptr);
}

void CommandButton::setPicture(const QPixmap& p) { button_->setIcon(QIcon(p)); }

void CommandButton::doClick()
{
    if (!Enabled()) return;
    Click();
}

bool CommandButton::applyChar(int charCode, QKeyEvent& original)
{
    if (charCode == Key::Return) {
        doClick();
        return true;
    }
    return Control::applyChar(charCode, original);
}

void CommandButton::copyFrom(const Control& other)
{
    Control::copyFrom(other);
    if (auto* o = dynamic_cast<const CommandButton*>(&other)) setCaption(o->caption_);
}

// ---- ImageButton -----------------------------------------------------------

ImageButton::ImageButton(Container& parent, std::string name, int index) : Control(parent, std::move(name), index)
{
    button_ = new QToolButton(parent.clientWidget());
    button_->setAutoRaise(true);
    QObject::connect(button_, &QToolButton::clicked, button_, [this] { Click(); });
    attach(button_);
}

void ImageButton::setPicture(const QPixmap& p)
{
    button_->setIcon(QIcon(p));
    button_->setIconSize(p.size());
}
void ImageButton::setCaption(const std::string& c) { button_->setToolTip(q(c)); }
bool ImageButton::Value() const { return button_->isChecked(); }
void ImageButton::setValue(bool down) { button_->setChecked(down); }
void ImageButton::doClick()
{
    if (Enabled()) button_->click();
}

// ---- CheckBox --------------------------------------------------------------

CheckBox::CheckBox(Container& parent, std::string name, int index) : Control(parent, std::move(name), index)
{
    box_ = new QCheckBox(parent.clientWidget());
    QObject::connect(box_, &QCheckBox::clicked, box_, [this] {
        if (settingByCode_) return;
        // A user click from grayed goes to checked or unchecked, never back to grayed.
        if (box_->isTristate()) {
            ++settingByCode_;
            const bool wasPartial = box_->checkState() == Qt::PartiallyChecked;
            box_->setTristate(false);
            if (wasPartial) box_->setCheckState(Qt::Checked);
            --settingByCode_;
        }
        Click();
    });
    attach(box_);
}

void CheckBox::setCaption(const std::string& c)
{
    caption_ = c;
    box_->setText(q(c));
}

int CheckBox::Value() const
{
    switch (box_->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void CheckBox::setValue(int v)
{
    if (v < 0 || v > 2) v = v ? 1 : 0;
    if (v == Value()) return;
    ++settingByCode_;
    box_->setTristate(v == 2);
    box_->setCheckState(v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    --settingByCode_;
    Click();
}

void CheckBox::copyFrom(const Control& other)
{
    Control::copyFrom(other);
    if (auto* o = dynamic_cast<const CheckBox*>(&other)) {
        setCaption(o->caption_);
        ++settingByCode_;
        box_->setTristate(o->box_->isTristate());
        box_->setCheckState(o->box_->checkState());
        --settingByCode_;
    }
}

// ---- OptionButton ----------------------------------------------------------

namespace {
// The option buttons of one container form one group, apart from those of the
// frames inside it (Qt's own grouping would take every button beneath).
QButtonGroup* optionGroupOf(QWidget* container)
{
    static const QString kName = QStringLiteral("quellaOptionGroup");
    auto* group = container->findChild<QButtonGroup*>(kName, Qt::FindDirectChildrenOnly);
    if (!group) {
        group = new QButtonGroup(container);
        group->setObjectName(kName);
    }
    return group;
}
}  // namespace

OptionButton::OptionButton(Container& parent, std::string name, int index) : Control(parent, std::move(name), index)
{
    button_ = new QRadioButton(parent.clientWidget());
    optionGroupOf(parent.clientWidget())->addButton(button_);
    QObject::connect(button_, &QRadioButton::toggled, button_, [this](bool on) {
        if (on && !settingByCode_) Click();
    });
    attach(button_);
}

void OptionButton::setCaption(const std::string& c)
{
    caption_ = c;
    button_->setText(q(c));
}

bool OptionButton::Value() const { return button_->isChecked(); }

void OptionButton::setValue(bool v)
{
    if (v == Value()) return;
    ++settingByCode_;
    if (v) {
        button_->setChecked(true);
    } else {
        QButtonGroup* group = button_->group();
        if (group) group->setExclusive(false);
        button_->setChecked(false);
        if (group) group->setExclusive(true);
    }
    --settingByCode_;
    if (v) Click();
}

void OptionButton::copyFrom(const Control& other)
{
    Control::copyFrom(other);
    if (auto* o = dynamic_cast<const OptionButton*>(&other)) setCaption(o->caption_);
}

}  // namespace quella::forms
