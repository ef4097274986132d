/*
 * Shows a small window in which the name and two abbreviations of the CPLD are edited, and copies
 * them between the project and three text boxes. Loading the form fills the boxes from the
 * project; Ok and Apply write them back through Store, while Cancel just unloads. The project and
 * the program state are held by reference, so both must outlive the dialog.
 */
#include "pipedata/cpld_dialog.h"

#include <QString>

#include "project/numbers.h"

namespace quella::pipedata {

CpldDialog::CpldDialog(forms::Screen& screen, Project& project, ProgramState& state) : project_(project), state_(state)
{
    form_ = std::make_unique<forms::Form>(screen, "frmCPLD");
    form_->setCaption("Alternative CPLD");
    form_->Move(0, 0, 5960, 4640);
    title_ = std::make_unique<forms::Label>(*form_, "Label1");
    title_->setCaption("Alternative CPLD name and abbreviations");
    title_->setFontSize(13.5);
    title_->Move(240, 120, 5535, 500);
    auto label = [this](std::unique_ptr<forms::Label>& l, const char* name, const char* caption, double top) {
        l = std::make_unique<forms::Label>(*form_, name);
        l->setCaption(caption);
        l->Move(480, top, 1700, 285);
    };
    label(nameLabel_, "Label2", "Name", 1080);
    label(longLabel_, "Label3", "Long abbreviation", 1680);
    label(shortLabel_, "Label4", "Short abbreviation", 2280);
    auto box = [this](std::unique_ptr<forms::TextBox>& b, const char* name, double top, int limit) {
        b = std::make_unique<forms::TextBox>(*form_, name);
        b->Move(2280, top, 2655, 285);
        // A paste keeps what fits, as typing stops at the limit.
        b->setMaxLength(limit);
        Hook(*b, limit);
    };
    box(name_, "txtCPLDName", 1080, NameLength);
    box(long_, "txtCPLDLAbb", 1680, LongLength);
    box(short_, "txtCPLDSAbb", 2280, ShortLength);
    auto button = [this](std::unique_ptr<forms::CommandButton>& b, const char* name, const char* caption, double left) {
        b = std::make_unique<forms::CommandButton>(*form_, name);
        b->setCaption(caption);
        b->Move(left, 3360, 1152, 372);
    };
    button(ok_, "OkButton", "&Ok", 840);
    button(cancel_, "CancelButton", "Cance&l", 2400);
    button(apply_, "ApplyButton", "&Apply", 3960);
    // Stored before the unload, while the boxes still hold what was typed.
    ok_->Click += [this] {
        Store();
        form_->unload();
    };
    apply_->Click += [this] { Store(); };
    cancel_->Click += [this] { form_->unload(); };
    // Runs at each load, so texts typed and then cancelled are replaced by the project's own when
    // the window opens again.
    form_->Load += [this] {
        name_->setText(Trim(project_.CpldName));
        long_->setText(Trim(project_.CpldLongAbbreviation));
        short_->setText(Trim(project_.CpldShortAbbreviation));
    };
}

CpldDialog::~CpldDialog()
{
    // An open window is unloaded while its controls and handlers still exist.
    if (form_ && form_->isLoaded()) form_->unload();
}

void CpldDialog::Hook(forms::TextBox& b, int limit)
{
    // In a KeyDown 46 is the Delete key; as a typed character it would be the period, so the test
    // belongs here and not in KeyPress.
    b.KeyDown += [this](int& key, int) {
        if (key == 46) state_.InputsChanged = -1;
    };
    b.KeyPress += [this, &b, limit](int& key) {
        // Backspace passes before the length test, which counts a key as one more character and
        // would refuse it in a full box.
        if (key == 8) return;
        // The text the key would give, counted in characters: the selection is replaced.
        const QString text = QString::fromStdString(b.Text());
        // With a limit of 4, "ABCD" with two characters selected gives 4 - 2 + 1 = 3 and the key
        // passes; with nothing selected it gives 5 and the key is dropped.
        const int result = static_cast<int>(text.size()) - b.SelLength() + 1;
        if (result > limit) {
            key = 0;
            return;
        }
        state_.InputsChanged = -1;
    };
}

void CpldDialog::Store()
{
    project_.CpldName = Trim(name_->Text());
    project_.CpldLongAbbreviation = Trim(long_->Text());
    project_.CpldShortAbbreviation = Trim(short_->Text());
}

void CpldDialog::Show(forms::MdiForm* host)
{
    if (!host) {
        form_->Show();
        form_->widget()->raise();
        form_->widget()->activateWindow();
        return;
    }
    // Read before the form is shown, since showing loads it. Only a fresh window gets the standard
    // size; one already open keeps the size the user gave it.
    const bool fresh = !form_->isLoaded();
    form_->ShowAsMdiChild(*host);
    // Sized once it sits in the main window's area: a size given before is lost there.
    if (fresh && form_->isLoaded()) form_->Move(form_->Left(), form_->Top(), 5960, 4640);
}

}  // namespace quella::pipedata
