/*
 * Builds two dialogs: one edits how a program checks for updates, the other asks whether to check
 * now. The constructors create the controls and connect the handlers, while captions and stored
 * choices are filled in when a form loads. Only OK in the options dialog writes settings. Buttons
 * that close a form do so through a zero-delay timer, after their click handler has returned. The
 * KeyTable value selects between the main program's and the update manager's variant of captions,
 * widths, enabling and placement.
 */
#include "updater/update_dialogs.h"

#include "formhelpers/form_procedures.h"
#include "platform/forms/screen.h"

#include <QTimer>
#include <QWidget>

namespace quella::updater {

namespace {
// Hands ownership to the list and returns the typed pointer for use in the dialog. The pointer
// stays good while the list grows, since only the unique_ptr moves, not the control. The list
// keeps creation order, which the destructors rely on.
template <typename T>
T* keep(std::vector<std::unique_ptr<forms::Control>>& controls, std::unique_ptr<T> c)
{
    T* raw = c.get();
    controls.push_back(std::move(c));
    return raw;
}
}  // namespace

// ---- options

UpdateOptionsDialog::UpdateOptionsDialog(forms::Screen& screen, forms::Form* owner, std::filesystem::path ini,
                                         std::string key, KeyTable table)
    : screen_(screen),
      owner_(owner),
      ini_(std::move(ini)),
      key_(std::move(key)),
      table_(table),
      form_(screen, "frmUpdateOptions")
{
    auto& c = controls_;
    form_.setBorderStyle(forms::BorderStyle::FixedDialog);
    fraMain_ = keep(c, std::make_unique<forms::Frame>(form_, "fraMain"));
    fraMain_->setCaption("Options");
    // The update manager's longer check box caption needs a wider frame.
    const double wider = table_ == KeyTable::MainProgram ? 0 : 2640;
    // The same extra width goes to the check box and shifts both buttons, so Cancel stays flush
    // with the frame's right edge: 120 + 6000 = 4920 + 1200, and with 2640 added to both sides it
    // still holds.
    fraMain_->Move(120, 120, 6000 + wider, 2160);
    lblInstructions_ = keep(c, std::make_unique<forms::Label>(*fraMain_, "lblInstructions"));
    lblInstructions_->setFontBold(true);
    lblInstructions_->Move(240, 300, 5520, 255);
    const char* captions[3] = {"Ask me whether I want to check for an update.",
                               "Check for an update automatically, behind the scenes.", "Don't check for an update."};
    // The index is also the stored option number: OK writes it and OnLoad selects by it.
    // Reordering the captions would change the meaning of settings already saved.
    for (int i = 0; i < 3; ++i) {
        auto* o = keep(c, std::make_unique<forms::OptionButton>(*fraMain_, "optStartup", i));
        o->setCaption(captions[i]);
        o->Move(360, 660 + 330 * i, 5400, 255);
        o->Click += [this] { ApplyEnablingRule(); };
        optStartup_[static_cast<std::size_t>(i)] = o;
    }
    chkNotify_ = keep(c, std::make_unique<forms::CheckBox>(*fraMain_, "chkHVACNotify"));
    chkNotify_->setCaption(table_ == KeyTable::MainProgram
                               ? "Notify me of HVAC equipment updates also."
                               : "Check for HVAC equipment and picture updates automatically, behind the scenes");
    chkNotify_->Move(360, 1740, 5520 + wider, 255);
    cmdOK_ = keep(c, std::make_unique<forms::CommandButton>(form_, "cmdOK"));
    cmdOK_->setCaption("&OK");
    cmdOK_->Move(3480 + wider, 2400, 1200, 375);
    cmdCancel_ = keep(c, std::make_unique<forms::CommandButton>(form_, "cmdCancel"));
    cmdCancel_->setCaption("Cancel");
    cmdCancel_->setCancel(true);
    cmdCancel_->Move(4920 + wider, 2400, 1200, 375);

    form_.Load += [this] { OnLoad(); };
    cmdOK_->Click += [this] {
        // With no button chosen, 0 is written, the same as for the first button.
        int option = 0;
        for (int i = 0; i < 3; ++i)
            if (optStartup_[static_cast<std::size_t>(i)]->Value()) {
                option = i;
                break;
            }
        // The check box is saved as it stands, even while it is disabled.
        WriteUpdateOptions(ini_, key_, chkNotify_->Value() != 0, option);
        // The form's widget is the timer's context, so the call is dropped if the widget is gone
        // before the timer fires.
        QTimer::singleShot(0, form_.widget(), [this] { form_.unload(); });
    };
    // Leaves without writing, so the stored options stay as they were.
    cmdCancel_->Click += [this] { QTimer::singleShot(0, form_.widget(), [this] { form_.unload(); }); };
}

// Children go before the frame that holds them.
UpdateOptionsDialog::~UpdateOptionsDialog()
{
    while (!controls_.empty()) controls_.pop_back();
}

// Reads the settings afresh at each load and sizes the window from the controls placed by the
// constructor, so a change to the frame or the Cancel button carries over to the window.
void UpdateOptionsDialog::OnLoad()
{
    // The window fits its frame.
    form_.setClientSize(fraMain_->Width() + 2 * fraMain_->Left(),
                        cmdCancel_->Top() + cmdCancel_->Height() + fraMain_->Left());
    form_.setCaption(key_ + " - Update Options");
    lblInstructions_->setCaption("Each time I start " + key_ + "...");
    const UpdateOptions o = ReadUpdateOptions(ini_, key_, table_);
    optStartup_[0]->setEnabled(o.canAsk);
    int selected = o.option;
    // A stored 0 cannot be shown when asking is not allowed, so the automatic choice is
    // preselected instead; the file changes only if OK is pressed.
    if (selected == 0 && !o.canAsk) selected = 1;
    // The range test guards the array index: a stored 7, say, selects no button.
    if (selected >= 0 && selected <= 2) optStartup_[static_cast<std::size_t>(selected)]->setValue(true);
    chkNotify_->setValue(o.notify ? 1 : 0);
    // Comes after the selection because the rule looks at which button is chosen.
    ApplyEnablingRule();
}

// In the main program the notify box can be used only with the automatic choice (button 1).
// Disabling it keeps its tick, so switching back and forth loses nothing.
void UpdateOptionsDialog::ApplyEnablingRule()
{
    // The update manager's own dialog leaves the check box enabled whatever is chosen.
    if (table_ == KeyTable::MainProgram) chkNotify_->setEnabled(optStartup_[1]->Value());
}

namespace {
formhelpers::FormHandlerProcedures PlacementFor(forms::Screen& screen, KeyTable table)
{
    return formhelpers::FormHandlerProcedures(screen, table == KeyTable::MainProgram
                                                          ? formhelpers::PlacementBuild::MainProgram
                                                          : formhelpers::PlacementBuild::UpdateManager);
}
}  // namespace

void UpdateOptionsDialog::ShowOptions(bool topmost)
{
    // Loaded before placing, so that the form already has its final size when it is centered.
    form_.load();
    auto place = PlacementFor(screen_, table_);
    // Topmost: in front of everything while no window of its own stands behind it.
    place.CenterFormOverWindowHandle(form_, owner_, !topmost);
    if (topmost) place.MakeWindowTopmost(&form_);
    screen_.setMousePointer(forms::Pointer::Default);
    form_.ShowModal();
}

// Uses the update manager's variant whichever program the key names.
void ShowUpdateOptionsForProgram(forms::Screen& screen, const std::filesystem::path& ini, const std::string& key,
                                 forms::Form* owner, bool topmost)
{
    UpdateOptionsDialog dialog(screen, owner, ini, key, KeyTable::UpdateManager);
    dialog.ShowOptions(topmost);
}

// ---- ask

UpdateAskDialog::UpdateAskDialog(forms::Screen& screen, forms::Form* owner, std::string key, Links links)
    : screen_(screen), owner_(owner), key_(std::move(key)), links_(std::move(links)), form_(screen, "frmUpdateAsk")
{
    auto& c = controls_;
    form_.setBorderStyle(forms::BorderStyle::FixedDialog);
    form_.setClientSize(5160, 1500);
    lblInstructions_ = keep(c, std::make_unique<forms::Label>(form_, "lblInstructions"));
    lblInstructions_->setWordWrap(true);
    lblInstructions_->Move(240, 180, 4680, 600);
    cmdYes_ = keep(c, std::make_unique<forms::CommandButton>(form_, "cmdYes"));
    cmdYes_->setCaption("&Yes");
    cmdYes_->Move(600, 900, 1200, 375);
    cmdNo_ = keep(c, std::make_unique<forms::CommandButton>(form_, "cmdNo"));
    cmdNo_->setCaption("&No");
    cmdNo_->Move(1980, 900, 1200, 375);
    cmdOptions_ = keep(c, std::make_unique<forms::CommandButton>(form_, "cmdOptions"));
    cmdOptions_->setCaption("&Options...");
    cmdOptions_->Move(3360, 900, 1200, 375);

    // Centering is done inside the load here, with the main program's placement, whereas the
    // options dialog is placed by ShowOptions.
    form_.Load += [this] {
        form_.setCaption("Check for Update");
        lblInstructions_->setCaption("Would you like to see if an update is available for " + key_ + "?");
        PlacementFor(screen_, KeyTable::MainProgram).CenterFormOverWindowHandle(form_, owner_, true);
    };
    // The link runs to its end before the close is queued, so the ask form still exists during
    // whatever the link does. Without a link, Yes just closes.
    cmdYes_->Click += [this] {
        if (links_.yes) links_.yes();
        Close();
    };
    cmdNo_->Click += [this] { Close(); };
    // Does not close the form, so the question can still be answered after the options. The form
    // is passed along so the options dialog can have it as owner.
    cmdOptions_->Click += [this] {
        if (links_.showOptions) links_.showOptions(form_);
    };
}

// Emptied in the destructor body, so the controls are gone before form_ itself is destroyed.
UpdateAskDialog::~UpdateAskDialog()
{
    while (!controls_.empty()) controls_.pop_back();
}

// Shared by Yes and No; returns at once, with the form still loaded until the event loop runs
// again.
void UpdateAskDialog::Close()
{
    QTimer::singleShot(0, form_.widget(), [this] { form_.unload(); });
}

}  // namespace quella::updater
