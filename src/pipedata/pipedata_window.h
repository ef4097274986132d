#pragma once
// The pipe data window "Enter/Edit Pipe Data": the page of pipe rows with its
// scroll bar, the Global Edit tab and the two builder tabs, the window's
// toolbar and its mailbox. A row r shows pipe CurrentPipeNumber - CurrentRow + r;
// every value it shows comes from the record through FillRow, every edit goes
// back through StoreRow at once. The window object lives for the program run:
// closing it keeps its state.
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pipedata/core/builder_units.h"
#include "pipedata/core/navigation.h"
#include "pipedata/core/row_mapping.h"
#include "pipedata/global_edit_host.h"
#include "platform/forms/buttons.h"
#include "platform/forms/control_array.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picturebox.h"
#include "platform/forms/textbox.h"
#include "platform/toolbar/toolbar.h"
#include "project/fieldattributes.h"
#include "project/network_display.h"
#include "project/pipelibrary.h"
#include "project/records.h"
#include "project/row_columns.h"
#include "project/row_units.h"
#include "project/scoped_flag.h"
#include "services/project_data_followers.h"

#include <QPixmap>

namespace quella {
class FirePumpLink;
class DialogService;
class HelpService;
class ProfileAccessorBase;
class ColorHandler;
class DimsoModule;
class Dimso;
struct UnitSwitchFlags;
namespace formhelpers {
class ViewPortForm;
}
}  // namespace quella

namespace quella::pipedata {

class NetworkRules;
class BuilderTabs;
class CpldDialog;
class RowUnitsView;
class GlobalEditTab;

// A part of the window built elsewhere (the row field handlers) that the
// window keeps alive.
class PipeDataWindowPart {
public:
    virtual ~PipeDataWindowPart() = default;
};

// What the window reaches outside itself; the program fills these in.
struct PipeDataLinks {
    // The main window, the window's MDI host (null: a top-level window, as in tests).
    forms::MdiForm* host = nullptr;
    std::function<void(forms::Form&, const std::string& section, bool positionOnly)> restorePlacement;
    std::function<void(forms::Form&, const std::string& section)> savePlacement;
    // Status bar panels 2 (range) and 3 (units).
    std::function<void(int panel, const std::string& text)> setPanelText;
    // The main toolbar's band as a pop-up at the pointer ("Project").
    std::function<void(const std::string& band)> popupBand;
    std::function<bool(int keyCode, int shift)> keyOfferer;
    std::function<bool(int& keyCode, int& shift)> forwardKeyUp;
    // The project into its working copy.
    std::function<void()> writeProjectFile;
    std::function<void()> checkLastDataWindowClosing;
    std::function<void(int context)> setHelpContext;
    // The fire pump window (opened for a "P" row), once it has joined; the two
    // functions stand in for it in tests.
    FirePumpLink* firePump = nullptr;
    std::function<bool()> firePumpWindowOpen;
    std::function<void()> focusFirePumpWindow;
    // A "P" row (typed, its loss picker, picked from the material list): the
    // fire pump window opens in its apply mode, or comes to the front.
    std::function<void()> openFirePumpForRow;
    // The open node editor rebuilds its grid from the records; `refreshing`:
    // node numbers, pipes or nodes changed, so its row count may follow.
    std::function<void(bool refreshing)> refreshNodeEditor;
    // The engine's node and pipe tables again from the rows (after a Global Edit step).
    std::function<void()> rebuildEngineTables;
    // A tool of the window ran (the inflow mark may have moved, with its pipe
    // deleted, added or sorted): the open calculation window follows.
    std::function<void()> inflowMarkMoved;
    // A builder made a network over the rows (replacing them, with their
    // results): the open calculation window shows what the project holds now.
    std::function<void()> networkMade;
    // Whether the activation went to another program window (the no-inflow
    // check runs then), as opposed to a help window, the fire pump window or
    // a message box opened from here.
    std::function<bool()> leftForAnotherWindow;
    // The list of open unit-switch windows and the project data window's
    // followers: joined at the load, left at the unload.
    std::function<void(bool open)> joinUnitSwitch;
    // The window became the active one.
    std::function<void()> activated;
    // Field help; null until the help windows exist (the pickers show disabled).
    HelpService* help = nullptr;
    // The session's "another project was read" flag (File New, Open, Close):
    // the next load starts the window on pipe 1 and clears it. Null: the
    // window always reopens where it was.
    bool* projectReloaded = nullptr;
    // Where MarkInflow.bmp is (the shipped data folder).
    std::filesystem::path pictureFolder;
    // The network layout printouts, for the Display Network window's "Display
    // Print Form": the layout of the builder that drew the preview, read from
    // the project's builder records (commit the tab's boxes first). Empty:
    // the button shows disabled.
    std::function<void(NetworkBuilder)> openNetworkLayout;
    // Hands the network layout window the way to close the Display Network
    // window (its "Close" closes both).
    std::function<void(std::function<void()>)> setDisplayNetworkCloser;

    // The names of the links above that are left empty.
    std::vector<std::string> UnsetLinks() const;
};

struct PipeDataContext {
    forms::Screen& screen;
    DialogService& dialogs;
    ProfileAccessorBase& settings;
    Project& project;
    ProgramState& state;
    UnitSwitchFlags& unitFlags;
    const PipeLibrary& pipeLibrary;
    const FieldAttributes& fieldAttributes;
    DimsoModule* units = nullptr;  // null: every column shows its base unit
    ColorHandler* colors = nullptr;
    PipeDataLinks links;
};

// Options of one store.
struct StoreOptions {
    // The fittings text is a bare number: the counts keep their values.
    bool fittingsTextInvalid = false;
    // The diameter's Change comes from a key or a paste.
    bool diameterTyped = false;
};

class PipeDataWindow : public GlobalEditHost, public ProjectDataFollower {
public:
    explicit PipeDataWindow(PipeDataContext context);
    ~PipeDataWindow() override;
    PipeDataWindow(const PipeDataWindow&) = delete;
    PipeDataWindow& operator=(const PipeDataWindow&) = delete;

    // ---- opening and the form
    forms::Form& form() { return *form_; }
    bool IsOpen() const;
    // Loads (first time) and shows the window.
    void Open();
    void Close();

    // ---- the seams
    Project& project() { return ctx_.project; }
    ProgramState& state() { return ctx_.state; }
    UnitSwitchFlags& unitFlags() { return ctx_.unitFlags; }
    DialogService& dialogs() { return ctx_.dialogs; }
    const PipeLibrary& pipeLibrary() const { return ctx_.pipeLibrary; }
    const FieldAttributes& fieldAttributes() const { return ctx_.fieldAttributes; }
    const PipeDataLinks& links() const { return ctx_.links; }
    forms::Screen& screen() const { return ctx_.screen; }
    // The input colours (the focused box's among them); null in a window without them.
    ColorHandler* colors() const { return ctx_.colors; }
    // The fire pump window joins when it is built.
    void SetFirePumpLink(FirePumpLink* link);
    FirePumpLink* FirePump() const { return ctx_.links.firePump; }
    PipeRowUnits& Units() { return units_; }
    const PipeRowUnits& Units() const { return units_; }
    NetworkRules& Rules() { return *rules_; }
    void KeepPart(std::unique_ptr<PipeDataWindowPart> part) { parts_.push_back(std::move(part)); }

    // ---- the page
    int RowsPerPage() const { return rowsPerPage_; }
    int CurrentPipeNumber = 1;  // 1..MaxPipes, the pipe of the current row
    int CurrentRow = 1;         // 1..RowsPerPage
    int CurrentNodeSide = 1;    // 1 beginning, 2 end
    int PipesDefinedCount = 0;
    int InflowCheckState = 0;
    // The number a node box held when it lost the focus (the inflow tools' pick).
    int LastBegNodeLeft = 0;
    int LastEndNodeLeft = 0;
    forms::Control* LastFocusedControl = nullptr;
    // The node the pipe of a row's node box (side 1 beginning, 2 end) had
    // before the typing since that box took the focus; nothing when none was
    // typed there. The row handlers answer it; a refused pair puts it back.
    std::function<std::optional<std::string>(int row, int side)> NodeBeforeTyping;
    // After a refused pair gave the node back: the pipe and the project's
    // changed flag return to what they were before the typing.
    std::function<void(int row, int side)> NodeTypingGivenBack;
    // Set by the Global Edit and builder commands; the next switch to tab 0 reloads.
    bool GlobalEditChanged = false;
    bool TreeCreated = false;
    bool GridCreated = false;
    // The shown rows predate a change of the records made elsewhere (they are
    // shown anew when the Pipe Data tab is next chosen).
    bool RowsOlderThanRecords() const { return GlobalEditChanged || TreeCreated || GridCreated; }
    bool WindowStarted = false;
    bool KeepCurrentPipe = false;
    // The pipe a row shows (may lie outside 1..MaxPipes only for rows past the end).
    int PipeOfRow(int row) const { return CurrentPipeNumber - CurrentRow + row; }
    // Tab from the last stop of the last shown row: true when it moved on to
    // the next pipe.
    bool TabPastLastRow();

    // ---- guards, each set through a ScopedFlag so that scopes nest
    bool RowLoading = false;          // code writes row texts: the Change handlers do nothing
    bool RowEventsSuspended = false;  // the rows move by one: handlers do nothing
    bool RowsPaging = false;          // the page is refilled by paging
    bool KeyNavigating = false;       // a key moves the focus
    bool AddingPipe = false;          // the row given is stored into CurrentPipeNumber
    bool FormLoading = false;
    bool Activating = false;
    bool HelpReturnInProgress = false;
    bool SelectorsRefreshing = false;  // the program sets the column units: nothing is remembered

    // ---- rows and records
    // Row `row` shows pipe `pipe` afresh (every box, colour, mark).
    void FillRow(int row, int pipe);
    // Stores row `row` into the pipe it shows (CurrentPipeNumber while
    // AddingPipe is set). `column` is the column whose change stores.
    void StoreRow(int row, RowColumn column, StoreOptions options = {});
    // A value returned for a box of a pipe the page no longer shows (a help
    // list or calculator asked for it before the page moved): stored into the
    // pipe's record as a change of that box would store it.
    void StoreIntoPipe(int pipe, RowBox box, const std::string& text, bool diameterFromHelp);
    // What the row's boxes show now, and what FillRow last wrote into them.
    RowView ShownRow(int row) const;
    const RowView& LoadedRow(int row) const { return loaded_[row]; }
    // The text a row's box was given from its record, and that record's value for it.
    void RememberShown(int row, RowBox box, const std::string& text);
    // The node-data boxes of one end of a shown row again from the record, in
    // the units the columns show; a box already showing the record's value
    // keeps its text (a share after a typed node datum).
    void RefreshNodeEnd(int row, int side);
    // A calculated result written into a row's box (a solved pressure, a sized
    // diameter and its colour): shown, not typed, so the row's next store
    // leaves the record's own value and its sized mark alone.
    void ShowResultInRow(int row, RowBox box, const std::string& text);
    void ShowDiameterColor(int row, int color);
    // Every shown row again from its record, keeping the page and current pipe.
    void RefillPage();
    // Rows 1..RowsPerPage from pipe `firstPipe`.
    void FillPageFrom(int firstPipe);
    // The boxes of one unit column in every shown row again from the records,
    // in the loader's pictures.
    void RedrawColumn(UnitColumn c);
    // Every numeric box of the page but one from its record, "##0.0##" in its
    // column's unit; words and empty boxes stay (after a length edit in SI).
    void RedrawNumbersExcept(int row, RowBox box);
    // What the loader shows of a pipe now.
    FillResult ViewOfPipe(int pipe) const;
    // The builder tabs' remembered units, for the program run.
    BuilderUnitNames& BuilderUnits() { return builderUnits_; }
    // The Tree Builder and Grid Builder tabs.
    BuilderTabs& Builders() { return *builders_; }
    DimsoModule* UnitsModule() const { return ctx_.units; }

    // ---- paging and the inflow node
    void CreatePipeRows();
    int GetTotalNumOfPipes();
    void UpdateEEPipeDataFormCaption();
    void SyncPipeScrollBar();
    void ShiftRowContentsUp();
    void ShiftRowContentsDown();
    void MoveCurrentPipeByRows(int newRow, int oldRow);
    void MoveFocusToAdjacentRow(forms::Control& control, const std::string& direction);
    int GetNodeSideOfControl(const forms::Control& control) const;
    void BlankPipeRow(int row);
    void InitializePipeWindowState();
    static bool IsCPLDOrPump(const std::string& materialText);
    void WarnIfNoInflowNode();
    void CheckInflowNodeSinglePipe();
    void MarkInflowNode();
    void UnmarkInflowNode();
    // The scroll bar's change (also what the tests drive).
    void ScrollBarChanged(int value);
    // Pipe `pipe` becomes the current pipe, its row shown and focused (a
    // calculation's message named it).
    void FocusPipe(int pipe);
    // Which end of the current row the inflow tools mean: 1, 2, or 0 for none.
    int PickInflowEnd() const;

    // ---- help windows
    void GainFocusFromHelp();
    // A "P" row asks for the fire pump window (apply mode, or to the front).
    void OpenFirePumpForRow();
    int HelpCallerRow = 0;
    int HelpCallerPipe = 0;
    forms::Control* HelpCallerControl = nullptr;
    bool MaterialFromHelp = false;
    // A diameter was picked in a help window for this row.
    int DiameterPickRow = 0;

    // ---- the mailbox: exact words, unknown ones do nothing
    void SendCommand(const std::string& word);
    const std::string& LastCommand() const { return lastCommand_; }

    // ---- the toolbar
    toolbar::ToolbarControl& Toolbar() { return toolbar_; }
    void DispatchTool(const std::string& toolName);
    void AddPipe();
    void DeleteCurrentPipe();
    void ClearAllPipes();
    void ResetPipeRecord(int pipe);
    void ShowCpldDialog();
    // The open node editor rebuilds its grid from the records; `refreshing`:
    // node numbers, pipes or nodes changed (not a value of a node).
    void RefreshNodeEditor(bool refreshing);

    // ---- keys
    void OnFormKeyDown(int& keyCode, int shift);
    // A focus move along the pipe rows from that box of that row, by the
    // direction of a key; keyCode 0 when the key is spent.
    void MoveAlongRows(RowBox box, int row, int direction, int& keyCode);
    void OnFormKeyPress(int& keyAscii);

    // ---- the tabs
    int CurrentTab() const;
    void SwitchTab(int tab);
    void OnTabClick();

    // ---- GlobalEditHost
    void CommitCurrentRow() override;
    bool IsLoading() const override { return FormLoading; }
    void ReloadRows() override;

    // The fire pump window changed the pump rows' records: the rows again,
    // setting no change mark.
    void RedrawPipeRows();

    // ---- commit and refill from the main window and the unit switch
    void Commit();
    void Refill();
    // ---- ProjectDataFollower: the discharge wording and the total area label
    DischargeWindow FollowerKind() const override { return DischargeWindow::PipeData; }
    void SetDischargeWording(bool hose) override;
    void RefreshTotalSprinklerArea() override;
    // The Global Edit tab (tab 1).
    GlobalEditTab& GlobalEdit() { return *globalEdit_; }
    // A help pick for one of the Global Edit tab's boxes.
    void ApplyGlobalEditPick(const std::string& boxName, const std::string& value);

    // ---- controls
    forms::ControlArray<forms::TextBox>& Boxes(RowBox b) { return *boxes_[Idx(b)]; }
    forms::TextBox& Box(RowBox b, int row) { return boxes_[Idx(b)]->at(row); }
    const forms::TextBox& Box(RowBox b, int row) const { return boxes_[Idx(b)]->at(row); }
    forms::ControlArray<forms::ImageButton>& Pickers(RowBox b) { return *pickers_[Idx(b)]; }
    forms::ControlArray<forms::CommandButton>& StatusButtons() { return *cmdActive_; }
    forms::CommandButton& StatusButton(int row) { return cmdActive_->at(row); }
    // The help button in the heading of the status column.
    forms::ImageButton& StatusHelpButton() { return *cmdActiveHelp_; }
    forms::PictureBox& BegMark(int row) { return picBMarkInflow_->at(row); }
    forms::PictureBox& EndMark(int row) { return picEMarkInflow_->at(row); }
    forms::ScrollBar& PipeScrollBar() { return *scrPipe_; }
    forms::TabControl& Tabs() { return *tab_; }
    forms::Container& GlobalEditPage();
    forms::Container& TreeBuilderPage();
    forms::Container& GridBuilderPage();
    forms::Label& HeadingLabel(int index) { return lblColHeadings_->at(index); }
    forms::Label& DefaultKFactorLabel() { return *lblDefaultKFactor_; }
    Dimso* ColumnSelector(UnitColumn c) { return selectors_[static_cast<int>(c)]; }
    // The row box a control is, with its row; false for any other control.
    bool RowBoxOf(const forms::Control* control, RowBox& box, int& row) const;

private:
    void BuildForm();
    void BuildRowControls();
    void BuildToolbar();
    void OnLoad();
    void OnActivate();
    void OnDeactivate();
    void OnQueryUnload(int& cancel, forms::UnloadMode mode);
    void OnUnload(int& cancel);
    void ShowMark(int row, int side, bool on);
    void ApplyRowView(int row, const RowView& view);
    void MarkCurveInCalcPipes(const PipeDataRow& pipe);
    // The store's settings from the units, decimal character and default K-factor now in force.
    StoreSettings StoreSettingsNow() const;
    void RunTool(const char* name, const std::function<void()>& body);
    int ReadRowsPerPage() const;
    // The shown-unit rule, and the column selectors showing it.
    void ShowColumnUnits();

    PipeDataContext ctx_;
    std::unique_ptr<forms::Form> form_;
    std::unique_ptr<formhelpers::ViewPortForm> viewPort_;
    toolbar::ToolbarControl toolbar_;
    PipeRowUnits units_;
    BuilderUnitNames builderUnits_;
    std::unique_ptr<NetworkRules> rules_;
    std::vector<std::unique_ptr<PipeDataWindowPart>> parts_;
    std::unique_ptr<CpldDialog> cpld_;
    std::unique_ptr<RowUnitsView> unitsView_;
    std::unique_ptr<BuilderTabs> builders_;
    std::unique_ptr<GlobalEditTab> globalEdit_;

    // Controls (owned by their containers or by these arrays).
    forms::PictureBox* viewPortBox_ = nullptr;
    forms::PictureBox* view_ = nullptr;
    forms::ScrollBar* viewHscr_ = nullptr;
    forms::ScrollBar* viewVscr_ = nullptr;
    forms::PictureBox* viewCorner_ = nullptr;
    forms::TabControl* tab_ = nullptr;
    forms::Frame* famEEPipeGeneral_ = nullptr;
    forms::ScrollBar* scrPipe_ = nullptr;
    forms::Label* lblDefaultKFactor_ = nullptr;
    forms::ImageButton* cmdActiveHelp_ = nullptr;
    std::vector<std::unique_ptr<forms::Control>> owned_;
    std::array<std::unique_ptr<forms::ControlArray<forms::TextBox>>, RowBoxCount> boxes_;
    std::array<std::unique_ptr<forms::ControlArray<forms::ImageButton>>, RowBoxCount> pickers_;
    std::unique_ptr<forms::ControlArray<forms::CommandButton>> cmdActive_;
    std::unique_ptr<forms::ControlArray<forms::PictureBox>> picBMarkInflow_;
    std::unique_ptr<forms::ControlArray<forms::PictureBox>> picEMarkInflow_;
    std::unique_ptr<forms::ControlArray<forms::Label>> lblColHeadings_;
    std::array<Dimso*, UnitColumnCount> selectors_{};

    int rowsPerPage_ = DefaultRowsPerPage;
    int rowsCreated_ = 0;
    std::array<RowView, MaxRowsPerPage + 1> loaded_{};
    std::array<int, MaxRowsPerPage + 1> begInflowMarked_{};
    std::array<int, MaxRowsPerPage + 1> endInflowMarked_{};
    std::optional<QPixmap> markPicture_;
    bool markPictureTried_ = false;
    bool scrollGuard_ = false;
    bool open_ = false;
    bool toolRunning_ = false;
    const forms::Form* inflowWarnedFor_ = nullptr;  // the window the last no-inflow warning was for
    std::string lastCommand_;
};

}  // namespace quella::pipedata
