/*
 * Ties toolbar tool names to the main window's commands. LookupToolCommand searches one fixed
 * table, and RecentFileToolNumber asks it first, so a name in the table is never taken for a
 * recent project. ProjectTools works apart from both and lists the tools whose state depends on an
 * open project.
 */
#include "services/tool_dispatch.h"

#include "project/numbers.h"

namespace quella {

const std::vector<ToolDispatchEntry>& ToolDispatchTable()
{
    using C = ToolCommand;
    // Built at the first call and kept for the rest of the run, so the returned reference stays
    // valid. The spellings are lookup keys: "CalculatedSizestoDWG" and "tbCheckForUpdate" lack the
    // usual prefix and must stay so.
    static const std::vector<ToolDispatchEntry> table = {
        {"ToolNew", C::FileNew},
        {"ToolOpen", C::FileOpen},
        {"ToolOpenDosQUELLAProject", C::ConvertOlderProject},
        {"ToolSaveAsDosQUELLAProject", C::SaveToOlderProject},
        {"ToolOpenAutocadDatafile", C::ImportFromAutocad},
        {"ToolReadFromDWG", C::ReadFromDwg},
        {"CalculatedSizestoDWG", C::CalculatedSizesToDwg},
        {"ToolClose", C::FileClose},
        {"ToolSave", C::FileSave},
        {"ToolSaveAs", C::FileSaveAs},
        {"ToolExit", C::FileExit},
        {"ToolGPD", C::ProjectData},
        {"ToolEnterEditPipeData", C::PipeData},
        {"ToolNodalEditor", C::NodalEditor},
        {"ToolCalculation", C::Calculation},
        {"ToolPipeDB", C::PipeLibrary},
        {"ToolPumpDB", C::PumpDatabase},
        {"ToolReportOptions", C::ReportOptions},
        {"ToolDXF_Graph", C::DxfGraph},
        {"ToolPreview", C::QuickPreview},
        {"ToolPrint", C::QuickPrint},
        {"ToolPrinterSetup", C::PrinterSetup},
        {"ToolNorvaneToolbar", C::LauncherProgram},
        {"ToolOptions", C::Options},
        {"ToolUnits", C::Units},
        {"ToolProjectExplorer", C::ProjectExplorer},
        {"ToolCalculator", C::SystemCalculator},
        {"ToolBranchLineCalculator", C::BranchLineCalculator},
        {"ToolSprinklerCalculator", C::SprinklerCalculator},
        {"ToolAlignTop", C::AlignTop},
        {"ToolAlignLeft", C::AlignLeft},
        {"ToolAlignRight", C::AlignRight},
        {"ToolAlignBottom", C::AlignBottom},
        {"ToolCustomizeToolbar", C::CustomizeToolbar},
        {"ToolContents", C::HelpContents},
        {"ToolSearchForHelp", C::HelpSearch},
        {"ToolOverview", C::HelpOverview},
        {"ToolReadme", C::Readme},
        {"ToolTutorial", C::Tutorial},
        {"ToolTipOfTheDay", C::TipOfTheDay},
        {"ToolFrequentlyAskedQuestions", C::HelpFaq},
        {"ToolSendMailToTechSupport", C::SupportMail},
        {"tbCheckForUpdate", C::CheckForUpdate},
        {"ToolAboutNorvaneSoftware", C::AboutNorvane},
        {"ToolAboutQUELLA", C::AboutQuella},
        {"ToolFreeSoftware", C::WebFreeSoftware},
        {"ToolNewsRoom", C::WebNewsRoom},
        {"ToolProgramUpdates", C::WebProgramUpdates},
        {"ToolTrainingServices", C::WebTrainingServices},
        {"ToolNorvaneHomePage", C::WebHomePage},
    };
    return table;
}

std::optional<ToolCommand> LookupToolCommand(std::string_view toolName)
{
    // Compares whole names, case included. No name occurs twice in the table, so the order does
    // not change the result.
    for (const auto& e : ToolDispatchTable())
        if (toolName == e.tool) return e.command;
    return std::nullopt;
}

std::optional<int> RecentFileToolNumber(std::string_view toolName)
{
    if (LookupToolCommand(toolName)) return std::nullopt;
    if (toolName.find("RecentFile") == std::string_view::npos) return std::nullopt;
    // "RecentFile" is ten characters long, so "RecentFile3" leaves "3"; a name of just ten
    // characters leaves an empty text instead of cutting past its end.
    const std::string_view rest = toolName.size() > 10 ? toolName.substr(10) : std::string_view{};
    const double n = Val(rest);
    // Checked while still a double, so a very long number cannot overflow the cast to int. 1000
    // still passes; 1001 gives 0, which differs from nullopt: the name is still a recent-project
    // tool.
    if (n < 0 || n > 1000) return 0;
    return static_cast<int>(RoundHalfEven(n));
}

std::vector<BandTool> ProjectTools(bool forEnabling)
{
    std::vector<BandTool> tools = {
        {"File", "ToolClose"},
        {"File", "ToolSave"},
        {"File", "ToolSaveAs"},
        {"File", "ToolPreview"},
        {"File", "ToolPrint"},
        {"File", "ToolSaveAsDosQUELLAProject"},
        {"File", "CalculatedSizestoDWG"},
        {"Project", "ToolGPD"},
        {"Project", "ToolEnterEditPipeData"},
        {"Project", "ToolNodalEditor"},
        {"Project", "ToolCalculation"},
    };
    // These two go in before the report tools, so the list has 15 entries for enabling and 13 for
    // disabling.
    if (forEnabling) {
        tools.push_back({"Project", "ToolPipeDB"});
        tools.push_back({"Project", "ToolPumpDB"});
    }
    tools.push_back({"Reports", "ToolReportOptions"});
    tools.push_back({"Reports", "ToolDXF_Graph"});
    return tools;
}

}  // namespace quella
