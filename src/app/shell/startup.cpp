#include "app/shell/startup.h"

#include "app/shell/options_defaults.h"
#include "project/numbers.h"

namespace quella {

ReportOptionSettings ReadReportOptionSettings(const ProfileAccessorBase& s)
{
    constexpr const char* sec = "ReportOptions";
    ReportOptionSettings d;
    ReportOptionSettings r;
    r.lblMainHeader = s.MyGetAppProfileLong(sec, "lblMainHeader", d.lblMainHeader);
    r.lblMainHeaderText = s.MyGetAppProfileLong(sec, "lblMainHeaderText", d.lblMainHeaderText);
    r.MainHeaderFont = s.MyGetAppProfileString(sec, "MainHeaderFont", d.MainHeaderFont);
    r.MainHeaderFontSize = s.MyGetAppProfileInteger(sec, "MainHeaderFontSize", d.MainHeaderFontSize);
    r.MainHeaderFontBold = s.MyGetAppProfileBoolean(sec, "MainHeaderFontBold", d.MainHeaderFontBold);
    r.MainHeaderFontItalic = s.MyGetAppProfileBoolean(sec, "MainHeaderFontItalic", d.MainHeaderFontItalic);
    r.lblSecondaryHeader = s.MyGetAppProfileLong(sec, "lblSecondaryHeader", d.lblSecondaryHeader);
    r.lblSecondaryHeaderText = s.MyGetAppProfileLong(sec, "lblSecondaryHeaderText", d.lblSecondaryHeaderText);
    r.SecondaryHeaderFont = s.MyGetAppProfileString(sec, "SecondaryHeaderFont", d.SecondaryHeaderFont);
    r.SecondaryHeaderFontSize = s.MyGetAppProfileInteger(sec, "SecondaryHeaderFontSize", d.SecondaryHeaderFontSize);
    r.SecondaryHeaderFontBold = s.MyGetAppProfileBoolean(sec, "SecondaryHeaderFontBold", d.SecondaryHeaderFontBold);
    r.SecondaryHeaderFontItalic =
        s.MyGetAppProfileBoolean(sec, "SecondaryHeaderFontItalic", d.SecondaryHeaderFontItalic);
    r.lblBody = s.MyGetAppProfileLong(sec, "lblBody", d.lblBody);
    r.lblBodyText = s.MyGetAppProfileLong(sec, "lblBodyText", d.lblBodyText);
    r.BodyFont = s.MyGetAppProfileString(sec, "BodyFont", d.BodyFont);
    r.BodyFontSize = s.MyGetAppProfileInteger(sec, "BodyFontSize", d.BodyFontSize);
    r.BodyFontBold = s.MyGetAppProfileBoolean(sec, "BodyFontBold", d.BodyFontBold);
    r.BodyFontItalic = s.MyGetAppProfileBoolean(sec, "BodyFontItalic", d.BodyFontItalic);
    r.chkPageNumbers = s.MyGetAppProfileInteger(sec, "chkPageNumbers", d.chkPageNumbers);
    r.chkDate = s.MyGetAppProfileInteger(sec, "chkDate", d.chkDate);
    r.chkFilename = s.MyGetAppProfileInteger(sec, "chkFilename", d.chkFilename);
    r.txtStartingPageNo = s.MyGetAppProfileInteger(sec, "txtStartingPageNo", d.txtStartingPageNo);
    r.txtEndingPageNo = s.MyGetAppProfileInteger(sec, "txtEndingPageNo", d.txtEndingPageNo);
    r.txtLineSpacing = s.MyGetAppProfileInteger(sec, "txtLineSpacing", d.txtLineSpacing);
    r.chkColorGraphs = s.MyGetAppProfileInteger(sec, "chkColorGraphs", d.chkColorGraphs);
    return r;
}

std::string ProgramVersionText() { return VersionText; }

void SetStartupProjectRecords(Project& project)
{
    ProgramState fresh;
    SetNewProjectDefaults(project, fresh);
    // No project is open yet: the header carries no version.
    project.ProjectHeader.OldProgramVersion = 0;
    project.ProjectHeader.ProgramVersion = 0;
    auto& s = project.SystemData;
    s.DefaultPipeMaterial = 4;
    s.DefaultKFactor = 5.6f;
    s.MaximumAreaPerSprinkler = 130;
    s.SprinklerSystemType = "wet";
    s.PrimaryTypeOfDischarge = "Sprinkler";
}

std::string WithTrailingSlash(const std::filesystem::path& folder)
{
    std::string t = folder.string();
    if (t.empty() || t.back() != '/') t += '/';
    return t;
}

bool InitializeGlobalSettings(StartupFolders& folders, const std::filesystem::path& shippedFolder,
                              FolderLocateUi& ui, INIFileHandler& settings, Project& project,
                              ProgramState& state, ProjectSession& session, ShellGlobals& globals)
{
    globals.StartingUp = true;
    session.StartingUp = true;
    globals.ShippedFolder = shippedFolder;
    const auto established = EstablishFolders(folders, shippedFolder, ui);
    if (!established) return false;
    globals.ProgramFolder = WithTrailingSlash(established->programFolder);
    session.ProjectFolder = WithTrailingSlash(established->projectFolder);
    globals.CommonFolder = WithTrailingSlash(established->commonFolder);
    globals.VersionText = ProgramVersionText();
    session.ProjectOpen = false;
    globals.IniFilePath = folders.ProgramIniFile().string();
    folders.SetIniFilePath(globals.IniFilePath);
    session.ExitingProgram = false;
    session.OpenFromRecentList = false;
    settings.SetAppProfileFileName(globals.IniFilePath);

    globals.FirstStart = !established->provision.settingsFileExisted;
    if (globals.FirstStart) WriteOptionDefaults(settings);

    globals.ShowDefaultColors = settings.MyGetAppProfileBoolean("Colors", "ShowDefaultColors", true);
    SetStartupProjectRecords(project);
    globals.ReportOptions = ReadReportOptionSettings(settings);

    state.DecimalChar = DecimalCharFromLocale();
    project.ResizeProjectArrays();
    return true;
}

}  // namespace quella
