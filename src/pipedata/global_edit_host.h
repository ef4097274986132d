#pragma once
// What the Global Edit tab asks of the pipe data window around each step.
namespace quella::pipedata {

class GlobalEditHost {
public:
    virtual ~GlobalEditHost() = default;
    // Stores the row being edited and shares its node data, before every step.
    virtual void CommitCurrentRow() = 0;
    // While the window loads the tab's buttons do nothing.
    virtual bool IsLoading() const = 0;
    // After a step changed the rows: every shown row from pipe 1, current pipe 1,
    // the scroll bar at 1 and the caption, at once.
    virtual void ReloadRows() = 0;
};

}  // namespace quella::pipedata
