/*
 * Builds the recovery question as a modal form and turns the option button left selected into a
 * RecoveryChoice. The constructor lays out three choices, or four when the question carries a
 * saved-since text; the load handler selects the preselected one, and Run shows the form and reads
 * the answer. The position of a button in choices_ is what links layout, preselection and result,
 * so the three have to change together.
 */
#include "app/windows/recovery_dialog.h"

#include "app/windows/window_helpers.h"
#include "project/recovery.h"
#include "services/color_handler.h"

#include <QTimer>
#include <QWidget>

namespace quella {

namespace {
// Fills in the caption alone, so the shorter constructor can share the layout code of the full
// one.
RecoveryQuestion CaptionOnly(std::string caption)
{
    RecoveryQuestion q;
    q.caption = std::move(caption);
    return q;
}
}  // namespace

TempFileDialog::TempFileDialog(forms::Screen& screen, forms::Form* owner, std::string caption, ColorHandler* colors)
    : TempFileDialog(screen, owner, CaptionOnly(std::move(caption)), colors)
{}

TempFileDialog::TempFileDialog(forms::Screen& screen, forms::Form* owner, const RecoveryQuestion& question,
                               ColorHandler* colors)
    : screen_(screen),
      owner_(owner),
      colors_(colors),
      form_(screen, "frmTempFile"),
      preselected_(question.Preselected())
{
    // The saved-since line and the fourth choice, when shown, sit below the three.
    const bool savedSince = !question.savedSince.empty();
    // The extra height in twips for the added lines. With it the frame grows from 2892 to 4152,
    // which holds the last label ending at 3540 + 432 = 3972, and the OK button moves from 3060 to
    // 4320.
    const double more = savedSince ? 1260 : 0;
    form_.setBorderStyle(forms::BorderStyle::FixedDialog);
    form_.setCaption(question.caption);
    form_.setClientSize(6720, 3480 + more);
    auto frame = std::make_unique<forms::Frame>(form_, "Frame1");
    frame->Move(120, 60, 6492, 2892 + more);
    auto text = std::make_unique<forms::Label>(*frame, "Label1");
    text->setCaption(TempFileDialogText);
    text->setWordWrap(true);
    text->Move(120, 240, 6252, 492);
    // Choice 0 and 1 carry a second line below them, in the order of the choices.
    const double tops[3] = {960, 1620, 2295};
    for (int i = 0; i < 3; ++i) {
        auto option = std::make_unique<forms::OptionButton>(*frame, "optTempFile", i);
        option->setCaption(TempFileChoiceTexts[i]);
        option->Move(180, tops[i], 6252, 252);
        choices_.push_back(option.get());
        controls_.push_back(std::move(option));
        if (i < 2) {
            // Inside this block the name hides the height of the same name. The label's index runs
            // against the choice's: choice 0 gets lblMore 1 and choice 1 gets lblMore 0, while the
            // text follows the choice.
            auto more = std::make_unique<forms::Label>(*frame, "lblMore", 1 - i);
            // The recommendation stands beside the choice preselected.
            more->setCaption(i == 0 && savedSince ? "" : TempFileChoiceMoreTexts[i]);
            more->Move(360, tops[i] + 240, 6072, 192);
            controls_.push_back(std::move(more));
        }
    }
    if (savedSince) {
        auto since = std::make_unique<forms::Label>(*frame, "lblSavedSince");
        since->setCaption(question.savedSince);
        since->setWordWrap(true);
        since->Move(120, 2580, 6252, 660);
        controls_.push_back(std::move(since));
        auto option = std::make_unique<forms::OptionButton>(*frame, "optTempFile", 3);
        option->setCaption(KeepCopyAsideChoiceText);
        option->Move(180, 3300, 6252, 252);
        // Lands at index 3, which Chosen tests for after checking that a fourth button exists.
        choices_.push_back(option.get());
        controls_.push_back(std::move(option));
        auto keptAs = std::make_unique<forms::Label>(*frame, "lblKeptAs");
        keptAs->setCaption(question.keptAs);
        keptAs->setWordWrap(true);
        keptAs->Move(360, 3540, 6072, 432);
        controls_.push_back(std::move(keptAs));
    }
    auto ok = std::make_unique<forms::CommandButton>(form_, "cmdOk");
    ok->setCaption("&OK");
    ok->setDefault(true);
    ok->Move(2700, 3060 + more, 1092, 372);
    ok->Click += [this] {
        confirmed_ = true;
        // The unload waits for the next turn of the event loop, so the click finishes before its
        // form goes. The timer is bound to the form's widget and lapses if that is destroyed
        // first.
        QTimer::singleShot(0, form_.widget(), [this] { form_.unload(); });
    };
    // The frame is handed over this late because the code above builds on *frame, which is no
    // longer reachable through the local pointer after the move.
    controls_.push_back(std::move(text));
    controls_.push_back(std::move(frame));
    controls_.push_back(std::move(ok));
    form_.Load += [this] {
        // The choice serves as an index here, so the enumerator values must follow the button
        // order, and a preselected 3 needs the fourth button built above.
        choices_[static_cast<std::size_t>(preselected_)]->setValue(true);
        CenterFormOverOwner(form_, owner_, screen_);
        form_.setOwner(owner_);
        if (colors_) colors_->SetFormColorsCLASS(form_);
        screen_.setMousePointer(forms::Pointer::Default);
    };
}

TempFileDialog::~TempFileDialog()
{
    // Unloaded while its controls still exist; choices_ holds bare pointers into controls_ and is
    // emptied before them.
    if (form_.isLoaded()) form_.unload();
    choices_.clear();
    controls_.clear();
}

void TempFileDialog::Load() { form_.load(); }

RecoveryChoice TempFileDialog::Run()
{
    // Reset so that an OK from an earlier run does not count for this one. The buttons can still
    // be read after the form has closed, since the controls live until the destructor.
    confirmed_ = false;
    form_.ShowModal();
    // Closing the box without OK opens nothing.
    return confirmed_ ? Chosen() : RecoveryChoice::DoNotOpen;
}

// Finds the button by its name, and the cast relies on that name belonging to a CommandButton. The
// form is still loaded on return, until the event loop has run.
void TempFileDialog::ClickOK()
{
    for (auto& c : controls_)
        if (c->Name() == "cmdOk") static_cast<forms::CommandButton*>(c.get())->doClick();
}

RecoveryChoice TempFileDialog::Chosen() const
{
    if (choices_.size() > 3 && choices_[3]->Value()) return RecoveryChoice::KeepSavedKeepCopyAside;
    if (choices_[0]->Value()) return RecoveryChoice::OpenWorkingCopy;
    if (choices_[1]->Value()) return RecoveryChoice::OpenSavedVersion;
    // Reached for the third choice and also when no button is selected.
    return RecoveryChoice::DoNotOpen;
}

RecoveryChoice AskRecoveryChoice(forms::Screen& screen, forms::Form* owner, const RecoveryQuestion& question,
                                 ColorHandler* colors)
{
    TempFileDialog dialog(screen, owner, question, colors);
    return dialog.Run();
}

}  // namespace quella
