/*
 * Edits a toolbar control's bands through a Qt dialog that works on the live control, not on a
 * copy. An edit builds a new item list for the chosen band and hands it to Store, which writes it
 * to the band and refills the list widget. List rows and band items therefore match by index, and
 * a row number serves as an item position. The layout of the bands is copied at construction, so
 * OK has nothing left to apply while Cancel writes that copy back.
 */
#include "platform/toolbar/customize_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

namespace quella::toolbar {

namespace {

constexpr int NameRole = Qt::UserRole + 1;

// Drops the access-key mark: an ampersand goes when another character follows it, but the first of
// a doubled pair stays. So "&File" gives "File" and "Save && &Exit" gives "Save & Exit". A final
// ampersand has nothing after it to mark and is kept.
std::string Plain(const std::string& caption)
{
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] != '&') continue;
        out += caption[i];
    }
    return out;
}

}  // namespace

BandLayout CurrentBandLayout(const ToolbarControl& control)
{
    BandLayout out;
    for (const std::string& name : control.bandNames())
        if (const Band* b = control.band(name)) out[name] = b->items();
    return out;
}

// The snapshot for Cancel is taken in the initializer list, before any edit can reach the control.
// The signals are connected only after the band box is filled, so Fill does not run while items_
// is still null; the first filling is the explicit call at the end.
CustomizeDialog::CustomizeDialog(ToolbarControl& control, BandLayout builtIn, QWidget* parent)
    : control_(control), builtIn_(std::move(builtIn)), atOpen_(CurrentBandLayout(control)), dialog_(new QDialog(parent))
{
    dialog_->setObjectName(QStringLiteral("frmCustomizeToolbar"));
    dialog_->setWindowTitle(QStringLiteral("Customize Toolbar"));
    auto* grid = new QGridLayout(dialog_);
    auto* bandLabel = new QLabel(QStringLiteral("&Band:"));
    grid->addWidget(bandLabel, 0, 0);
    bands_ = new QComboBox;
    bands_->setObjectName(QStringLiteral("cboBand"));
    // The label's access key reaches the list (and the ampersand is not shown).
    bandLabel->setBuddy(bands_);
    for (const std::string& name : control_.bandNames()) {
        const Band* b = control_.band(name);
        if (!b || b->Type() == BandType::MenuBar) continue;
        bands_->addItem(QString::fromStdString(name), QString::fromStdString(name));
    }
    grid->addWidget(bands_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Tools on the band:")), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Tools you can add:")), 1, 2);
    items_ = new QListWidget;
    items_->setObjectName(QStringLiteral("lstBandItems"));
    tools_ = new QListWidget;
    tools_->setObjectName(QStringLiteral("lstTools"));
    grid->addWidget(items_, 2, 0, 5, 2);
    grid->addWidget(tools_, 2, 2, 5, 1);
    auto* add = new QPushButton(QStringLiteral("<< &Add"));
    auto* separator = new QPushButton(QStringLiteral("Add &Separator"));
    auto* remove = new QPushButton(QStringLiteral("&Remove >>"));
    auto* reset = new QPushButton(QStringLiteral("R&eset"));
    grid->addWidget(add, 2, 3);
    grid->addWidget(separator, 3, 3);
    grid->addWidget(remove, 4, 3);
    grid->addWidget(reset, 5, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    grid->addWidget(buttons, 7, 0, 1, 4);
    dialog_->resize(640, 420);

    QObject::connect(bands_, &QComboBox::currentIndexChanged, dialog_, [this](int) { Fill(); });
    QObject::connect(add, &QPushButton::clicked, dialog_, [this] {
        if (QListWidgetItem* t = tools_->currentItem()) AddTool(t->data(NameRole).toString().toStdString());
    });
    QObject::connect(tools_, &QListWidget::itemDoubleClicked, dialog_,
                     [this](QListWidgetItem* t) { AddTool(t->data(NameRole).toString().toStdString()); });
    QObject::connect(separator, &QPushButton::clicked, dialog_, [this] { AddSeparator(); });
    QObject::connect(remove, &QPushButton::clicked, dialog_, [this] { RemoveSelected(); });
    QObject::connect(reset, &QPushButton::clicked, dialog_, [this] { Reset(); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog_, [this] { Accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog_, [this] { Cancel(); });
    // Closing by the title bar or Esc is a Cancel.
    QObject::connect(dialog_, &QDialog::rejected, dialog_, [this] {
        // Cancel itself ends in reject(), which raises this signal again; closed_ stops the second
        // round.
        if (!closed_) Cancel();
    });
    FillTools();
    Fill();
}

CustomizeDialog::~CustomizeDialog() { delete dialog_; }

void CustomizeDialog::FillTools()
{
    tools_->clear();
    std::vector<const Tool*> tools;
    for (const std::string& name : control_.toolNames()) {
        const Tool* t = control_.tool(name);
        if (!t || !t->Customizable() || Plain(t->Caption()).empty()) continue;
        tools.push_back(t);
    }
    // A stable sort keeps the tools of one category in the order of toolNames(); tools without a
    // category come first.
    std::stable_sort(tools.begin(), tools.end(),
                     [](const Tool* a, const Tool* b) { return a->Category() < b->Category(); });
    for (const Tool* t : tools) {
        std::string text = Plain(t->Caption());
        if (!t->Category().empty()) text = t->Category() + ": " + text;
        auto* item = new QListWidgetItem(QString::fromStdString(text), tools_);
        // The name travels with the row because the shown text, such as "Edit: Copy", need not be
        // unique and has lost its ampersands.
        item->setData(NameRole, QString::fromStdString(t->Name()));
    }
}

void CustomizeDialog::Fill()
{
    // clear() drops the selection, so the row is remembered first and restored below if the new
    // list is long enough.
    const int row = items_->currentRow();
    items_->clear();
    for (const Band::Item& i : Items()) {
        std::string text;
        bool hidden = false;
        if (i.kind == Band::Item::Kind::Separator) {
            text = "----------";
        } else if (i.kind == Band::Item::Kind::Band) {
            const Band* b = control_.band(i.name);
            text = (b && !b->Caption().empty() ? Plain(b->Caption()) : i.name) + " >";
        } else {
            const Tool* t = control_.tool(i.name);
            text = t ? Plain(t->Caption()) : i.name;
            // A tool the program keeps hidden (an unused recent-project slot)
            // keeps its row, so rows and band items stay one to one, unseen.
            hidden = t && !t->Visible() && !t->Customizable();
        }
        items_->addItem(QString::fromStdString(text));
        items_->item(items_->count() - 1)->setHidden(hidden);
    }
    if (row >= 0 && row < items_->count()) items_->setCurrentRow(row);
}

std::vector<Band::Item> CustomizeDialog::Items() const
{
    const Band* b = control_.band(ChosenBand());
    return b ? b->items() : std::vector<Band::Item>{};
}

// Writes an edited list to the chosen band. setItems throws std::invalid_argument for an unknown
// name before it changes anything. The selection is set after Fill, which would otherwise leave
// the old row number current; -1 selects nothing.
void CustomizeDialog::Store(std::vector<Band::Item> items, int select)
{
    Band* b = control_.band(ChosenBand());
    if (!b) return;
    b->setItems(std::move(items));
    Fill();
    items_->setCurrentRow(select);
}

bool CustomizeDialog::ChooseBand(const std::string& band)
{
    const int i = bands_->findData(QString::fromStdString(band));
    if (i < 0) return false;
    bands_->setCurrentIndex(i);
    return true;
}

std::string CustomizeDialog::ChosenBand() const { return bands_->currentData().toString().toStdString(); }

void CustomizeDialog::SelectItem(int row) { items_->setCurrentRow(row); }

bool CustomizeDialog::AddTool(const std::string& tool)
{
    if (!control_.tool(tool) || !control_.band(ChosenBand())) return false;
    std::vector<Band::Item> items = Items();
    // With row 1 selected among three items the new one goes to position 2; with nothing selected
    // it goes to 3, the end. Store then selects it, so repeated additions line up one after
    // another.
    const int at = items_->currentRow() < 0 ? static_cast<int>(items.size()) : items_->currentRow() + 1;
    items.insert(items.begin() + at, {Band::Item::Kind::Tool, tool});
    Store(std::move(items), at);
    return true;
}

bool CustomizeDialog::AddSeparator()
{
    if (!control_.band(ChosenBand())) return false;
    std::vector<Band::Item> items = Items();
    const int at = items_->currentRow() < 0 ? static_cast<int>(items.size()) : items_->currentRow() + 1;
    items.insert(items.begin() + at, {Band::Item::Kind::Separator, {}});
    Store(std::move(items), at);
    return true;
}

bool CustomizeDialog::RemoveSelected()
{
    std::vector<Band::Item> items = Items();
    const int row = items_->currentRow();
    if (row < 0 || row >= static_cast<int>(items.size())) return false;
    items.erase(items.begin() + row);
    // Removing row 2 of three leaves two items and selects min(2, 1) = 1. Removing the only item
    // gives -1, no selection.
    Store(std::move(items), std::min(row, static_cast<int>(items.size()) - 1));
    return true;
}

// Affects the chosen band alone, and Cancel can still undo it. A band absent from builtIn_ is
// emptied.
void CustomizeDialog::Reset()
{
    const auto it = builtIn_.find(ChosenBand());
    Store(it == builtIn_.end() ? std::vector<Band::Item>{} : it->second, -1);
}

void CustomizeDialog::Accept()
{
    closed_ = true;
    dialog_->accept();
}

// closed_ is set before reject() so that the rejected handler does not call back here.
void CustomizeDialog::Cancel()
{
    closed_ = true;
    for (const auto& [name, items] : atOpen_)
        if (Band* b = control_.band(name)) b->setItems(items);
    dialog_->reject();
}

// Hidden rows are included, so the positions match the band's items.
std::vector<std::string> CustomizeDialog::ItemTexts() const
{
    std::vector<std::string> out;
    for (int i = 0; i < items_->count(); ++i) out.push_back(items_->item(i)->text().toStdString());
    return out;
}

std::vector<std::string> CustomizeDialog::ToolNames() const
{
    std::vector<std::string> out;
    for (int i = 0; i < tools_->count(); ++i) out.push_back(tools_->item(i)->data(NameRole).toString().toStdString());
    return out;
}

bool CustomizeDialog::Run()
{
    // Cleared for each showing, so that Esc or the title bar counts as Cancel again after an
    // earlier close. The snapshot is not renewed: Cancel goes back to the state at construction.
    closed_ = false;
    return dialog_->exec() == QDialog::Accepted;
}

}  // namespace quella::toolbar
