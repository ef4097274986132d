#pragma once
// The one help service of the program: it reads our help texts from the shipped
// data folder, and for each request opens the text pop-up or the list pop-up
// that the key needs, filled from the project, the pipe library and the
// program state as they are at that moment.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "help/core/help_lists.h"
#include "help/core/help_topics.h"
#include "help/help_windows.h"
#include "services/help_service.h"

namespace quella {
struct Project;
struct PipeLibrary;
struct ProgramState;
class DialogService;
namespace forms {
class Screen;
}
}  // namespace quella

namespace quella::help {

struct FieldHelpContext {
    forms::Screen& screen;
    DialogService& dialogs;
    const Project& project;
    const PipeLibrary& library;
    const ProgramState& state;  // UnitSystem, DecimalChar
    // The main window's width in twips (the width classes follow it).
    std::function<double()> mainWindowWidth;
    // The pump models' names, for the Copy Pump list.
    std::function<std::vector<std::string>()> pumpNames;
    // Converts within one quantity of the units file (the lists follow the
    // asking box's own unit); nullopt when `to` is no unit of it. Empty: the
    // lists show the unit system's units.
    std::function<std::optional<double>(std::string_view quantity, std::string_view from, std::string_view to,
                                        double value)>
        convertUnit = {};
};

class FieldHelpService final : public HelpService {
public:
    // Reads FIELDHELP.TXT and HELPLISTS.TXT from the shipped data folder; a
    // missing file leaves its pop-ups saying that no help is available.
    FieldHelpService(FieldHelpContext context, const std::filesystem::path& dataFolder);
    FieldHelpService(FieldHelpContext context, TopicCatalogue topics, HelpDataFile lists);

    void Request(const HelpRequest& request) override;

    // The pipe library's Copy Pipe: the modal list; the library number picked, or nullopt.
    std::optional<int> PickPipeToCopy();

    // The calculators hang off the list's OK and Branch Line buttons here.
    void SetCalculatorOpener(std::function<void(HelpCalculator, const HelpRequest&)> open);
    // The main window's toolbar keys, offered every key the pop-ups see.
    void SetKeyForwarding(std::function<bool(int&, int&)> down, std::function<bool(int&, int&)> up);

    HelpTextWindow& TextWindow() { return text_; }
    HelpListWindow& ListWindow() { return list_; }
    HelpWording Wording() const;
    WidthClasses Widths() const;

private:
    FieldHelpContext ctx_;
    TopicCatalogue topics_;
    HelpDataFile lists_;
    HelpTextWindow text_;
    HelpListWindow list_;
};

}  // namespace quella::help
