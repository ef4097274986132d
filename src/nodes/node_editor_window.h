#pragma once
// frmNodalEditor, "Enter/Edit Pipe Node Data": each node of the pipe rows once,
// one node a row, with its K-factor, pressure estimate, elevation,
// non-sprinkler flow, sprinkler area and area group. The rows are a window of
// NodeRowCount rows onto the node list that scrNode moves; an edited field is
// written at once into every pipe end of the row's node, and nothing else.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formhelpers/owned_controls.h"
#include "formhelpers/shown_values.h"
#include "formhelpers/viewport_form.h"
#include "nodes/model/links.h"
#include "nodes/model/node_grid.h"
#include "nodes/model/node_keys.h"
#include "nodes/model/node_rows.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/forms/buttons.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picturebox.h"
#include "platform/forms/textbox.h"
#include "platform/toolbar/toolbar.h"
#include "project/fieldattributes.h"
#include "services/color_handler.h"
#include "services/data_window_links.h"
#include "services/help_service.h"
#include "services/unit_switch.h"
#include "settings/ini_file_handler.h"
#include "units/ui/dimso.h"

namespace quella {
class DimsoModule;
}

namespace quella::nodes {

struct NodeEditorContext {
    forms::Screen& screen;
    DialogService& dialogs;
    ProfileAccessorBase& settings;  // QUELLA.ini
    Project& project;
    ProgramState& state;
    const FieldAttributes& attributes;
    const FieldColors& colors;
    DimsoModule& units;
    ColorHandler* colorHandler = nullptr;
    forms::MdiForm* mdiHost = nullptr;
    HelpService* help = nullptr;  // none: the help buttons show disabled
    DataWindowLinks links;        // placement in "EditgvPipeLibraryData"
    NodeEditorCalls calls;
};

// Grid columns, left to right: the node number, then the six data columns.
inline constexpr int NodeNumberColumn = 0;
inline int GridColumnOf(NodeColumn c) { return static_cast<int>(c) + 1; }

class NodeEditorWindow final : public UnitSwitchWindow, public NodeEditorLink, public HelpReply {
public:
    explicit NodeEditorWindow(NodeEditorContext context);
    ~NodeEditorWindow() override;
    NodeEditorWindow(const NodeEditorWindow&) = delete;
    NodeEditorWindow& operator=(const NodeEditorWindow&) = delete;

    forms::Form& form() { return form_; }
    void Open();
    bool IsOpen() const { return form_.isLoaded(); }
    void Close();

    // NodeEditorLink
    bool IsNodeEditorOpen() const override { return IsOpen(); }
    void RefreshNodeEditor(bool refreshing) override;
    void RefreshNodePressures() override;

    // UnitSwitchWindow: the selectors go to the group's units and the rows are
    // drawn again from the pipe rows; no box text is converted.
    UnitWindowKind UnitKind() const override { return UnitWindowKind::NodalEditor; }
    void Commit() override {}
    void ConvertSelectors(int group) override;
    void Refill() override { FillRows(); }
    void PostCommand(const std::string& word) override { SendCommand(word); }

    // The mailbox: "UpdateNodeDataFromHelpWindow" (exact case) applies the
    // K-factor picked in the help list; every other word does nothing.
    void SendCommand(const std::string& word);
    void UpdateNodeDataFromHelpWindow();

    // HelpReply: a value picked for a row's box, and the help window closing.
    void ApplyHelpValue(const HelpRequest& request, const std::string& value) override;
    void HelpClosed(const HelpRequest& request) override;

    void RunTool(const std::string& toolName);

    // What the window shows, for the main window and tests.
    int RowCount() const { return rows_.RowCount(); }
    int ListCount() const { return rows_.ListCount(); }
    forms::TextBox& Box(int column, int row) const;
    forms::ImageButton& HelpButton(int column, int row) const;
    Dimso& Selector(NodeColumn c) const { return *selectors_[static_cast<std::size_t>(c)]; }
    forms::ScrollBar& NodeScrollBar() const { return *scrNode_; }
    toolbar::ToolbarControl& Toolbar() { return toolbar_; }
    int CurrentNodeRow() const { return currentRow_; }
    void OnFormKeyDown(int& keyCode, int& shift);

private:
    struct Row {
        std::vector<std::unique_ptr<forms::Control>> owned;
        std::array<forms::TextBox*, GridColumnCount> box{};
        std::array<forms::ImageButton*, GridColumnCount> help{};
    };

    void Build();
    void BuildToolbar();
    void AddRow();
    void WireRow(int row);
    void ResizeRows(int rows);
    void Arrange();
    void OnLoad();
    void OnQueryUnload();
    void OnScroll();
    void OnSelectorChanged(NodeColumn c);

    void FillRows();
    void ShowRow(int row);
    // One box of a row drawn from its node, with the value its text stands for.
    void ShowCell(int row, NodeColumn col);
    void SetBoxText(forms::TextBox& box, const std::string& text);
    void Store(int row, NodeColumn c);
    FieldLimits LimitsOf(NodeColumn c) const;
    // The limits the keys meet: in another unit than the record's, finer decimals than the box keeps.
    FieldLimits KeyLimitsOf(NodeColumn c) const;
    FieldAttribute RangeOf(NodeColumn c) const;
    void ShowHints(NodeColumn c);
    void SetTool(const char* name, bool on);
    void UpdateTools();
    void WriteRowCount();

    // The row's other box of the K-factor / non-sprinkler flow pair, as a key or paste there reads it.
    double OtherOfPair(NodeColumn c, int row);
    void OnKeyPress(NodeColumn c, int row, int& key);
    void OnKeyDown(NodeColumn c, int row, int& keyCode);
    void OnChange(NodeColumn c, int row);
    void OnLostFocus(NodeColumn c, int row);
    void OnHelpClick(int column, int row);
    std::optional<forms::TextBox::PasteResult> OnPaste(NodeColumn c, int row, const BoxText& box,
                                                       const std::string& pasted);
    bool BoxOf(const forms::Control* c, int& column, int& row) const;
    const std::string& Dec() const { return ctx_.state.DecimalChar; }

    NodeEditorContext ctx_;
    forms::Form form_;
    toolbar::ToolbarControl toolbar_;
    formhelpers::OwnedControls owned_;
    formhelpers::ViewPortControls vp_;
    forms::Frame* frame_ = nullptr;
    forms::ScrollBar* scrNode_ = nullptr;
    std::unique_ptr<formhelpers::ViewPortForm> viewPort_;
    std::array<Dimso*, 5> selectors_{};
    std::vector<std::unique_ptr<Row>> grid_;
    pipedata::PipeRowUnits units_;
    NodeRows rows_;

    struct PendingPick {
        bool set = false;
        int row = 0;
        std::string node;
        std::string value;
    } pick_;

    bool loading_ = false;
    int filling_ = 0;
    formhelpers::ShownValues shown_;  // what each number box was given from its node
    // What each K-factor box was given, and the node's K-factor text it stands for.
    std::map<const forms::TextBox*, std::pair<std::string, std::string>> shownK_;
    bool fieldEdited_ = false;
    bool leaving_ = false;
    int currentRow_ = 1;
    int pagedValue_ = 0;
};

}  // namespace quella::nodes
