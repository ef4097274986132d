#pragma once
// The list pop-up's contents and rules: the fill of each list topic (title,
// description, columns, rows, the lower controls and the preselected row),
// what a pick returns to the asker, the key filter of the standard-fittings
// box, and which calculator a button opens. The fixed texts and rows are read
// from HELPLISTS.TXT; the rows taken from the project, the pipe library and the
// pump models are made here.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "help/core/help_data.h"
#include "help/core/help_layout.h"
#include "help/core/help_topics.h"

namespace quella {
struct PipeLibrary;
struct Project;
}  // namespace quella

namespace quella::help {

struct ListColumn {
    std::string header;
    long width = 0;  // twips
};

struct HelpList {
    std::string key;
    std::string title;
    WidthClass widthClass = WidthClass::Third;
    long width = 0;  // the description's and the list's width, twips
    std::string description;
    std::vector<ListColumn> columns;
    std::vector<std::string> rows;  // columns separated by tabs
    bool listShown = true;
    // The lower controls.
    bool showButtons = false;
    bool okShown = false;
    std::string okCaption = "&OK";
    bool cancelShown = false;
    bool branchLineShown = false;
    bool defaultBoxShown = false;
    std::string defaultLabel;
    long defaultBoxWidth = 915;
    bool modal = false;
    bool upperCaseKeys = true;  // typed letters become capitals
    // A message the window shows before it opens (the diameter list without a material).
    std::string message;
    int selected = -1;
};

// What a fill reads beyond the request.
struct HelpListSources {
    HelpWording wording;
    const PipeLibrary* library = nullptr;
    const Project* project = nullptr;    // pipe rows (the type group's diameters), CpldName
    std::vector<std::string> pumpNames;  // the pump models, in their order
    // The values the asking window collected (HelpRequest::items, the Global Edit
    // current values): numbers already in the unit its selector shows, with the
    // decimal character; codes and texts as they are.
    std::vector<std::string> items;
    // A US value in the unit the SI list shows ("inch", "gpm", "K", "gpm/ft²",
    // "ft²"); the unit system's unit where no selector says otherwise.
    std::function<double(std::string_view usUnit, double value)> toSi;
    // The unit the asking box's own selector shows (HelpReply::ShownUnit), empty
    // when it has none, and the conversion within one quantity of the units
    // file: nullopt when `to` is no unit of `quantity`. A list whose values are
    // of the asking box's quantity shows them, and so returns them, in that unit.
    std::string shownUnit;
    std::function<std::optional<double>(std::string_view quantity, std::string_view from, std::string_view to,
                                        double value)>
        convert;
};

// A US value in the SI unit of its quantity: mm, L/min, (L/min)/bar^0.5,
// (m³/h)/m², m²; the lists use it where no units selector says otherwise.
double UsToSi(std::string_view usUnit, double value);

// The fill of a list topic; nullopt for a key the list pop-up does not serve.
// `lists` is the parsed HELPLISTS.TXT; `initialText` the asker's current text,
// `materialText` the row's material (the diameter lists), `typeGroup` the pipe
// type group (the sizing constraints).
std::optional<HelpList> BuildHelpList(const HelpDataFile& lists, const WidthClasses& widths, std::string_view key,
                                      std::string_view initialText, std::string_view materialText, int typeGroup,
                                      const HelpListSources& sources);

// The row to preselect: the first row whose first column (for the whole-row
// keys, the whole row) equals the text exactly; -1 for none and for an empty text.
int ExactRow(const std::vector<std::string>& rows, std::string_view text, bool wholeRow);

// How the list was closed.
struct HelpClose {
    int selected = -1;
    std::string boxText;  // the default-value box
    bool okPressed = false;
    bool cancelPressed = false;
    bool branchLinePressed = false;
    bool clickedOutside = false;  // a click beside the list or the window deactivated
};

// What goes back to the asker: `send` false sends nothing.
struct HelpPick {
    bool send = false;
    std::string value;
    std::string secondValue;  // the copy-pump list's new name
};
HelpPick PickValue(const HelpList& list, std::string_view initialText, const HelpClose& close,
                   std::string_view decimalChar);

// Whether the list gives the focus back to the asking field when it closes.
bool ListGivesFocusBack(std::string_view key);

// The standard-fittings box: whether a typed (capital) character is taken,
// given the box's text. Backspace (8) always passes.
bool AcceptFittingKey(std::string_view boxText, char key, std::size_t maxLength = 10);

// The calculator a list's buttons open (the calculators hang off this seam).
enum class HelpCalculator { None, FittingLength, SprinklerKFactor, BranchLineKFactor };
HelpCalculator CalculatorFor(std::string_view key, const HelpClose& close);

}  // namespace quella::help
