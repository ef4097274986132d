/*
 * Holds two modal dialogs for a drawing import: one edits five switches and a tag sizing factor
 * kept in the settings, the other picks which edition of the drawing program to use. The first
 * loads the stored values, shows itself and returns the options if OK accepted them, or nullopt
 * otherwise. The second passes its choice to SelectionMade and writes the selected row to an ini
 * file at unload. In both, Load gives the form its final size before centring it over the owner,
 * because the centred position depends on that size.
 */
#include "app/windows/drawing_import_dialogs.h"

#include <QTimer>
#include <QWidget>

#include "formhelpers/formplacement.h"
#include "formhelpers/profile_settings.h"
#include "platform/forms/screen.h"
#include "project/numbers.h"
#include "settings/profile_numbers.h"

namespace quella {

namespace {

const char* const Misc = "Miscellaneous";

// Centred over the owner, owned by it; the placement service's own settings
// are not used for centring.
void CenterOwned(forms::Screen& screen, forms::Form& form, forms::Form* owner)
{
    screen.setMousePointer(forms::Pointer::Default);
    formhelpers::MemoryProfileSettings unused;
    formhelpers::FormPlacement(unused, screen).CenterFormOverWindow(form, owner, true);
}

// A number as the user writes it: the settings' text with the decimal character.
std::string FactorText(float value, const std::string& dec)
{
    // With a dec of "," a text of 1.5 becomes 1,5; a text without a point is returned as it is.
    std::string text = SingleToProfileText(value);
    if (const auto dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, dec);
    return text;
}

// Hands ownership to the vector and returns a plain pointer for further setup. That pointer
// survives later growth of the vector, which moves the unique_ptrs and not the controls.
template <class T>
T* Add(std::vector<std::unique_ptr<forms::Control>>& controls, std::unique_ptr<T> c)
{
    T* raw = c.get();
    controls.push_back(std::move(c));
    return raw;
}

struct OptionRow {
    const char *name, *caption, *note, *key;
};
// The row order is shared: checks_ is filled in it, and the flags array in ClickOk lists its
// fields in the same order. Moving a row without its flag would put one option's tick into
// another's field. A sixth row would also need the fixed counts of 5 raised.
const OptionRow OptionRows[5] = {
    {"chkTagPositioning", "Reposition node number tags",
     "Note: this selection only applies for larger drawings (over 100 piping objects).  If checked, the import may "
     "take longer.",
     "RepositionTags"},
    {"chkExcludeDiam", "Do not include pipe diameters in import",
     "If checked, the Quella program will use Autosizing to calculate pipe diameters for the fire sprinkler system.",
     "ExcludeDiameters"},
    {"chkChangeColors", "Change colors of pipe objects during import",
     "If checked, objects will change colors to illustrate which objects were included in the import.  Then they "
     "will be reset to their original colors.  If checked, the import may take longer.",
     "ChangeColors"},
    {"chkExcludeFit", "Do not include fittings in import",
     "If checked, the Quella program will not import pipe fittings like tees and elbows so they don't contribute "
     "equivalent length to pipes.",
     "ExcludeFittings"},
    {"chkNS", "Read non-sprk flow and non-std fit len from pipe object General field",
     "If checked, numeric values are read into Quella from text entered in the General pipe object property: as "
     "non-sprinkler/hose flow for fittings, and non-standard fitting length for pipes.",
     "IncludeNStdData"},
};

}  // namespace

ImportOptionsDialog::ImportOptionsDialog(forms::Screen& screen, INIFileHandler& settings, DialogService& dialogs,
                                         std::string decimalChar, std::function<bool(int, int)> keyOfferer)
    : screen_(screen),
      settings_(settings),
      dialogs_(dialogs),
      dec_(std::move(decimalChar)),
      form_(screen, "frmABSImportOptions")
{
    form_.setBorderStyle(forms::BorderStyle::FixedDialog);
    form_.setCaption("AutoCAD MEP Drawing Import Options");
    // Rows are 1000 apart, so the five boxes stand at 120, 1120, 2120, 3120 and 4120, and the
    // factor row follows at 5120. A note ends 280 + 700 = 980 below the top of its box, 20 short
    // of the next row.
    double top = 120;
    for (const OptionRow& row : OptionRows) {
        auto* box = Add(controls_, std::make_unique<forms::CheckBox>(form_, row.name));
        box->setCaption(row.caption);
        box->Move(240, top, 6900, 270);
        auto* note = Add(controls_, std::make_unique<forms::Label>(form_, std::string("lbl") + row.name));
        note->setCaption(row.note);
        note->setWordWrap(true);
        note->Move(540, top + 280, 6600, 700);
        checks_.push_back(box);
        top += 1000;
    }
    auto* label = Add(controls_, std::make_unique<forms::Label>(form_, "lblTagFactor"));
    label->setCaption("Node number tags sizing factor");
    label->Move(240, top + 40, 3000, 300);
    txtTagFactor_ = Add(controls_, std::make_unique<forms::TextBox>(form_, "txtTagFactor"));
    txtTagFactor_->setText("1");
    txtTagFactor_->Move(3300, top, 900, 330);
    auto* ok = Add(controls_, std::make_unique<forms::CommandButton>(form_, "cmdOk"));
    ok->setCaption("Ok");
    ok->setDefault(true);
    ok->Move(4560, top, 1200, 400);
    auto* cancel = Add(controls_, std::make_unique<forms::CommandButton>(form_, "cmdCancel"));
    cancel->setCaption("Cancel");
    cancel->setCancel(true);
    cancel->Move(5880, top, 1200, 400);
    ok->Click += [this] { ClickOk(); };
    cancel->Click += [this] { ClickCancel(); };
    form_.setKeyOfferer(std::move(keyOfferer));
    form_.Activate += [this] {
        if (setHelpContext) setHelpContext(202);
    };
}

ImportOptionsDialog::~ImportOptionsDialog() = default;

void ImportOptionsDialog::Load(forms::Form* owner)
{
    // Cleared first, so that closing the dialog by any way other than an accepted OK yields
    // nullopt and not the answer of an earlier showing.
    result_.reset();
    form_.load();
    form_.Move(form_.Left(), form_.Top(), 7530, 6100);
    // A stored number other than 0 ticks the box, whatever its size; a missing key reads as 0 and
    // leaves it clear.
    for (int i = 0; i < 5; ++i)
        checks_[i]->setValue(settings_.MyGetAppProfileInteger(Misc, OptionRows[i].key, 0) != 0 ? 1 : 0);
    txtTagFactor_->setText(FactorText(settings_.MyGetAppProfileSingle(Misc, "TagFactor", 1.0f), dec_));
    if (setHelpContext) setHelpContext(202);
    CenterOwned(screen_, form_, owner);
}

std::optional<ImportOptions> ImportOptionsDialog::ShowImportOptions(forms::Form* owner)
{
    Load(owner);
    // Returns once the form has closed. ClickOk sets result_ before it asks for the unload, so the
    // answer is ready by then.
    form_.ShowModal();
    return result_;
}

void ImportOptionsDialog::ClickOk()
{
    // A factor outside the range would make the tags unreadable or huge in the
    // drawing, so it is refused here rather than stored.
    const double factor = TextToDouble(txtTagFactor_->Text(), dec_);
    // Written as a negated range so that a NaN is refused too; 0.1 and 10 themselves pass.
    // Returning here leaves the settings and result_ untouched and the form open for another try.
    if (!(factor >= 0.1 && factor <= 10)) {
        dialogs_.msgBox(TagFactorErrorText, MsgButtons::OK, MessageIcon::Information, "Input Data Error");
        txtTagFactor_->SetFocus();
        return;
    }
    ImportOptions o;
    bool* flags[5] = {&o.repositionTags, &o.excludeDiameters, &o.changeColors, &o.excludeFittings, &o.includeNStdData};
    for (int i = 0; i < 5; ++i) *flags[i] = checks_[i]->Value() != 0;
    o.tagFactor = static_cast<float>(factor);
    for (int i = 0; i < 5; ++i)
        settings_.MyWriteAppProfileString(Misc, OptionRows[i].key, std::to_string(checks_[i]->Value()));
    settings_.MyWriteAppProfileString(Misc, "TagFactor", FactorText(o.tagFactor, dec_));
    result_ = o;
    // The unload runs after this click has been handled, and is dropped if the form's widget is
    // gone by then.
    QTimer::singleShot(0, form_.widget(), [this] { form_.unload(); });
}

void ImportOptionsDialog::ClickCancel()
{
    // Matters when an accepted OK is still waiting for its unload: the cancel then withdraws that
    // answer.
    result_.reset();
    QTimer::singleShot(0, form_.widget(), [this] { form_.unload(); });
}

SelectVersionDialog::SelectVersionDialog(forms::Screen& screen, const DrawingProgramLocator& locator,
                                         std::function<bool(int, int)> keyOfferer)
    : screen_(screen), locator_(locator), form_(screen, "frmSelectABSVersion")
{
    form_.setBorderStyle(forms::BorderStyle::FixedDialog);
    form_.setCaption("Select AutoCAD MEP Version");
    auto* text = Add(controls_, std::make_unique<forms::Label>(form_, "lblInstructions"));
    text->setCaption("Select the version of AutoCAD MEP to use for the import.");
    text->Move(120, 120, 6000, 300);
    lvwMain_ = Add(controls_, std::make_unique<forms::ListView>(form_, "lvwMain"));
    lvwMain_->Move(120, 480, 6000, 1500);
    cmdOK_ = Add(controls_, std::make_unique<forms::CommandButton>(form_, "cmdOK"));
    cmdOK_->setCaption("OK");
    cmdOK_->setDefault(true);
    cmdOK_->Move(3600, 2100, 1200, 420);
    cmdCancel_ = Add(controls_, std::make_unique<forms::CommandButton>(form_, "cmdCancel"));
    cmdCancel_->setCaption("Cancel");
    cmdCancel_->setCancel(true);
    cmdCancel_->Move(4920, 2100, 1200, 420);
    lvwMain_->ItemClick += [this](int item) { ClickItem(item); };
    cmdOK_->Click += [this] {
        // Passing a copy keeps SelectedEditionIndex as it is, whatever is done with the argument.
        // This handler does not close the form itself.
        long index = SelectedEditionIndex;
        SelectionMade(index);
    };
    cmdCancel_->Click += [this] { CloseWindow(); };
    form_.setKeyOfferer(std::move(keyOfferer));
    // Tied to the unload and not to a button, so the selected row is stored after Cancel as well.
    form_.Unload += [this](int&) { StoreSelection(); };
}

SelectVersionDialog::~SelectVersionDialog() = default;

void SelectVersionDialog::Load(forms::Form* owner, const std::string& iniPath)
{
    // Set first, as both the read further down and StoreSelection at unload use this path.
    VersionIniFile = iniPath;
    form_.load();
    // Load can run again on the same form: the rows are rebuilt each time, while columns are added
    // only until there are two.
    lvwMain_->Clear();
    while (lvwMain_->ColumnCount() < 2) lvwMain_->AddColumn(lvwMain_->ColumnCount() == 0 ? "Version" : "Installed", 0);
    lvwMain_->setHeadersFlat(true);
    lvwMain_->setColumnWidth(1, 4000);
    // With the list 6000 wide, this leaves 6000 - 4000 - 400 = 1600 for the second column.
    lvwMain_->setColumnWidth(2, lvwMain_->Width() - 4000 - 20 * 20);  // room for a scroll bar
    for (long i = 0; i < DrawingEditionCount; ++i) {
        const int item =
            lvwMain_->AddItem(GetDrawingProgramProductName(i, false) + " " + GetDrawingProgramEditionName(i));
        std::string path;
        const bool installed = locator_.FindInstalledDrawingProgram(i, path);
        lvwMain_->setSubItem(item, 2, installed ? "Yes" : "No");
        lvwMain_->setItemForeColor(item, installed ? forms::SysColor::windowText() : forms::SysColor::grayText());
        // UpdateOk compares this tag with "True" to decide whether OK can be pressed, so the
        // spelling must match there.
        lvwMain_->setItemTag(item, installed ? "True" : "False");
    }
    CINIFileHandler ini;
    ini.SetAppProfileFileName(VersionIniFile);
    long position = ini.MyGetAppProfileLong("frmSelectABSVersion", "frmSelectABSVersion.lvwMain", 4);
    // Rows count from 1 and editions from 0. A stored 0 becomes row 1, while a negative or too
    // large number becomes the last row.
    if (position < 1 || position > DrawingEditionCount) position = position == 0 ? 1 : DrawingEditionCount;
    lvwMain_->setSelectedItem(static_cast<int>(position));
    SelectedEditionIndex = position - 1;
    UpdateOk();
    // The margins right of the list and under the buttons equal its left margin.
    const double frameW = form_.Width() - form_.ScaleWidth(), frameH = form_.Height() - form_.ScaleHeight();
    // Before the frame is added this comes to 2 * 120 + 6000 = 6240 wide and 120 + 2100 + 420 =
    // 2640 high.
    form_.Move(form_.Left(), form_.Top(), 2 * lvwMain_->Left() + lvwMain_->Width() + frameW,
               lvwMain_->Left() + frameH + cmdCancel_->Top() + cmdCancel_->Height());
    CenterOwned(screen_, form_, owner);
}

void SelectVersionDialog::ShowSelectVersion(forms::Form* owner, const std::string& iniPath)
{
    Load(owner, iniPath);
    form_.ShowModal();
}

void SelectVersionDialog::ClickItem(int item)
{
    // A row whose edition is not installed can still be selected, but UpdateOk then disables OK.
    // Clicking row 3 sets the edition index to 2.
    lvwMain_->setSelectedItem(item);
    SelectedEditionIndex = item - 1;
    UpdateOk();
}

void SelectVersionDialog::UpdateOk()
{
    const int item = lvwMain_->SelectedItem();
    // The first test keeps ItemTag from being asked about row 0 when nothing is selected.
    cmdOK_->setEnabled(item > 0 && lvwMain_->ItemTag(item) == "True");
}

void SelectVersionDialog::StoreSelection()
{
    CINIFileHandler ini;
    ini.SetAppProfileFileName(VersionIniFile);
    // Stores the 1-based row, which is what Load reads back, and not the zero-based edition index.
    ini.MyWriteAppProfileString("frmSelectABSVersion", "frmSelectABSVersion.lvwMain",
                                std::to_string(lvwMain_->SelectedItem()));
}

}  // namespace quella
