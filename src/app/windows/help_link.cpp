/*
 * Gives each of the Help menu's commands a closure that calls the help viewer, and hands the main
 * window a way to show a document file. The closures keep references to both objects, so the
 * viewer must live as long as the window can still run commands.
 */
#include "app/windows/help_link.h"

#include "app/windows/main_window.h"
#include "help/help_viewer.h"

namespace quella {

void JoinHelpViewer(MainWindow& main, help::HelpViewer& viewer)
{
    main.RegisterCommand(ToolCommand::HelpContents, "mnuHelpContents_Click", [&main, &viewer] {
        // The flag is up only while ForwardKeyDownToToolbar offers a key.
        if (main.ForwardingKeyToToolbar())
            viewer.ShowTopic(main.HelpContext());
        else
            viewer.ShowContents();
    });
    main.RegisterCommand(ToolCommand::HelpSearch, "mnuHelpSearchHelp_Click", [&viewer] { viewer.ShowSearch(); });
    main.RegisterCommand(ToolCommand::HelpOverview, "mnuHelpOverview_Click",
                         [&viewer] { viewer.ShowTopic(OverviewHelpContext); });
    main.RegisterCommand(ToolCommand::HelpFaq, "mnuHelpFAQ_Click", [&viewer] { viewer.ShowTopic(FaqHelpContext); });
    main.RegisterCommand(ToolCommand::AboutNorvane, "mnuHelpAboutNorvaneSoftware_Click",
                         [&viewer] { viewer.ShowPage(help::NorvanePage); });
    main.SetDocumentViewer([&viewer](const std::filesystem::path& file) { viewer.ShowDocument(file); });
}

}  // namespace quella
