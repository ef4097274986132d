#pragma once
// The Global Edit tab without its window: the two scopes, the lists of current
// values, the entry checks and the six one-step operations (node replace, pipe
// replace, delete and duplicate from either frame). An operation reads the
// records and a parsed request and returns the new rows whole, or nothing
// changed: the tab assigns them to the project in one step.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs/dialog_service.h"
#include "project/records.h"

namespace quella::pipedata {

// ---- Scopes

enum class PipeScopeKind { None, AllPipes, NodeRange, TypeGroup };
enum class NodeScopeKind { None, AllNodes, NodeRange, AreaGroup };

// The pipe frame's scope as the tab's options and boxes hold it.
struct PipeScope {
    PipeScopeKind kind = PipeScopeKind::AllPipes;
    std::string from, to;   // node range texts
    std::string typeGroup;  // type group text
};

// The node frame's scope.
struct NodeScope {
    NodeScopeKind kind = NodeScopeKind::AllNodes;
    std::string from, to;
    std::string areaGroup;
};

// One scope test for lists and operations alike. Empty slots are never in scope;
// node ranges compare node numbers, bounds included, in either order.
bool PipeInScope(const PipeScope& scope, const PipeDataRow& row, std::string_view decimalChar);
// One end (side 1 the beginning, 2 the end) of a used slot.
bool EndInScope(const NodeScope& scope, const PipeDataRow& row, int side, std::string_view decimalChar);
// A pipe of the node frame: either end in scope.
bool PipeInNodeScope(const NodeScope& scope, const PipeDataRow& row, std::string_view decimalChar);

// ---- Lists of current values, in the order first met (slots ascending, the
// beginning end before the end end). Values in the records' own units.

std::vector<int> CollectCurrentMaterials(const Project& project, const PipeScope& scope, std::string_view dc);
std::vector<float> CollectCurrentDiameters(const Project& project, const PipeScope& scope, std::string_view dc);
std::vector<float> CollectCurrentLengths(const Project& project, const PipeScope& scope, std::string_view dc);
std::vector<int> CollectCurrentStatuses(const Project& project, const PipeScope& scope, std::string_view dc);
std::vector<float> CollectCurrentElevations(const Project& project, const NodeScope& scope, std::string_view dc);
// The K-factor texts as stored (six characters); 5.6 and 5.60 are one entry.
std::vector<std::string> SortOutKFactors(const Project& project, const NodeScope& scope, std::string_view dc);
std::vector<float> SortOutSprkAreas(const Project& project, const NodeScope& scope, std::string_view dc);
std::vector<int> CollectPipeTypeGroups(const Project& project);
std::vector<std::string> CollectAreaGroups(const Project& project);

// The texts a list window shows for a list.
std::string MaterialCodeText(int material);  // 51..54 as "M", "B", "A", "P"
std::string StatusText(int active);          // "Active" / "Inactive"

// ---- Entry checks: 0 accepted, 1 current box empty, 2 new box empty, 3 not listed.

int CheckGlobalMaterialEntry(std::string_view current, std::string_view next, const std::vector<int>& list,
                             std::string_view dc);
int CheckGlobalStatusEntry(std::string_view current, std::string_view next, const std::vector<int>& list);

// ---- Current values as their boxes show them

// How a current box shows a stored value: converted into the box's unit and
// written with the picture the pipe rows show that unit with.
struct ShownForm {
    std::function<double(double)> fromBase;  // identity when not set
    std::string picture;                     // empty: the rows' picture in the records' unit
    bool otherUnit = false;                  // the box shows a unit other than the records'
};

// The decimals a picture shows at most ("##0.0##" 3).
std::size_t PictureDecimals(std::string_view picture);
// A stored value as the box shows it.
std::string ShownText(double stored, const ShownForm& unit, std::string_view dc);
// A list's values as the box shows them: each shown text once, in the order first met.
std::vector<std::string> ShownList(const std::vector<float>& list, const ShownForm& unit, std::string_view dc);

// The stored values a current box's text stands for: those the box shows as
// the text. Where none does and the box shows another unit, those within half
// the text's last decimal: "4.27" m is the node at 14 ft (4.267 m), "4.3" m
// the nodes at 14 ft and at 14.1 ft (4.298 m).
class CurrentValue {
public:
    // `list` holds the values in scope, in the records' unit.
    CurrentValue(std::string_view text, const std::vector<float>& list, ShownForm unit, std::string_view dc);
    // 0 found, 1 a value 0 that no listed value is, 3 not found.
    int code() const { return code_; }
    bool StandsFor(double stored) const;

private:
    bool Shows(double stored) const;
    bool Within(double stored) const;
    ShownForm unit_;
    std::string dc_;
    double value_ = 0;    // the text's number, in the box's unit
    std::string shown_;   // the text as the box shows a value
    std::string coarse_;  // the picture of the text's own decimals
    bool byDecimals_ = false;
    int code_ = 3;
};

// A box that holds no number: empty, or only "-" or the decimal character.
bool IsBlankEntry(std::string_view text, std::string_view dc);

// ---- Requests

// A numeric field: its two texts as shown, how the new box's unit turns into
// the records' unit (identity when not set), and how the current box shows a
// stored value (the current text is matched as shown, never converted back).
struct NumberField {
    bool checked = false;
    std::string current, next;
    std::function<double(double)> newToBase;
    ShownForm currentShown;
};

struct TextField {
    bool checked = false;
    std::string current, next;
};

struct NodeEditRequest {
    NodeScope scope;
    NumberField elevation;
    bool relativeElevation = false;
    NumberField kFactor;
    NumberField sprkArea;
};

struct PipeEditRequest {
    PipeScope scope;
    TextField material;
    NumberField diameter;
    NumberField length;
    TextField status;
};

// ---- Messages and questions

struct GlobalEditPrompt {
    std::string text;
    std::string title;  // empty: the program's title
    MsgButtons buttons = MsgButtons::OK;
    MessageIcon icon = MessageIcon::None;
    std::string focusBox;  // the box that takes the focus after a message that ends the step
};

// Answers the questions of a step (the tab shows them; tests script them).
class GlobalEditAsker {
public:
    virtual ~GlobalEditAsker() = default;
    virtual MsgResult Ask(const GlobalEditPrompt& prompt) = 0;
};

struct GlobalEditResult {
    bool changed = false;  // rows below are the new records
    int count = 0;
    std::vector<PipeDataRow> PipeDataRows;
    std::vector<CalcPipeRow> CalcPipeRows;
    std::vector<GlobalEditPrompt> prompts;  // every message and question, in order
};

struct GlobalEditContext {
    std::string decimalChar = ".";
    bool confirmPipeDeletion = true;  // [Options] ConfirmPipeDeletion not 0
};

GlobalEditResult ExecuteNodeEdit(const Project& project, const NodeEditRequest& request, GlobalEditAsker& asker,
                                 const GlobalEditContext& context);
GlobalEditResult ExecutePipeEdit(const Project& project, const PipeEditRequest& request, GlobalEditAsker& asker,
                                 const GlobalEditContext& context);

enum class GlobalEditFrame { Pipe, Node };
struct BulkScope {
    GlobalEditFrame frame = GlobalEditFrame::Pipe;
    PipeScope pipe;
    NodeScope node;
};
GlobalEditResult DeleteInScope(const Project& project, const BulkScope& scope, GlobalEditAsker& asker,
                               const GlobalEditContext& context);
GlobalEditResult DuplicateInScope(const Project& project, const BulkScope& scope, GlobalEditAsker& asker,
                                  const GlobalEditContext& context);

// The smallest multiple of 10 above every node number in use (10 with none).
int GetNextNodeNumberBase(const Project& project);

// The text a K-factor end gets for a new value: a word as the word, "Value" as
// "0", a number rounded to fit six characters.
std::string NewKFactorText(std::string_view next, const std::function<double(double)>& toBase, std::string_view dc);

inline constexpr const char* NoMatchesMessage = "No matches found";
inline constexpr const char* NoSpaceMessage = "There is not enough space to duplicate all the selected pipes.";

}  // namespace quella::pipedata
