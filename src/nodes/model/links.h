#pragma once
// What the node editor and the windows around it call of each other.
#include <functional>

namespace quella::nodes {

// The node editor as the pipe data window and Global Edit reach it. Every
// call does nothing while the editor is closed.
class NodeEditorLink {
public:
    virtual ~NodeEditorLink() = default;
    virtual bool IsNodeEditorOpen() const = 0;
    // The node data of the pipe rows changed: the rows are built again from
    // them. `refreshing`: nodes or pipes were added, deleted or renumbered, so
    // the row count may follow the node count.
    virtual void RefreshNodeEditor(bool refreshing) = 0;
    // A calculation solved the node pressures: the shown rows take them.
    virtual void RefreshNodePressures() = 0;
};

// What the node editor calls: after a store the pipe data window draws its
// rows again (once a store). Empty while the window is not joined.
struct NodeEditorCalls {
    std::function<void()> refreshPipeRows;
};

}  // namespace quella::nodes
