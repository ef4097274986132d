/*
 * Builds, places and closes the two borderless help pop-ups, one with a plain text and one with a
 * list to pick from. Opening either closes the one before it of the same kind, builds a fresh form
 * from the request, loads it, places it by the asking field and shows it. The list's buttons,
 * rows, Escape and clicks outside all end in Finish, which works out the value, hands it to the
 * asking window and then unloads the form. A closed form is kept as retired until the next Build,
 * because closing usually runs inside one of its own events. The closing_ and loading_ flags keep
 * events raised meanwhile from closing twice or picking a row.
 */
#include "help/help_windows.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTreeWidget>
#include <QWidget>
#include <algorithm>
#include <cctype>

#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/forms/textbox.h"
#include "platform/forms/views.h"

namespace quella::help {

namespace {

constexpr forms::Color TooltipBack = forms::rgb(255, 255, 225);
constexpr forms::Color TitleRed = forms::rgb(128, 0, 0);
constexpr forms::Color DescriptionNavy = forms::rgb(0, 0, 128);
constexpr forms::Color HighlightBlue = forms::rgb(0, 120, 215);
// In twips, like the other positions and sizes given to the controls here.
constexpr double ListHeight = 1935;
constexpr int EscapeKey = 27;
constexpr int EnterKey = 13;

void HelpFont(forms::Control& c)
{
    c.setFontName("MS Sans Serif");
    c.setFontSize(8.25);
    c.setFontBold(true);
}

// An "&" in a help text is shown, not taken as an access key.
std::string Literal(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c;
        // "Hose & Pipe" becomes "Hose && Pipe", which a label shows with a single "&".
        if (c == '&') out += '&';
    }
    return out;
}

// The height, in twips, that a word-wrapped label needs for its text at its width.
double WrappedHeight(forms::Screen& screen, forms::Label& label)
{
    auto* l = qobject_cast<QLabel*>(label.widget());
    // Without a QLabel behind it the label keeps the height it has.
    if (!l) return label.Height();
    // Adding 0.5 rounds to the nearest pixel: 3200 twips at 15 a pixel is 213.3 and gives 213.
    const int widthPx = static_cast<int>(label.Width() / screen.TwipsPerPixelX() + 0.5);
    return l->heightForWidth(widthPx) * screen.TwipsPerPixelY();
}

template <class T>
T* Add(std::vector<std::unique_ptr<forms::Control>>& controls, std::unique_ptr<T> c)
{
    // The vector owns the control; the pointer stays good when the vector grows, because only the
    // owners move.
    T* p = c.get();
    controls.push_back(std::move(c));
    return p;
}

}  // namespace

void PlacePopup(forms::Form& form, const HelpRequest& r)
{
    QWidget* w = form.widget();
    if (!w) return;
    Rect anchor{r.anchorLeft, r.anchorTop, r.anchorWidth, r.anchorHeight};
    // A request without an anchor size is placed at the mouse pointer, as if the field were one
    // pixel there.
    if (r.anchorWidth == 0 && r.anchorHeight == 0) {
        const QPoint at = QCursor::pos();
        anchor = {at.x(), at.y(), 1, 1};
    }
    // The screen is the one under the anchor's middle, so a field across two screens goes with its
    // larger part; a middle off every screen falls back to the primary one.
    QScreen* screen = QGuiApplication::screenAt(QPoint(anchor.left + anchor.width / 2, anchor.top + anchor.height / 2));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect g = screen->geometry();
    const QRect a = screen->availableGeometry();
    const QSize size = w->frameGeometry().size();
    // 200 twips in pixels, rounded: at 15 twips a pixel, 13.3 gives 13.
    const int margin = static_cast<int>(200 / form.screen().TwipsPerPixelX() + 0.5);
    const Point p = PlaceBelow(anchor, size.width(), size.height(), {g.x(), g.y(), g.width(), g.height()},
                               {a.x(), a.y(), a.width(), a.height()}, margin);
    w->move(p.x, p.y);
}

// ---------------------------------------------------------------------------
// The text pop-up

HelpTextWindow::HelpTextWindow(forms::Screen& screen) : screen_(screen) {}

HelpTextWindow::~HelpTextWindow()
{
    // The controls go before the forms they sit on, which the members' own destruction releases
    // after this body.
    controls_.clear();
    retiredControls_.clear();
}

// closing_ stays set after a close until the next Open, so a window on its way out already counts
// as closed.
bool HelpTextWindow::IsOpen() const { return form_ && form_->Visible() && !closing_; }

std::string HelpTextWindow::Title() const { return title_ ? title_->Caption() : std::string(); }
std::string HelpTextWindow::Description() const { return description_ ? description_->Caption() : std::string(); }

void HelpTextWindow::Build(const std::optional<TextTopic>& topic, const WidthClasses& widths)
{
    // The last window is released here, never inside its own events.
    retiredControls_.clear();
    retired_.reset();
    form_ = std::make_unique<forms::Form>(screen_, "frmHelp");
    forms::Form& f = *form_;
    f.setBorderStyle(forms::BorderStyle::None);
    f.setKeyPreview(true);
    f.setBackColor(TooltipBack);
    // A key without a topic still gets a window: a third-width one with an empty title and the
    // no-help text.
    const double width = static_cast<double>(widths.Of(topic ? topic->width : WidthClass::Third));
    title_ = Add(controls_, std::make_unique<forms::Label>(f, "lblHelpTitle"));
    HelpFont(*title_);
    title_->setForeColor(TitleRed);
    title_->setAlignment(forms::Alignment::Center);
    title_->Move(0, 100, width, 330);
    title_->setCaption(topic ? Literal(topic->title) : std::string());
    description_ = Add(controls_, std::make_unique<forms::Label>(f, "lblHelpDescription"));
    HelpFont(*description_);
    description_->setForeColor(DescriptionNavy);
    description_->setWordWrap(true);
    // The width first, so that the text wraps at it and the height follows the text.
    description_->Move(0, 530, width, 330);
    description_->setCaption(Literal(topic ? topic->text : std::string(NoHelpText)));
    const double height = WrappedHeight(screen_, *description_);
    description_->Move(0, 530, width, height);
    // The client area ends 100 twips below the text: a text 600 high gives 530 + 600 + 100 = 1230.
    f.setClientSize(width, 530 + height + 100);

    auto close = [this] { Close(); };
    f.Click += close;
    title_->Click += close;
    description_->Click += close;
    // Losing the activation closes the pop-up as a click on it does.
    f.Deactivate += close;
    f.KeyDown += [this](int& key, int shift) {
        if (key == EscapeKey) {
            Close();
            return;
        }
        // A key the main window used is set to 0, which marks it as handled. Escape never gets
        // this far.
        if (forwardKeyDown && forwardKeyDown(key, shift)) key = 0;
    };
    f.KeyUp += [this](int& key, int shift) {
        if (forwardKeyUp) forwardKeyUp(key, shift);
    };
}

void HelpTextWindow::Open(const HelpRequest& request, const std::optional<TextTopic>& topic, const WidthClasses& widths)
{
    // The old window closes before request_ is replaced, because Close needs the old request to
    // give the focus back.
    if (form_ && !closing_) Close();
    closing_ = false;
    request_ = request;
    Build(topic, widths);
    if (built) built(*form_);
    form_->load();
    PlacePopup(*form_, request_);
    form_->Show();
}

void HelpTextWindow::Close()
{
    if (!form_ || closing_) return;
    // Set before unload, so that a Deactivate raised by the unloading returns at the check above.
    closing_ = true;
    form_->unload();
    if (TextTopicGivesFocusBack(request_.key) && request_.reply) request_.reply->HelpClosed(request_);
    // This may be running inside the form's own click or key event, so the form is put aside, not
    // destroyed.
    retired_ = std::move(form_);
    retiredControls_ = std::move(controls_);
    title_ = description_ = nullptr;
}

// ---------------------------------------------------------------------------
// The list pop-up

HelpListWindow::HelpListWindow(forms::Screen& screen) : screen_(screen) {}

HelpListWindow::~HelpListWindow()
{
    controls_.clear();
    retiredControls_.clear();
}

bool HelpListWindow::IsOpen() const { return form_ && form_->Visible() && !closing_; }

// Rows count from 0 here and from 1 in the list view; -1 stands for no row.
int HelpListWindow::SelectedRow() const { return listView_ ? selected_ : -1; }

void HelpListWindow::SelectRow(int row)
{
    if (!listView_) return;
    // The old value is put back, not false, because Build calls this while loading_ must stay set.
    const bool was = loading_;
    loading_ = true;  // moving the selection by code is no pick
    // A row outside the list becomes -1, which the list view gets as item 0, no selection.
    selected_ = row >= 0 && row < static_cast<int>(list_.rows.size()) ? row : -1;
    listView_->setSelectedItem(selected_ + 1);
    loading_ = was;
}

void HelpListWindow::Build()
{
    // The controls of the last window are released before the form that held them.
    retiredControls_.clear();
    retired_.reset();
    form_ = std::make_unique<forms::Form>(screen_, "frmHelpWithList");
    forms::Form& f = *form_;
    const HelpList& l = list_;
    f.setBorderStyle(forms::BorderStyle::None);
    f.setKeyPreview(true);
    f.setBackColor(TooltipBack);
    const double width = static_cast<double>(l.width);

    auto* title = Add(controls_, std::make_unique<forms::Label>(f, "lblHelpTitle"));
    HelpFont(*title);
    title->setForeColor(TitleRed);
    title->setAlignment(forms::Alignment::Center);
    title->Move(0, 100, width, 330);
    title->setCaption(Literal(l.title));
    auto* desc = Add(controls_, std::make_unique<forms::Label>(f, "lblHelpDescription"));
    HelpFont(*desc);
    desc->setForeColor(DescriptionNavy);
    desc->setWordWrap(true);
    desc->Move(0, 530, width, 330);
    desc->setCaption(Literal(l.description));
    const double descHeight = WrappedHeight(screen_, *desc);
    desc->Move(0, 530, width, descHeight);

    const double listTop = 530 + descHeight + 100;
    listView_ = Add(controls_, std::make_unique<forms::ListView>(f, "lstHelp"));
    listView_->Move(0, listTop, width, ListHeight);
    listView_->setVisible(l.listShown);
    for (const ListColumn& c : l.columns) listView_->AddColumn(c.header, static_cast<double>(c.width));
    // A list without columns still gets one, unheaded and of full width, for its rows to stand in.
    if (l.columns.empty()) listView_->AddColumn("", width);
    // Cells are parted by tabs: "A\tB\tC" adds an item "A" and puts "B" and "C" in columns 2 and
    // 3. Cells beyond the last column are dropped. An empty row still adds an item, which keeps
    // item numbers one above the indexes of list_.rows.
    for (const std::string& row : l.rows) {
        std::size_t start = 0;
        int column = 1, item = 0;
        for (;;) {
            const std::size_t tab = row.find('\t', start);
            const std::string cell = row.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            if (column == 1)
                item = listView_->AddItem(cell);
            else if (column <= listView_->ColumnCount())
                listView_->setSubItem(item, column, cell);
            if (tab == std::string::npos) break;
            start = tab + 1;
            ++column;
        }
    }

    const double lowerTop = listTop + ListHeight + 100;
    auto* label = Add(controls_, std::make_unique<forms::Label>(f, "lblDefaultValue"));
    HelpFont(*label);
    label->setForeColor(HighlightBlue);
    // The label sizes itself to its font and caption, so both are set before its width places the
    // box; OK then follows the box and Cancel takes OK's left edge.
    label->setAutoSize(true);
    label->setCaption(Literal(l.defaultLabel));
    label->Move(120, lowerTop);
    box_ = Add(controls_, std::make_unique<forms::TextBox>(f, "txtDefaultValue"));
    HelpFont(*box_);
    box_->Move(label->Left() + label->Width() + 100, lowerTop, static_cast<double>(l.defaultBoxWidth), 285);
    auto* ok = Add(controls_, std::make_unique<forms::CommandButton>(f, "cmdOK"));
    ok->setCaption(l.okCaption);
    ok->Move(box_->Left() + box_->Width() + 100, lowerTop, 855, 285);
    auto* cancel = Add(controls_, std::make_unique<forms::CommandButton>(f, "cmdCancel"));
    cancel->setCaption("&Cancel");
    cancel->Move(ok->Left(), lowerTop + 285 + 100, 825, 285);
    auto* branch = Add(controls_, std::make_unique<forms::CommandButton>(f, "cmdBranchLine"));
    branch->setCaption("Open &Branch Line K-Factor Calculator");
    HelpFont(*branch);
    label->setVisible(l.defaultBoxShown);
    box_->setVisible(l.defaultBoxShown);
    ok->setVisible(l.okShown);
    cancel->setVisible(l.cancelShown);
    branch->setVisible(l.branchLineShown);

    // With a description 330 high the list starts at 960 and ends at 2895. Cancel stands at 3380,
    // giving a height of 3865 with buttons and 2895 without.
    double height = l.showButtons ? cancel->Top() + 285 + 200 : listTop + ListHeight;
    const std::string& key = l.key;
    // These two keys have a fixed height of 2700 with OK at 2080, whatever the description needs.
    if (key == "EEPipeDataNonStandardFitting" || key == "BranchLineNonStandardFitting") {
        HelpFont(*ok);
        ok->Move(500, 2080, 4000, 285);
        height = 2700;
    } else if (l.branchLineShown || key == "BranchLineSprinkler") {
        HelpFont(*ok);
        ok->Move(key == "GPDDefaultKFactor" ? 2700 : 1000, ok->Top(), 3500, 285);
    } else if (key == "KFactKfactor") {
        height = listTop + ListHeight;
    }
    // Placed after OK has got its final position, so that the two wide buttons line up.
    branch->Move(ok->Left(), cancel->Top(), 3500, 285);
    // A narrow main window gives a narrow list: the window still shows its buttons whole.
    double inner = width;
    const std::pair<forms::Control*, bool> lower[] = {
        {ok, l.okShown}, {cancel, l.cancelShown}, {branch, l.branchLineShown}, {box_, l.defaultBoxShown}};
    for (const auto& [c, shown] : lower)
        if (shown && c->Top() < height) inner = std::max(inner, c->Left() + c->Width() + 100);
    f.setClientSize(inner, height);
    if (l.selected >= 0) SelectRow(l.selected);

    ok->Click += [this] { PressOk(); };
    cancel->Click += [this] { PressCancel(); };
    branch->Click += [this] { PressBranchLine(); };
    listView_->ItemClick += [this](int item) {
        // The list view's items count from 1, the rows from 0.
        if (!loading_) PickRow(item - 1);
    };
    // A row the keys highlight (the arrows, Space) is the selected row that
    // Escape returns; Enter picks it as a click does.
    if (auto* rows = qobject_cast<QTreeWidget*>(listView_->widget())) {
        QObject::connect(rows, &QTreeWidget::itemSelectionChanged, rows, [this, rows] {
            // Selections made by SelectRow or during closing are not the user's and are ignored.
            if (loading_ || closing_) return;
            const QList<QTreeWidgetItem*> chosen = rows->selectedItems();
            selected_ = chosen.isEmpty() ? -1 : rows->indexOfTopLevelItem(chosen.front());
        });
    }
    auto outside = [this] { CloseOutside(); };
    f.Click += outside;
    title->Click += outside;
    desc->Click += outside;
    f.Deactivate += outside;
    f.KeyDown += [this](int& k, int shift) {
        if (k == EscapeKey) {
            CloseByEscape();
            return;
        }
        // Enter picks only while the list has the focus and no shift key is down; elsewhere it is
        // offered to the main window like other keys. It is cleared first, because the pick closes
        // the window.
        if (k == EnterKey && shift == 0 && listView_ && listView_->hasFocus()) {
            k = 0;
            PickHighlightedRow();
            return;
        }
        if (forwardKeyDown && forwardKeyDown(k, shift)) k = 0;
    };
    f.KeyUp += [this](int& k, int shift) {
        if (forwardKeyUp) forwardKeyUp(k, shift);
    };
    if (l.upperCaseKeys) {
        f.KeyPress += [](int& c) {
            // Only a to z are changed, so "b" becomes "B" and digits and accented letters pass as
            // they are.
            if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
        };
    }
    if (key == "EEPipeDataStandardFitting") {
        box_->KeyPress += [this](int& c) {
            if (c >= 'a' && c <= 'z') c = c - 'a' + 'A';
            // The key is judged after it has become a capital, against the text already in the
            // box; a refused one is set to 0. Codes of 128 and above are not checked.
            if (c > 0 && c < 128 && !AcceptFittingKey(box_->Text(), static_cast<char>(c))) c = 0;
        };
    }
}

void HelpListWindow::Open(const HelpRequest& request, HelpList list, std::string decimalChar)
{
    // Closing comes before request_ and list_ are replaced, since Finish still reads the old ones.
    if (form_ && !closing_) CloseByEscape();
    closing_ = false;
    request_ = request;
    list_ = std::move(list);
    decimalChar_ = std::move(decimalChar);
    // Clears the last pick, so that LastPick cannot give an earlier list's value while this one is
    // open.
    pick_ = {};
    selected_ = -1;
    // Building and loading can raise selection and click events; none of them may count as a pick.
    loading_ = true;
    Build();
    if (built) built(*form_);
    form_->load();
    loading_ = false;
    PlacePopup(*form_, request_);
    if (list_.modal) {
        // Comes back after the window has closed, with pick_ already filled by Finish.
        form_->ShowModal();
    } else {
        form_->Show();
        // Taking the focus makes the list's first row current; only a preselected row is shown chosen.
        SelectRow(selected_);
    }
}

void HelpListWindow::PressOk()
{
    if (loading_) return;
    HelpClose c;
    c.okPressed = true;
    Finish(c);
}

void HelpListWindow::PressCancel()
{
    HelpClose c;
    c.cancelPressed = true;
    Finish(c);
}

void HelpListWindow::PressBranchLine()
{
    if (loading_) return;
    HelpClose c;
    c.branchLinePressed = true;
    Finish(c);
}

void HelpListWindow::PickRow(int row)
{
    if (loading_ || closing_) return;
    SelectRow(row);
    // No flag is set, so the row just selected is what tells PickValue of the choice.
    Finish({});
}

void HelpListWindow::PickHighlightedRow()
{
    if (!listView_ || loading_ || closing_) return;
    // The row shown chosen; else the row the keys stand on, not yet chosen.
    int row = selected_;
    // Item 0, no selection, becomes -1, and then nothing is picked and the window stays open.
    if (row < 0) row = listView_->SelectedItem() - 1;
    if (row >= 0) PickRow(row);
}

// Finishes with the same empty flags as a picked row, so a highlighted row counts here too.
void HelpListWindow::CloseByEscape() { Finish({}); }

void HelpListWindow::CloseOutside()
{
    HelpClose c;
    c.clickedOutside = true;
    Finish(c);
}

void HelpListWindow::Finish(HelpClose close)
{
    if (!form_ || closing_) return;
    // Set before the reply is called, as whatever takes the activation away would otherwise come
    // back in through CloseOutside.
    closing_ = true;
    // The row and the box text are read now, while the controls still exist; both getters depend
    // on them.
    close.selected = SelectedRow();
    close.boxText = box_ ? box_->Text() : std::string();
    // The standard-fittings row picked with the box empty is written into the box first.
    if (list_.key == "EEPipeDataStandardFitting" && close.boxText.empty() && close.selected >= 0 && box_) {
        const std::string& row = list_.rows[static_cast<std::size_t>(close.selected)];
        // Only the first cell goes into the box, "T" of "T\t20". close.boxText was read before and
        // stays empty, so PickValue still sees a row picked with an empty box.
        box_->setText(row.substr(0, row.find('\t')));
    }
    pick_ = PickValue(list_, request_.text, close, decimalChar_);
    // The value is applied before the window goes and before any calculator opens.
    if (pick_.send && request_.reply) request_.reply->ApplyHelpValues(request_, pick_.value, pick_.secondValue);
    if (ListGivesFocusBack(list_.key) && request_.reply) request_.reply->HelpClosed(request_);
    // Worked out from the key and the button used, but the calculator opens only after the unload,
    // so it does not come up under this window.
    const HelpCalculator calc = CalculatorFor(list_.key, close);
    form_->unload();
    if (calc != HelpCalculator::None && openCalculator) openCalculator(calc, request_);
    retired_ = std::move(form_);
    retiredControls_ = std::move(controls_);
    // Cleared because the controls now belong to the retired set; SelectedRow gives -1 from here
    // on, while pick_ stays readable.
    listView_ = nullptr;
    box_ = nullptr;
}

}  // namespace quella::help
