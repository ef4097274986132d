#include "pipedata/builder_preview_buttons.h"

#include "pipedata/builder_tabs.h"
#include "pipedata/core/builderpreview.h"
#include "pipedata/network_preview.h"
#include "pipedata/pipedata_window.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/forms/buttons.h"
#include "services/wiring_report.h"

namespace quella::pipedata {
namespace {

constexpr int TreeBuilderTab = 2;

std::unique_ptr<forms::CommandButton> DisplayButton(forms::Container& page, const char* name,
                                                    const forms::CommandButton& creation)
{
    auto b = std::make_unique<forms::CommandButton>(page, name);
    b->setCaption("Display Network");
    b->Move(creation.Left() + creation.Width() + 120, creation.Top(), creation.Width(), creation.Height());
    b->setVisible(true);
    return b;
}

}  // namespace

BuilderPreviewButtons::BuilderPreviewButtons(PipeDataWindow& window, BuilderTabs& tabs, forms::Container& treePage,
                                             forms::Container& gridPage)
    : window_(window), tabs_(tabs)
{
    // Beside each tab's Creation button.
    tree_ = DisplayButton(treePage, "cmdTreeDisplayNetwork", tabs.TreeButton());
    grid_ = DisplayButton(gridPage, "cmdGridDisplayNetwork", tabs.GridButton());
    tree_->Click += [this] { TreeDisplayNetwork(); };
    grid_->Click += [this] { GridDisplayNetwork(); };
    // The network layout window's "Close" closes the preview too.
    if (window_.links().setDisplayNetworkCloser)
        window_.links().setDisplayNetworkCloser([this] {
            if (preview_) preview_->Close();
        });
}

BuilderPreviewButtons::~BuilderPreviewButtons()
{
    preview_.reset();
    grid_.reset();
    tree_.reset();
}

void BuilderPreviewButtons::TreeDisplayNetwork()
{
    const TreeBuilderInput& in = tabs_.Tree();
    if (Accepted(CheckTreeInput(in, window_.state().DecimalChar))) Show(TreePreview(in));
}

void BuilderPreviewButtons::GridDisplayNetwork()
{
    const GridBuilderInput& in = tabs_.Grid();
    if (Accepted(CheckGridInput(in, window_.state().DecimalChar))) Show(GridPreview(in));
}

bool BuilderPreviewButtons::Accepted(const BuilderCheck& check)
{
    if (check.ok) return true;
    // The check's own words (the pipe materials, the first distance, the K
    // word) as Creation shows them; the missing-data box is the preview's own,
    // without an icon and under the program's title.
    for (const UserMessage& m : check.messages)
        if (m.text != buildertext::Missing) tabs_.Show(m);
    window_.dialogs().msgBox(buildertext::Missing, MsgButtons::OK, MessageIcon::None);
    return false;
}

void BuilderPreviewButtons::Show(BuilderPreview preview)
{
    if (!preview_) {
        std::function<void(NetworkBuilder)> open;
        if (window_.links().openNetworkLayout) open = [this](NetworkBuilder drawn) { OpenLayout(drawn); };
        const std::vector<std::string> unset =
            UnsetOf({{window_.links().host != nullptr, "host"}, {bool(open), "openNetworkLayout"}});
        preview_ =
            std::make_unique<NetworkPreviewWindow>(window_.form().screen(), window_.links().host, std::move(open));
        PublishUnsetLinks(preview_->form().widget(), unset);
    }
    preview_->Show(std::move(preview.list));
}

void BuilderPreviewButtons::OpenLayout(NetworkBuilder drawn)
{
    // The tab shown decides; the layout reads the records, so the boxes go
    // into them first. A closed pipe data window stored them when it closed.
    NetworkBuilder builder = drawn;
    if (window_.IsOpen()) {
        builder = window_.CurrentTab() == TreeBuilderTab ? NetworkBuilder::Tree : NetworkBuilder::Grid;
        tabs_.Store();
    }
    window_.links().openNetworkLayout(builder);
}

}  // namespace quella::pipedata
