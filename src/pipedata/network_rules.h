#pragma once
// The network rules of the pipe data window: node data shared by every pipe end
// of a node, unique node pairs, the sort, the fittings' equivalent length, the
// values the help windows hand back and the calculated results in the rows.
// The window owns one and calls it; the rules reach the rows through the
// window's public members. State of their own lives behind `state_`.
#include <memory>
#include <string>

#include "project/records.h"

namespace quella::forms {
class TextBox;
}

namespace quella::pipedata {

class PipeDataWindow;

class NetworkRules {
public:
    explicit NetworkRules(PipeDataWindow& window);
    ~NetworkRules();
    NetworkRules(const NetworkRules&) = delete;
    NetworkRules& operator=(const NetworkRules&) = delete;

    // Node data of one end of `pipe` (K-factor, elevation, estimate, area, group,
    // flow): mode 1 takes them from another pipe end of the same node, mode 2
    // gives them to every other pipe end of that node.
    void ShareNodeData(PipeDataRow& pipe, int nodeSide, int mode);
    // ShareNodeData of the current pipe and node side, taking when the take flag
    // is set, else giving; clears the take flag.
    void ShareNodeDataOfCurrentPipe();
    void SetTakeNodeDataFlag(bool take);
    // The node editor stored node `nodeNumber`: the shown rows follow.
    void UpdateNodeDataFromNodalEditor(const std::string& nodeNumber);

    // True when row `row`'s node pair is unique among the used records (or a
    // node box is empty); otherwise tells the user and returns false, storing
    // nothing. `nodeBox` is the node box the test runs for.
    bool ValidateUniqueNodePair(int row, forms::TextBox& nodeBox);
    // The same test as the node box of `side` (1 beginning, 2 end) of row
    // `row` is left by Tab or a click; that box is the one mended.
    bool ValidateUniqueNodePairOnLeaving(int row, int side);
    // Whether the Sort tool can run.
    bool SortAvailable() const;
    void SortPipesByNodeNumbers();

    // Equivalent length in ft of the standard fittings that row `row` shows.
    double FittingLength(int row);

    // What a help list hands back before "UpdateEEPipeDataFromHelpWindow": the
    // topic key, the picked value, and the row and pipe it was asked for.
    struct HelpReturn {
        std::string key;
        std::string value;
        int row = 0;
        int pipe = 0;
    };
    void SetHelpReturn(HelpReturn help);

    // The help window's reply "UpdateEEPipeDataFromHelpWindow".
    void ApplyHelpWindowValue();
    // The calculation's words "UpdatePressure" and "UpdateAutoSizedDiameter".
    void ShowCalculatedPressures();
    void ShowAutoSizedDiameters();

private:
    bool PairIsTaken(int row);
    void RefusePair(int row, int side);

    PipeDataWindow& window_;
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quella::pipedata
