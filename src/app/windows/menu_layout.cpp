/*
 * Fills a toolbar control with the program's built-in menus and main toolbar. The popup bands come
 * first, then the menu bar that names the top-level ones, then the toolbar, and the pictures last.
 * Tools live in one collection on the control and bands place them by name, so a tool shown in
 * several places is defined once, with the caption and shortcut of its first mention. The order of
 * the blocks therefore matters: a later band may lean on a definition made by an earlier one, and
 * a picture can only be given to a tool that already exists.
 */
#include "app/windows/menu_layout.h"

#include <QApplication>
#include <QStyle>

#include <string>
#include <vector>

namespace quella {

namespace {
// One entry of a popup band. The name "-" stands for a separator, whose other two members are
// ignored. The shortcut may be null for none, but the name must not be, because a std::string is
// built from it.
struct ToolDef {
    const char* name;
    const char* caption;
    const char* shortcut;
};

// Appends the entries to the band in the order given, so the list order is the menu order. The
// control receives the definitions and the band only the names.
void AddTools(toolbar::ToolbarControl& c, toolbar::Band& band, const std::vector<ToolDef>& defs)
{
    for (const auto& d : defs) {
        // Wrapping the name in std::string compares the text; comparing the two char pointers
        // directly would test addresses.
        if (std::string(d.name) == "-") {
            band.addSeparator();
            continue;
        }
        // A tool that already exists keeps its caption and shortcut, and whatever this entry says
        // about them is dropped. A changed caption must therefore be edited at the first mention
        // of the tool.
        if (!c.tool(d.name)) c.addTool(d.name, d.caption, d.shortcut ? d.shortcut : "");
        band.addTool(d.name);
    }
}

// Gives a tool a standard picture of the current Qt style, requested at 16 by 16 pixels. It needs
// a running QApplication. A name the control does not know is skipped silently, so a misspelt name
// shows up only as a missing picture.
void SetIcon(toolbar::ToolbarControl& c, const char* tool, QStyle::StandardPixmap sp)
{
    if (auto* t = c.tool(tool)) t->setPicture(QApplication::style()->standardIcon(sp).pixmap(16, 16));
}
}  // namespace

// Expects a control that does not hold these bands and tools yet: only AddTools looks for an
// existing tool, while the direct addBand and addTool calls do not. Each band reference is used
// only until the next band is added to the control; keep it so when moving blocks, and nothing
// depends on older references staying valid.
void BuildMainMenuLayout(toolbar::ToolbarControl& c)
{
    using toolbar::BandType;
    auto& file = c.addBand("File", BandType::Popup, "&File");
    AddTools(c, file,
             {{"ToolNew", "&New", "Ctrl+N"},
              {"ToolOpen", "&Open", "Ctrl+O"},
              {"ToolOpenDosQUELLAProject", "Open Dos QUELLA Project", nullptr},
              {"ToolSaveAsDosQUELLAProject", "Save As Dos QUELLA Project", nullptr},
              {"-", "", nullptr},
              {"ToolOpenAutocadDatafile", "Open Autodes&k Data File", nullptr},
              {"ToolReadFromDWG", "Rea&d Data From AutoCAD MEP Drawing", nullptr},
              {"CalculatedSizestoDWG", "Assi&gn Calculated Data to AutoCAD MEP Drawing", nullptr},
              {"-", "", nullptr},
              {"ToolClose", "&Close", nullptr},
              {"ToolSave", "&Save", "Ctrl+S"},
              {"ToolSaveAs", "Save &As", nullptr},
              {"-", "", nullptr},
              {"ToolPrinterSetup", "Printer Set&up", nullptr},
              {"ToolPreview", "Quick Pre&view Reports", nullptr},
              {"ToolPrint", "Quick &Print Reports", "Ctrl+P"},
              {"-", "", nullptr}});
    // Reserves twenty places for recent files between the print entries and Exit. For i = 3 the
    // tool is RecentFile3 with the caption "&3: ", a bare prefix without a file name, which is why
    // each place starts hidden. They are also barred from customizing.
    for (int i = 1; i <= 20; ++i) {
        const std::string name = "RecentFile" + std::to_string(i);
        auto& entry = c.addTool(name, "&" + std::to_string(i) + ": ");
        entry.setVisible(false);
        entry.setCustomizable(false);
        file.addTool(name);
    }
    file.addSeparator();
    AddTools(c, file, {{"ToolExit", "E&xit", nullptr}});

    auto& edit = c.addBand("Edit", BandType::Popup, "&Edit");
    // No entry here passes a shortcut, so this layout assigns no keys to the editing commands.
    AddTools(c, edit,
             {{"ToolUndo", "&Undo", nullptr},
              {"-", "", nullptr},
              {"ToolCut", "&Cut", nullptr},
              {"ToolCopy", "C&opy", nullptr},
              {"ToolPaste", "&Paste", nullptr},
              {"ToolDelete", "D&elete", nullptr},
              {"-", "", nullptr},
              {"ToolSelectAll", "Select &All", nullptr}});

    auto& project = c.addBand("Project", BandType::Popup, "&Project");
    AddTools(c, project,
             {{"ToolGPD", "&General Project Data", nullptr},
              {"ToolEnterEditPipeData", "Enter/Edit &Pipe Data", nullptr},
              {"ToolNodalEditor", "Enter/Edit &Node Data", nullptr},
              {"ToolCalculation", "&Calculation", nullptr},
              {"-", "", nullptr},
              {"ToolPipeDB", "Edit Pip&e Database", nullptr},
              {"ToolPumpDB", "Edit Fire Pu&mp Database", nullptr}});

    auto& reports = c.addBand("Reports", BandType::Popup, "&Reports");
    // The empty captions of ToolPreview and ToolPrint are never used, since the File band has
    // defined both. Were this block moved above File, the two would be created without a caption
    // and ToolPrint would lose Ctrl+P.
    AddTools(c, reports,
             {{"ToolReportOptions", "&Report Options", nullptr},
              {"ToolDXF_Graph", "Save D&XF Graph", nullptr},
              {"-", "", nullptr},
              {"ToolPreview", "", nullptr},
              {"ToolPrint", "", nullptr}});

    // A submenu: it is nested in the Tools band below and left out of the menu bar's list.
    auto& toolbarBand = c.addBand("Toolbar", BandType::Popup, "&Toolbar");
    AddTools(c, toolbarBand,
             {{"ToolAlignTop", "Align &Top", nullptr},
              {"ToolAlignLeft", "Align &Left", nullptr},
              {"ToolAlignRight", "Align &Right", nullptr},
              {"ToolAlignBottom", "Align &Bottom", nullptr},
              {"-", "", nullptr},
              {"ToolCustomizeToolbar", "&Customize Toolbar", nullptr}});

    auto& tools = c.addBand("Tools", BandType::Popup, "&Tools");
    AddTools(c, tools,
             {{"ToolUnits", "&Units", nullptr},
              {"ToolOptions", "&Options", nullptr},
              {"ToolProjectExplorer", "Project E&xplorer", nullptr},
              {"-", "", nullptr},
              {"ToolSprinklerCalculator", "&Sprinkler K-Factor Calculator", nullptr},
              {"ToolBranchLineCalculator", "&Branch Line K-Factor Calculator", nullptr},
              {"-", "", nullptr}});
    c.addTool("ToolsToolbar", "&Toolbar");
    // Refers to the band by its name, not its caption, so the text must match the name given
    // above. The submenu follows the separator that ends the Tools list.
    tools.addBand("Toolbar");

    auto& window = c.addBand("Window", BandType::Popup, "&Window");
    AddTools(c, window,
             {{"ToolArrangeIcons", "&Arrange Icons", nullptr},
              {"ToolCascade", "&Cascade", nullptr},
              {"ToolTileHorizontal", "Tile &Horizontal", nullptr},
              {"ToolTileVertical", "Tile &Vertical", nullptr},
              {"-", "", nullptr},
              {"ToolMinimizeWindow", "Mi&nimize", nullptr},
              {"ToolRestoreWindow", "&Restore", nullptr},
              {"ToolMaximizeWindow", "Ma&ximize", nullptr},
              {"ToolCloseWindow", "Cl&ose", nullptr}});

    // The name and the caption differ ("on" against "&" and "On"). The Help band nests this one by
    // the name, so rewording the caption is harmless, while a changed name must be changed there
    // too.
    auto& web = c.addBand("Norvane Software on the Web", BandType::Popup, "&Norvane Software On the Web");
    AddTools(c, web,
             {{"ToolFreeSoftware", "&Free Software Demos", nullptr},
              {"ToolNewsRoom", "&News Room", nullptr},
              {"ToolProgramUpdates", "Program &Updates", nullptr},
              {"ToolTrainingServices", "&Training Services", nullptr},
              {"ToolNorvaneHomePage", "Norvane Software &Home Page", nullptr}});

    auto& help = c.addBand("Help", BandType::Popup, "&Help");
    AddTools(c, help,
             {{"ToolContents", "&Contents", "F1"},
              {"ToolSearchForHelp", "&Search for Help On", nullptr},
              {"ToolOverview", "&Overview", nullptr},
              {"ToolReadme", "&Readme", nullptr},
              {"ToolTipOfTheDay", "Tip of the &Day", nullptr},
              {"ToolFrequentlyAskedQuestions", "&Frequently Asked Questions", nullptr},
              {"-", "", nullptr}});
    c.addTool("HelpNorvaneSoftOnTheWeb", "&Norvane Software On the Web");
    help.addBand("Norvane Software on the Web");
    AddTools(c, help,
             {{"ToolSendMailToTechSupport", "Send &Mail to Technical Support Desk", nullptr},
              {"tbCheckForUpdate", "Check for &Update...", nullptr},
              {"-", "", nullptr},
              {"ToolAboutNorvaneSoftware", "About Norvane Software", nullptr},
              {"ToolAboutQUELLA", "&About QUELLA", nullptr}});

    // In the tool collection only; the user may place them with the customize dialog.
    c.addTool("ToolNorvaneToolbar", "Run Norvane &Toolbar Program").setCategory("Tools");
    c.addTool("ToolTutorial", "Tutorial").setCategory("Help");

    auto& menu = c.addBand(kMainMenuBand, BandType::MenuBar);
    c.addTool("mnuFile", "&File");
    c.addTool("mnuEdit", "&Edit");
    c.addTool("mnuProject", "&Project");
    c.addTool("mnuReports", "&Reports");
    c.addTool("mnuTools", "&Tools");
    c.addTool("mnuWindow", "&Window");
    c.addTool("mnuHelp", "&Help");
    // These are band names, and their order is the order of the menus in the bar.
    for (const char* b : {"File", "Edit", "Project", "Reports", "Tools", "Window", "Help"}) menu.addBand(b);

    auto& bar = c.addBand(kMainToolbarBand, BandType::Toolbar, "Main Toolbar");
    // This list marks separators with "|", not the "-" of AddTools. It places names without
    // defining them, so a new button needs its tool defined in one of the bands above.
    for (const char* t : {"ToolNew",
                          "ToolOpen",
                          "ToolClose",
                          "ToolSave",
                          "|",
                          "ToolGPD",
                          "ToolEnterEditPipeData",
                          "ToolNodalEditor",
                          "ToolCalculation",
                          "|",
                          "ToolReportOptions",
                          "ToolPreview",
                          "ToolPrint",
                          "|",
                          "ToolPipeDB",
                          "ToolPumpDB",
                          "|",
                          "ToolOptions",
                          "ToolUnits",
                          "ToolProjectExplorer",
                          "|",
                          "ToolSprinklerCalculator",
                          "ToolBranchLineCalculator"}) {
        if (std::string(t) == "|")
            bar.addSeparator();
        else
            bar.addTool(t);
    }

    // The picture belongs to the tool and not to a place in a band, so one call covers both the
    // menu entry and the toolbar button.
    SetIcon(c, "ToolNew", QStyle::SP_FileIcon);
    SetIcon(c, "ToolOpen", QStyle::SP_DialogOpenButton);
    SetIcon(c, "ToolClose", QStyle::SP_DialogCloseButton);
    SetIcon(c, "ToolSave", QStyle::SP_DialogSaveButton);
    SetIcon(c, "ToolGPD", QStyle::SP_FileDialogDetailedView);
    SetIcon(c, "ToolEnterEditPipeData", QStyle::SP_FileDialogListView);
    SetIcon(c, "ToolNodalEditor", QStyle::SP_FileDialogContentsView);
    SetIcon(c, "ToolCalculation", QStyle::SP_MediaPlay);
    SetIcon(c, "ToolReportOptions", QStyle::SP_FileDialogInfoView);
    SetIcon(c, "ToolPreview", QStyle::SP_FileDialogStart);
    SetIcon(c, "ToolPrint", QStyle::SP_DriveFDIcon);
    SetIcon(c, "ToolPipeDB", QStyle::SP_DirIcon);
    SetIcon(c, "ToolPumpDB", QStyle::SP_DriveHDIcon);
    SetIcon(c, "ToolOptions", QStyle::SP_ComputerIcon);
    SetIcon(c, "ToolUnits", QStyle::SP_ArrowRight);
    SetIcon(c, "ToolProjectExplorer", QStyle::SP_DirOpenIcon);
    SetIcon(c, "ToolSprinklerCalculator", QStyle::SP_DialogApplyButton);
    SetIcon(c, "ToolBranchLineCalculator", QStyle::SP_DialogHelpButton);
    // This tool and ToolExit are not on the main toolbar, so in this layout their pictures concern
    // the menu entries alone.
    SetIcon(c, "ToolAboutQUELLA", QStyle::SP_MessageBoxInformation);
    SetIcon(c, "ToolExit", QStyle::SP_DialogCancelButton);
}

}  // namespace quella
