#pragma once
// The "Display Network" buttons of the Tree Builder and Grid Builder tabs:
// each checks its tab's input as Creation does and shows the layout Creation
// would make on the Display Network window. That window's "Display Print Form"
// opens the network layout of the tab shown at that moment, from the builder
// records, after the tabs' boxes were committed to them.
#include <memory>

#include "project/builders.h"
#include "project/network_display.h"

namespace quella {
class NetworkPreviewWindow;
struct BuilderPreview;
namespace forms {
class CommandButton;
class Container;
}  // namespace forms
}  // namespace quella

namespace quella::pipedata {

class PipeDataWindow;
class BuilderTabs;

class BuilderPreviewButtons {
public:
    BuilderPreviewButtons(PipeDataWindow& window, BuilderTabs& tabs, forms::Container& treePage,
                          forms::Container& gridPage);
    ~BuilderPreviewButtons();
    BuilderPreviewButtons(const BuilderPreviewButtons&) = delete;
    BuilderPreviewButtons& operator=(const BuilderPreviewButtons&) = delete;

    void TreeDisplayNetwork();
    void GridDisplayNetwork();

    forms::CommandButton& TreeButton() const { return *tree_; }
    forms::CommandButton& GridButton() const { return *grid_; }
    // The Display Network window, made at the first preview (null before).
    NetworkPreviewWindow* Preview() const { return preview_.get(); }

private:
    // False, after the check's own messages and ours, when Creation would refuse.
    bool Accepted(const BuilderCheck& check);
    void Show(BuilderPreview preview);
    void OpenLayout(NetworkBuilder drawn);

    PipeDataWindow& window_;
    BuilderTabs& tabs_;
    std::unique_ptr<forms::CommandButton> tree_, grid_;
    std::unique_ptr<NetworkPreviewWindow> preview_;
};

}  // namespace quella::pipedata
