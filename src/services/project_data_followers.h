#pragma once
// What the project data window asks of the open pipe data and calculation
// windows: the wording of the discharge type, the pipe data window's total
// sprinkler area label (it follows the stored maximum area per sprinkler) and
// the calculation window's minimum desired density box; and what the pipe data
// window tells the calculation window: where the inflow mark is. Each of those windows
// joins the list while it is open; the project data window tells the ones open.

#include <algorithm>
#include <vector>

#include "project/dischargewording.h"

namespace quella {

class ProjectDataFollower : public DischargeWordingWindow {
public:
    // DischargeWindow::PipeData or DischargeWindow::Calculation.
    virtual DischargeWindow FollowerKind() const = 0;
    // The pipe data window writes its total sprinkler area label again.
    virtual void RefreshTotalSprinklerArea() {}
    // The calculation window shows this minimum desired density (gpm/ft²).
    virtual void ShowMinimumDesiredDensity(float gpmPerSquareFoot) { (void)gpmPerSquareFoot; }
    // The pipe rows' inflow mark may have moved: the calculation window shows
    // the marked node again.
    virtual void FollowInflowMark() {}
    // A builder made a network in the pipe rows: the calculation window shows
    // the inflow mark and the results the project holds now.
    virtual void FollowNewNetwork() {}
};

class ProjectDataFollowers {
public:
    void Join(ProjectDataFollower& w)
    {
        if (std::find(open_.begin(), open_.end(), &w) == open_.end()) open_.push_back(&w);
    }
    void Leave(ProjectDataFollower& w) { open_.erase(std::remove(open_.begin(), open_.end(), &w), open_.end()); }
    const std::vector<ProjectDataFollower*>& Open() const { return open_; }

private:
    std::vector<ProjectDataFollower*> open_;
};

}  // namespace quella
