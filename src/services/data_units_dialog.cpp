#include "services/data_units_dialog.h"

#include "formhelpers/formplacement.h"
#include "platform/forms/screen.h"

namespace quella {

DataUnitsDialog::DataUnitsDialog(forms::Screen& screen, DialogService& dialogs, UnitSystemSwitch& unitSwitch,
                                 const ProgramState& state, Links links)
    : screen_(screen),
      dialogs_(dialogs),
      switch_(unitSwitch),
      state_(state),
      links_(std::move(links)),
      form_(screen, "frmDataUnits")
{
    form_.setCaption("Select Data Units");
    form_.setBorderStyle(forms::BorderStyle::FixedSingle);
    form_.setKeyPreview(true);
    form_.Move(form_.Left(), form_.Top(), 3585, 1875);

    auto frame = std::make_unique<forms::Frame>(form_, "Frame1");
    frame->setCaption("Unit System");
    frame->Move(180, 180, 1815, 1335);
    auto us = std::make_unique<forms::OptionButton>(*frame, "OptUS");
    us->setCaption("&US (IP)");
    // Below the frame's caption, which takes more room here than the layout allows for.
    us->Move(180, 300, 975, 255);
    auto si = std::make_unique<forms::OptionButton>(*frame, "OptSI");
    si->setCaption("&SI");
    si->Move(180, 720, 975, 255);
    auto ok = std::make_unique<forms::CommandButton>(form_, "cmdOK");
    ok->setCaption("OK");
    ok->setDefault(true);
    ok->Move(2280, 540, 975, 315);
    auto cancel = std::make_unique<forms::CommandButton>(form_, "cmdCancel");
    cancel->setCaption("Cancel");
    cancel->setCancel(true);
    cancel->Move(2280, 1020, 975, 315);

    frame_ = frame.get();
    optUS_ = us.get();
    optSI_ = si.get();
    cmdOK_ = ok.get();
    cmdCancel_ = cancel.get();
    controls_.push_back(std::move(us));
    controls_.push_back(std::move(si));
    controls_.push_back(std::move(frame));
    controls_.push_back(std::move(ok));
    controls_.push_back(std::move(cancel));

    form_.Load += [this] { OnLoad(); };
    optUS_->Click += [this] { changed_ = true; };
    optSI_->Click += [this] { changed_ = true; };
    // A click on the option already selected changes no value, so no Click
    // comes: it counts as a choice all the same, and OK runs the whole switch.
    for (forms::OptionButton* o : {optUS_, optSI_})
        o->MouseUp += [this, o](int button, int, double x, double y) {
            if (button == 1 && o->Value() && x >= 0 && y >= 0 && x <= o->Width() && y <= o->Height()) changed_ = true;
        };
    cmdOK_->Click += [this] { OnOK(); };
    cmdCancel_->Click += [this] { form_.unload(); };
    form_.KeyDown += [this](int& key, int shift) {
        if (key == 86 && shift == 2) return;  // Ctrl+V stays with the dialog
        if (links_.forwardKeyDown && links_.forwardKeyDown(key, shift)) key = 0;
    };
    form_.KeyUp += [this](int& key, int shift) {
        if (links_.forwardKeyUp) links_.forwardKeyUp(key, shift);
    };
}

DataUnitsDialog::~DataUnitsDialog() { controls_.clear(); }

void DataUnitsDialog::OnLoad()
{
    if (state_.UnitSystem == 0) optUS_->setValue(true);
    if (state_.UnitSystem == 1) optSI_->setValue(true);
    // The selection made here is no change of the user's.
    changed_ = false;
    formhelpers::CenterForm(form_, screen_);
}

void DataUnitsDialog::ShowDataUnitsDialog(forms::Form* owner)
{
    form_.load();
    screen_.setMousePointer(forms::Pointer::Default);
    form_.setOwner(owner);
    form_.Show();
    // Centred once shown, with its frame: before the first showing the frame
    // is not known yet, and the dialog would stand higher at every later one.
    formhelpers::CenterFormOverOwner(form_, owner, screen_);
}

void DataUnitsDialog::OnOK()
{
    UnitSwitchWindow* noted = links_.activeWindow ? links_.activeWindow() : nullptr;
    std::vector<UnitSwitchWindow*> windows;
    if (changed_ && links_.openWindows) windows = links_.openWindows();
    const auto failures = switch_.Apply(changed_, optSI_->Value(), windows);
    form_.unload();
    if (noted) {
        try {
            noted->TakeFocusAfterUnitSwitch();
        } catch (...) {
            // A window that cannot take the focus is passed over.
        }
    }
    if (!failures.empty()) {
        std::string text = dialogs_.programTitle() + " encountered an error while in Sub cmdOK_Click";
        for (const auto& f : failures) text += "\n" + f.what;
        dialogs_.msgBox(text, MsgButtons::OK, MessageIcon::Critical, "Program Error");
    }
}

}  // namespace quella
