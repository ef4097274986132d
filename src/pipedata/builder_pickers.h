#pragma once
// The picker buttons of the Tree Builder and Grid Builder tabs: each asks the
// field help service for the help of one box with its topic key. A value
// picked in a help list, or a K-factor handed back by a calculator, comes back
// through the window's "UpdateEEPipeDataFromHelpWindow", which writes it into
// the box the key names.
#include <memory>
#include <string>
#include <vector>

#include "services/help_service.h"

namespace quella::forms {
class Container;
class Control;
class ImageButton;
class TextBox;
}  // namespace quella::forms

namespace quella::pipedata {

class BuilderTabs;
class PipeDataWindow;

// One button: its name, its topic key, the box it serves (the window goes
// below it; none for the network-data buttons, which place it below
// themselves) and, for a diameter, the material box of the same pipe.
struct BuilderPicker {
    const char* button;
    const char* key;
    const char* box;       // "" for the network-data buttons
    const char* material;  // the diameter buttons only
    bool list;             // the list window (otherwise the help text)
};

// The buttons of one tab, in the order they stand.
const std::vector<BuilderPicker>& TreePickers();
const std::vector<BuilderPicker>& GridPickers();

// The diameter as the diameter list gets it: "#0.####" of the box's number
// (1.50 gives 1.5), empty for an empty box, a text that is no number unchanged.
std::string DiameterForHelp(const std::string& boxText, const std::string& decimalChar);

class BuilderPickers final : public HelpReply {
public:
    BuilderPickers(PipeDataWindow& window, BuilderTabs& tabs);
    ~BuilderPickers() override;

    // The buttons of one tab, made once its boxes exist: right of each box
    // (of its units selector where it has one), the network-data button at
    // the head of its frame.
    void AddTreeButtons();
    void AddGridButtons();

    forms::ImageButton* Button(const std::string& name) const;
    // A click: the request of the button's box.
    void Click(const BuilderPicker& picker);

    // ---- HelpReply
    void ApplyHelpValue(const HelpRequest& request, const std::string& value) override;
    // A builder box does not take the focus back from a help window.
    void HelpClosed(const HelpRequest&) override {}
    std::string ShownUnit(const HelpRequest& request) const override;

private:
    void Add(const std::vector<BuilderPicker>& pickers, const char* networkBox);
    forms::TextBox* Box(const char* name) const;

    PipeDataWindow& window_;
    BuilderTabs& tabs_;
    struct Made {
        const BuilderPicker* picker;
        std::unique_ptr<forms::ImageButton> button;
    };
    std::vector<Made> buttons_;
};

}  // namespace quella::pipedata
