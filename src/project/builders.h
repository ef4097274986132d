#pragma once
// The tree and grid builders: from a few dimensions of the builder tabs they
// generate a standard sprinkler layout and append its pipe rows to the network.
// Everything here works in US units (inch, ft, ft², K); the tabs convert.
//
// A Creation command checks the input, asks about existing pipes, plans the
// layout, runs every test on the state the generation would leave, and only
// then empties old rows and writes the new ones in one step. A refusal or a
// Cancel leaves the project as it was.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "project/filecommands.h"
#include "project/messagesink.h"
#include "project/records.h"

namespace quella {

class PipeLibrary;

// Network-data items of the tree tab (txtTreeBuilderNetWorkData).
enum TreeItem {
    TreeIncrement = 0,
    TreeSource = 1,
    TreeExit = 2,
    TreeCrossMainLength = 3,
    TreeBranchSpacing = 4,
    TreeLeftLength = 5,
    TreeRightLength = 6,
    TreeLeftFirst = 7,
    TreeRightFirst = 8,
    TreeLeftSpacing = 9,
    TreeRightSpacing = 10,
    TreeItemCount = 11
};

// Network-data items of the grid tab (txtGridBuilderNetWorkData).
enum GridItem {
    GridIncrement = 0,
    GridSource = 1,
    GridEntryPoint = 2,
    GridFirstBranch = 3,
    GridBranchSpacing = 4,
    GridLineCount = 5,
    GridFirstSprinkler = 6,
    GridSprinklerSpacing = 7,
    GridHeadsPerLine = 8,
    GridLastSprinkler = 9,
    GridItemCount = 10
};

// One pipe kind of a builder tab (cross main, perimeter or branch line). The
// material is the box's text: a device letter must be told apart from a number.
struct BuilderPipe {
    double Diameter = 0;  // inch, 0 = sized by the calculation
    std::string Material;
    double TypeGroup = 0;
    bool operator==(const BuilderPipe&) const = default;
};

// What every new node of a builder gets. A K box that holds a word keeps it in
// KFactorWord, KFactor then being 0.
struct BuilderNodes {
    double Elevation = 0;     // ft
    double KFactor = 0;       // K
    std::string KFactorWord;  // "Dflt", "None", "Inact" or empty
    std::string AreaGroup;
    double SprinklerArea = 0;  // ft²
    bool operator==(const BuilderNodes&) const = default;
};

// The tree tab's values in US units.
struct TreeBuilderInput {
    BuilderPipe Cross;
    BuilderPipe Branch;
    BuilderNodes Nodes;
    double MaxSpaceBetBranches = 0;             // ft, 0 = no maximum
    double MaxSpaceBetSprinklers = 0;           // ft, 0 = no maximum
    std::array<double, TreeItemCount> Items{};  // ft for the lengths; item 2 unused
    int ExitNode = 0;                           // the calculated label of item 2
    bool operator==(const TreeBuilderInput&) const = default;
};

// The grid tab's values in US units.
struct GridBuilderInput {
    BuilderPipe Perimeter;
    BuilderPipe Branch;
    BuilderNodes Nodes;
    std::array<double, GridItemCount> Items{};
    bool operator==(const GridBuilderInput&) const = default;
};

// Which box a refused input sends the focus to.
enum class BuilderBox { Item, CrossOrPerimeterMaterial, BranchMaterial, KFactor };

struct BuilderFocus {
    BuilderBox box = BuilderBox::Item;
    int item = 0;  // for BuilderBox::Item
    bool operator==(const BuilderFocus&) const = default;
};

// Outcome of an input check: ok, or the messages to show (in order) and the
// box to focus.
struct BuilderCheck {
    bool ok = true;
    std::vector<UserMessage> messages;
    BuilderFocus focus;
};

BuilderCheck CheckTreeInput(const TreeBuilderInput& in, std::string_view decimalChar);
BuilderCheck CheckGridInput(const GridBuilderInput& in, std::string_view decimalChar);
// The same checks without the pipe materials and the K word: what the network
// layouts, which draw no pipes, judge.
BuilderCheck CheckTreeNetworkData(const TreeBuilderInput& in);
BuilderCheck CheckGridNetworkData(const GridBuilderInput& in);

// The tree's layout. Counts are 32-bit so that no input overflows them.
struct TreePlan {
    std::int32_t R = 0;           // spacings between branch lines: R + 1 rows
    double D = 0;                 // branch-line spacing used, ft
    std::int32_t NL = 0, NR = 0;  // sprinkler spacings on each side
    double SL = 0, SR = 0;        // sprinkler spacings used, ft
    std::int32_t P = 0;           // new pipes
    std::int32_t ExitNode = 0;    // C(R+1)
    std::int32_t HighestNode = 0;
    std::int32_t Rows() const { return R + 1; }
    std::int32_t SprinklersPerRow() const { return (NL + 1) + (NR + 1); }
};

// The labels the tree plan shows on the tab.
struct TreeLabels {
    std::string BranchSpacing;     // item 4, shortest text
    std::string LeftSpacing;       // item 9, "##0.0"
    std::string RightSpacing;      // item 10
    std::string Rows;              // "Calculated Number Of Rows:"
    std::string SprinklersPerRow;  // "Calculated Number Of Sprinklers Per Row:"
    // The three spacings in ft, for a tab that shows their items in another unit.
    double BranchSpacingFt = 0, LeftSpacingFt = 0, RightSpacingFt = 0;
};

// Plans a checked tree input.
TreePlan PlanTree(const TreeBuilderInput& in);
TreeLabels LabelsOf(const TreePlan& plan, std::string_view decimalChar);

struct GridPlan {
    std::int32_t B = 0, H = 0;  // branch lines, heads per line
    double W = 0;               // branch-line and end-main length, ft
    std::int32_t N = 0;         // new pipes
    std::int32_t HighestNode = 0;
};
GridPlan PlanGrid(const GridBuilderInput& in);

// What the generated rows take from the project beside the tab.
struct BuilderDefaults {
    float DefaultKFactor = 0;           // for a K of 0 or "Dflt"
    float MaximumAreaPerSprinkler = 0;  // for an area of 0
    std::string DecimalChar = ".";
};
BuilderDefaults DefaultsOf(const Project& project, const ProgramState& state);

// The tree's and the grid's rows in record order (fittings counted, no
// equivalent length yet).
std::vector<PipeDataRow> TreeRows(const TreeBuilderInput& in, const TreePlan& plan, const BuilderDefaults& d);
std::vector<PipeDataRow> GridRows(const GridBuilderInput& in, const GridPlan& plan, const BuilderDefaults& d);

// A record emptied as the builders empty one.
PipeDataRow ClearedBuilderRow();

// The tests over the pipe rows, on the state the generation would leave:
// pipeCount is the count that stays (0 after "No").
enum class SourceNodeTest { Clear, SameNode, PossibleConflict };
SourceNodeTest TestTreeSourceNode(const Project& project, int pipeCount, int source, std::int32_t newPipes);
// The first record 1..pipeCount (both node texts non-empty) with a node equal
// to one of the new numbers source + k·increment, k = firstK..lastK, other than
// the source; 0 when none.
int FindDuplicateNode(const Project& project, int pipeCount, int source, int increment, std::int32_t firstK,
                      std::int32_t lastK);
bool ExceedsCapacity(int pipeCount, std::int32_t newPipes);

// The builder records and the tab models.
TreeBuilderInput TreeInputFromRecord(const TreeBuilderRecord& r);
GridBuilderInput GridInputFromRecord(const GridBuilderRecord& r);
// Every field but Reserved (TreeSpare) from the model: integers rounded half
// to even, Singles rounded, the area group trimmed and padded to 6.
void StoreTreeInput(const TreeBuilderInput& in, TreeBuilderRecord& r);
void StoreGridInput(const GridBuilderInput& in, GridBuilderRecord& r);

// The builder boxes' display: "0.0##", a whole number without decimals, 0 as
// an empty text.
std::string BuilderDisplayText(double value, std::string_view decimalChar);

// What a Creation command asks of the window.
class BuilderCreationHost : public MessageSink {
public:
    virtual Answer Ask(const UserQuestion& question) = 0;
    virtual void Focus(const BuilderFocus& focus) = 0;
    // The displayed pipe rows into their records.
    virtual void CommitDisplayedRows() = 0;
    // The pipe tab reloads from pipe 1 when next shown.
    virtual void MarkPipeTabForReload() = 0;
    virtual void SetTreeLabels(const TreeLabels& labels) = 0;
    virtual void SetExitNode(int node) = 0;
};

struct BuilderServices {
    Project& project;
    ProgramState& state;
    const PipeLibrary& library;
};

// Tree Creation and Grid Creation; true when rows were written. The input is
// read after the displayed rows were committed.
bool RunTreeCreation(BuilderCreationHost& host, BuilderServices s, const TreeBuilderInput& in);
bool RunGridCreation(BuilderCreationHost& host, BuilderServices s, const GridBuilderInput& in);

// The Creation messages, for the tabs and tests.
namespace buildertext {
inline constexpr const char* Missing = "There is some required input data missing.";
inline constexpr const char* InputError = "Input Data Error";
inline constexpr const char* TreeMaterial = "Tree pipe material must be a material number from 1 to 50.";
inline constexpr const char* GridMaterial = "Grid pipe material must be a material number from 1 to 50.";
inline constexpr const char* KWord = "The K-factor of the new sprinklers must be a number or Dflt.";
inline constexpr const char* FirstTooFar = "The distance to the first sprinkler is longer than the branch line.";
inline constexpr const char* EntryBeyond = "The source entry point must lie on the end main.";
inline constexpr const char* ConfirmTitle = "Confirm Pipe Add";
inline constexpr const char* ConfirmTree =
    "There are existing pipes, do you want to add pipes created by Tree Builder to existing pipes? If you click "
    "Yes, Tree Builder created pipes will be added to existing pipes, if you click No, the program will delete "
    "existing pipes, or you can click cancel.";
inline constexpr const char* ConfirmGrid =
    "There are existing pipes, do you want to add pipes created by Grid Builder to existing pipes? If you click "
    "Yes, Grid Builder created pipes will be added to existing pipes, if you click No, the program will delete "
    "existing pipes, or you can click cancel.";
inline constexpr const char* SameSource = "Source node is the same as an existing node.  Please respecify source node.";
inline constexpr const char* ConflictTitle = "Possible node conflict";
inline constexpr const char* Conflict =
    "Source node number is less than some higher nodes, so some higher nodes may be duplicated in this new tree.  "
    "Are you sure you want to continue?";
inline constexpr const char* TreeCapacity =
    "You can not add the number of pipe sections required for this tree as the maximum number of pipe sections "
    "is 1000.";
inline constexpr const char* GridCapacity =
    "You can not add the number of pipe sections required for this grid as the maximum number of pipe sections "
    "is 1000.";
inline constexpr const char* NodeRange =
    "The new node numbers would go beyond 9999.  Please choose a smaller source node number or increment.";
inline constexpr const char* DuplicateTitle = "Add duplicate nodes?";
inline constexpr const char* Duplicate =
    "Some new pipes will have the same node numbers as existing pipes!  This could create duplicated pipes.  Are "
    "you sure you want to add these pipes?";
}  // namespace buildertext

}  // namespace quella
