// The files the program writes, as a user meets them: the toolbar layout kept
// through kills and refused files, the permissions of new files and of a
// private project's working copy, long names, a project that is a link to a
// file elsewhere, a full disk, and the explorer's failed copies and deletes.

#include "journeys/explorer_picks.h"
#include "journeys/journey_fixture.h"

#include "app/windows/main_window.h"
#include "app/windows/menu_layout.h"
#include "project/filecommands.h"
#include "project/recordio.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QListWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

const char* const LayoutNotice = "The toolbar layout file ";
const char* const SaveFailed = "An error occured while trying to save your project.  No file was saved.";

std::string Bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void PutBytes(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> Leftovers(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().find(".saving") != std::string::npos)
            names.push_back(it->path().filename().string());
    return names;
}

// The name of the temporary file a killed write of that file left.
std::string KilledWriteOf(const std::string& name, const char* random)
{
    return SaveTempName(SaveTempPrefix(name, 255), random);
}

mode_t ModeOf(const fs::path& p)
{
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

// A program folder in the journey's home, seeded before the program is built.
fs::path ProgramFolderIn(const fs::path& home) { return home / "data" / "quella"; }

std::vector<std::string> MainBandTools(Journey& j)
{
    std::vector<std::string> out;
    for (const auto& i : j.program().Main().toolbar().band(kMainToolbarBand)->items())
        if (i.kind == toolbar::Band::Item::Kind::Tool) out.push_back(i.name);
    return out;
}

bool HasTutorial(Journey& j)
{
    const auto tools = MainBandTools(j);
    return std::find(tools.begin(), tools.end(), "ToolTutorial") != tools.end();
}

// Customize Toolbar, as the user adds the Tutorial to the main band and says OK.
void AddTutorialToTheMainBand(Journey& j)
{
    j.program().Main().SetCustomizeRunner([](toolbar::CustomizeDialog& d) {
        EXPECT_TRUE(d.ChooseBand(kMainToolbarBand));
        d.SelectItem(0);
        EXPECT_TRUE(d.AddTool("ToolTutorial"));
        d.Accept();
        return true;
    });
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCustomizeToolbar")));
}

void Exit(Journey& j)
{
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolExit")));
    EXPECT_TRUE(SettleUntil([&] { return j.ended; }));
}

// A journey whose program folder holds these files before the program is built.
std::unique_ptr<Journey> StartWith(const std::map<std::string, std::string>& programFiles)
{
    auto j = std::make_unique<Journey>([&](const fs::path& home) {
        for (const auto& [name, bytes] : programFiles) PutBytes(ProgramFolderIn(home) / name, bytes);
        return std::string();
    });
    return j;
}

TEST(ToolbarLayoutJourney, KilledLayoutWritesLeaveAWholeLayoutAndTheCustomisedToolsComeBack)
{
    std::string previous;
    std::string customised;
    {
        Journey j;
        j.Start();
        previous = j.program().Main().toolbar().layoutText();
        AddTutorialToTheMainBand(j);
        customised = Bytes(ProgramFolderIn(j.home.Path()) / "toolbar.lyt");
        EXPECT_EQ(customised, j.program().Main().toolbar().layoutText()) << "kept at once, whole";
        Exit(j);
        EXPECT_EQ(Bytes(ProgramFolderIn(j.home.Path()) / "toolbar.lyt"), customised);
        EXPECT_TRUE(j.dialogs.messageTexts().empty());
    }
    ASSERT_NE(previous, customised);

    // The layout written as the program writes it, killed at random moments.
    TempFolder folder;
    const fs::path file = folder / "toolbar.lyt";
    PutBytes(file, previous);
    std::mt19937 rng(60);
    int torn = 0;
    for (int kill = 0; kill < 100; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Says so as it starts, so the kill falls among its writes.
            ::close(ready[0]);
            (void)!::write(ready[1], "w", 1);
            ::close(ready[1]);
            for (int k = 0;; ++k) WriteFileSafely(file, k % 2 ? previous : customised);
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 6000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = Bytes(file);
        if (now != previous && now != customised) ++torn;
    }
    EXPECT_EQ(torn, 0) << "kills that left a layout neither the last nor the previous";
    const std::string killed = Bytes(file);

    // The next start shows what the file holds; its exit writes it again and
    // leaves none of the killed writes' files behind.
    auto next = StartWith({{"toolbar.lyt", killed},
                           {KilledWriteOf("toolbar.lyt", "Ab12Cd"), "half"},
                           {KilledWriteOf("PIPE.DAT", "Ab12Cd"), "half"},
                           {KilledWriteOf("Pump.dat", "Ab12Cd"), "half"}});
    next->Start();
    // The start opens the program folder's files and clears what killed writes left.
    EXPECT_TRUE(Leftovers(ProgramFolderIn(next->home.Path())).empty())
        << Leftovers(ProgramFolderIn(next->home.Path())).front();
    PutBytes(ProgramFolderIn(next->home.Path()) / KilledWriteOf("toolbar.lyt", "Zz34Yy"), "half");
    EXPECT_EQ(HasTutorial(*next), killed == customised);
    EXPECT_TRUE(next->dialogs.messageTexts().empty());
    Exit(*next);
    EXPECT_TRUE(Leftovers(ProgramFolderIn(next->home.Path())).empty());
    // One journey at a time: each watches every modal window that stands.
    next.reset();

    // And the customised layout, whole, brings the tool back.
    auto last = StartWith({{"toolbar.lyt", customised}});
    last->Start();
    EXPECT_TRUE(HasTutorial(*last));
}

// Customize Toolbar on the File menu: the recent project shows under its
// number, the unused recent slots do not show as bare numbers.
TEST(ToolbarLayoutJourney, TheFileMenuInCustomizeShowsNoUnusedRecentSlots)
{
    Journey j;
    j.Start();
    const fs::path file = WriteChain(j.home / "home" / "RECENT.qlw", 2);
    j.Open(file);
    std::vector<std::string> shown;
    int rows = 0;
    j.program().Main().SetCustomizeRunner([&](toolbar::CustomizeDialog& d) {
        EXPECT_TRUE(d.ChooseBand("File"));
        auto* list = d.dialog()->findChild<QListWidget*>(QStringLiteral("lstBandItems"));
        EXPECT_NE(list, nullptr);
        if (list) {
            rows = list->count();
            for (int i = 0; i < list->count(); ++i)
                if (!list->item(i)->isHidden()) shown.push_back(list->item(i)->text().toStdString());
        }
        d.Cancel();
        return false;
    });
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCustomizeToolbar")));
    EXPECT_GT(rows, static_cast<int>(shown.size())) << "the unused slots keep their rows";
    int recent = 0;
    for (const std::string& text : shown) {
        EXPECT_NE(text.back(), ' ') << "a bare slot: \"" << text << "\"";
        if (text.rfind("1: ", 0) == 0 && text.find("RECENT.qlw") != std::string::npos) ++recent;
    }
    EXPECT_EQ(recent, 1);
}

TEST(ToolbarLayoutJourney, AnUnreadableLayoutIsKeptAsideAndTheUserToldOnce)
{
    std::string customised;
    {
        Journey j;
        j.Start();
        AddTutorialToTheMainBand(j);
        customised = j.program().Main().toolbar().layoutText();
    }
    // What a truncating write left when it was killed: the first half.
    const std::string torn = customised.substr(0, customised.size() / 2);
    std::string programFolder;
    std::string layoutAfterExit;
    {
        auto j = StartWith({{"toolbar.lyt", torn}});
        programFolder = ProgramFolderIn(j->home.Path()).string();
        j->dialogs.queueMessage(MsgResult::OK);
        j->Start();
        ASSERT_EQ(j->Told(LayoutNotice), 1) << (j->dialogs.messageTexts().empty() ? "" : j->dialogs.messageTexts()[0]);
        const std::string told = j->dialogs.messageTexts()[0];
        EXPECT_NE(told.find("cannot be read, so the toolbars start as they were built."), std::string::npos) << told;
        EXPECT_NE(told.find("toolbar.unreadable.lyt"), std::string::npos) << told;
        EXPECT_FALSE(HasTutorial(*j));
        EXPECT_EQ(Bytes(fs::path(programFolder) / "toolbar.unreadable.lyt"), torn) << "kept as it was";
        Exit(*j);
        EXPECT_EQ(Bytes(fs::path(programFolder) / "toolbar.unreadable.lyt"), torn) << "not written over at the exit";
        layoutAfterExit = Bytes(fs::path(programFolder) / "toolbar.lyt");
        EXPECT_EQ(layoutAfterExit, j->program().Main().toolbar().layoutText());
        EXPECT_EQ(j->dialogs.messageTexts().size(), 1u);
    }
    // The next start finds a whole layout and the kept file, and says nothing.
    auto again = StartWith({{"toolbar.lyt", layoutAfterExit}, {"toolbar.unreadable.lyt", torn}});
    again->Start();
    EXPECT_TRUE(again->dialogs.messageTexts().empty());
}

// The umask of the process for the length of a journey.
class UmaskFor {
public:
    explicit UmaskFor(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskFor() { ::umask(old_); }

private:
    mode_t old_;
};

// The explorer's Copy on that project, then Paste under the answer typed.
void CopyAndPaste(Journey& j, const std::string& project, const std::string& answer)
{
    if (!j.FindVisible(QStringLiteral("frmExplorer"))) {
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolProjectExplorer")));
    }
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolRefreshProjectList")));
    SelectInTheExplorer(j, project);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCopySelectedProject")));
    j.dialogs.queueInput(answer);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPasteProject")));
}

TEST(FileSafetyJourney, UnderUmask077ANewProjectItsWorkingCopyAndItsCopyAreTheOwnersOnly)
{
    UmaskFor mask(077);
    Journey j;
    j.Start();
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolNew")));
    const fs::path folder = j.ProjectsFolder();
    EXPECT_EQ(ModeOf(folder / "Untitled.tmp"), 0600u);
    j.dialogs.queueFile((folder / "Plant.qlw").string());
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolSaveAs")));
    EXPECT_EQ(ModeOf(folder / "Plant.qlw"), 0600u);
    EXPECT_EQ(ModeOf(folder / "Plant.tmp"), 0600u);
    CopyAndPaste(j, "Plant.qlw", "Copy");
    EXPECT_EQ(ModeOf(folder / "Copy.qlw"), 0600u);
    EXPECT_EQ(ModeOf(j.SettingsFile()), 0600u);
    EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts()[0];

    // A file the user opened up keeps its mode when it is saved again.
    ::chmod((folder / "Plant.qlw").c_str(), 0644);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolSave")));
    EXPECT_EQ(ModeOf(folder / "Plant.qlw"), 0644u);
}

// The project title typed over on the project data window, as the user does.
void TypeTheTitle(Journey& j, const char* text)
{
    QWidget* main = j.Find(QStringLiteral("frmMDI"));
    ASSERT_NE(main, nullptr);
    main->activateWindow();
    Settle();
    ASSERT_TRUE(j.ClickTab("frmGPD", QStringLiteral("Project Data")));
    forms::TextBox* title = j.TextBoxIn("frmGPD", "txtProjectTitle");
    ASSERT_NE(title, nullptr);
    Journey::TypeOver(title, QString::fromLatin1(text));
    EXPECT_EQ(title->Text(), text);
}

// n two-byte letters: "é" is two bytes in UTF-8.
std::string Accented(int n, const char* letter = "\xc3\xa9")
{
    std::string s;
    for (int i = 0; i < n; ++i) s += letter;
    return s;
}

TEST(FileSafetyJourney, AProjectNameOf250BytesOpensSavesAndPastesAndALongerOneIsRefusedAtTheDialog)
{
    Journey j;
    j.Start();
    const fs::path folder = j.ProjectsFolder();
    const std::string name = Accented(123) + ".qlw";
    ASSERT_EQ(name.size(), 250u);
    const fs::path project = WriteChain(folder / name, 2);
    ASSERT_TRUE(fs::exists(project));

    j.dialogs.queueFile(project.string());
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolOpen")));
    ASSERT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts()[0];
    EXPECT_TRUE(fs::exists(folder / (Accented(123) + ".tmp"))) << "its working copy";

    TypeTheTitle(j, "Long named");
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolSave")));
    EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts()[0];
    EXPECT_NE(Bytes(project).find("Long named"), std::string::npos) << "saved";

    const std::string copy = Accented(123, "\xc3\xbc");  // ü, and the paste adds .qlw
    CopyAndPaste(j, name, copy);
    EXPECT_EQ(j.Told("The following error occurred"), 0);
    EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts()[0];
    EXPECT_EQ(Bytes(folder / (copy + ".qlw")), Bytes(project));
    EXPECT_TRUE(Leftovers(folder).empty());

    // A name the folder cannot hold is refused where it is given, in our words.
    j.dialogs.queueFile((folder / (Accented(127) + ".qlw")).string());
    j.dialogs.queueMessage(MsgResult::OK);
    j.dialogs.queueFileCancel();
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolSaveAs")));
    ASSERT_EQ(j.dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(j.dialogs.messageTexts()[0],
              "This file name is too long: it takes 258 bytes, and a file name here can take 255 (an accented letter "
              "takes two or more).  Please choose a shorter name.");
    const auto& records = j.dialogs.records();
    const auto refusal = std::find_if(records.begin(), records.end(), [](const ScriptedDialogService::Record& r) {
        return r.kind == ScriptedDialogService::Kind::Message;
    });
    ASSERT_NE(refusal, records.end());
    EXPECT_EQ(refusal->title, "File Save As Error");
    EXPECT_EQ(std::count_if(
                  records.begin(), records.end(),
                  [](const ScriptedDialogService::Record& r) { return r.kind == ScriptedDialogService::Kind::Save; }),
              2)
        << "the dialog comes again";
    EXPECT_TRUE(j.dialogs.allAnswersUsed());
    j.dialogs.queueMessage(MsgResult::OK);
    CopyAndPaste(j, name, Accented(127, "\xc3\xbc"));
    EXPECT_EQ(j.dialogs.messageTexts().back(), "The name is too long.");
    EXPECT_EQ(j.Told("The following error occurred"), 0);
}

bool IsLink(const fs::path& p)
{
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(p, ec));
}

TEST(FileSafetyJourney, AProjectThatIsALinkSavesIntoItsFileOrSaysWhyNot)
{
    Journey j;
    j.Start();
    const fs::path shared = j.home / "shared";
    fs::create_directories(shared);
    const fs::path real = WriteChain(shared / "Real.qlw", 2);
    ::chmod(real.c_str(), 0640);
    const fs::path link = j.ProjectsFolder() / "Plant.qlw";
    fs::create_symlink(real, link);

    j.dialogs.queueFile(link.string());
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolOpen")));
    ASSERT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts()[0];
    TypeTheTitle(j, "Through the link");
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolSave")));
    EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts()[0];
    EXPECT_TRUE(IsLink(link)) << "the link stays a link";
    EXPECT_NE(Bytes(real).find("Through the link"), std::string::npos) << "the linked file is saved";
    EXPECT_EQ(ModeOf(real), 0640u);
    EXPECT_TRUE(Leftovers(shared).empty());
    EXPECT_TRUE(Leftovers(j.ProjectsFolder()).empty());

    // The linked file gone: nothing is made in its place, and the user is told why.
    fs::remove(real);
    j.dialogs.queueMessage(MsgResult::OK);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolSave")));
    ASSERT_EQ(j.dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(j.dialogs.messageTexts()[0], std::string(SaveFailed) + "\n" + link.string() + " is a link to " +
                                               real.string() + ", which cannot be found.");
    EXPECT_TRUE(IsLink(link));
    EXPECT_FALSE(fs::exists(real));
}

// A project its owner keeps private, opened under umask 022: its working
// copy, which holds the whole project for as long as it is open and after a
// crash, is as private as the project, and stays so through edits.
TEST(FileSafetyJourney, APrivateProjectGetsAWorkingCopyNoMoreOpenThanItself)
{
    UmaskFor mask(022);
    Journey j;
    j.Start();
    const fs::path folder = j.ProjectsFolder();
    for (const mode_t mode : {0600u, 0640u}) {
        const std::string name = mode == 0600u ? "Secret" : "Team";
        const fs::path project = WriteChain(folder / (name + ".qlw"), 2);
        ::chmod(project.c_str(), mode);
        j.Open(project);
        EXPECT_EQ(ModeOf(folder / (name + ".tmp")), mode) << name;
        TypeTheTitle(j, "Edited");
        EXPECT_EQ(ModeOf(folder / (name + ".tmp")), mode) << name << ", after an edit";
        j.Save();
        EXPECT_EQ(ModeOf(project), mode) << name;
    }
    EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts()[0];
}

// The tests run as root, whom no folder mode stops, and fill no disk: a disk
// with no room left in that folder is the file writer's stand-in, failing every
// write there as the writer does.
void FillTheDiskOf(Journey& j, const fs::path& folder)
{
    j.program().Main().Files().SetFileWriter([folder](const fs::path& to, std::string_view bytes, unsigned mostOpen) {
        if (to.parent_path().lexically_normal() == folder.lexically_normal())
            return FileResult{false, 61, "Cannot write " + to.string() + ": No space left on device"};
        return WriteFileSafelyAtMost(to, bytes, mostOpen);
    });
}

// A project on a disk with no room for its working copy opens from memory:
// the user reads its pipes, is told why changes cannot be kept there, and
// keeps them with Save As in another folder.
TEST(FileSafetyJourney, AProjectOnAFullDiskOpensShowsItsPipesAndSaveAsKeepsTheWorkElsewhere)
{
    Journey j;
    j.Start();
    const fs::path folder = j.ProjectsFolder();
    const fs::path plant = WriteChain(folder / "Plant.qlw", 3);
    const std::string saved = Bytes(plant);
    j.Trigger(QStringLiteral("ToolClose"));  // an untitled project would keep its copy in that folder too
    FillTheDiskOf(j, folder);
    j.dialogs.queueMessage(MsgResult::OK);
    j.Open(plant);
    ASSERT_EQ(j.dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(j.dialogs.messageTexts()[0],
              "The working copy of Plant.qlw could not be written beside it:\nCannot write " +
                  (folder / "Plant.tmp").string() +
                  ": No space left on device\nIt is open, but changes cannot be kept in that folder.  Use File|Save "
                  "As to save the project in another folder.");
    EXPECT_EQ(j.Main()->windowTitle().toStdString(), MainWindowCaptionFor(plant.string()));
    EXPECT_FALSE(fs::exists(folder / "Plant.tmp"));
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    for (int row = 1; row <= 3; ++row) {
        forms::TextBox* beg = j.TextBoxIn("frmEEPipeData", "txtBNodeNumber", row);
        ASSERT_NE(beg, nullptr) << row;
        EXPECT_EQ(beg->Text(), std::to_string(row)) << "row " << row;
    }
    TypeTheTitle(j, "Kept elsewhere");

    // Ctrl+S says the disk is full; Save As into another folder keeps the work.
    j.dialogs.clearRecords();
    j.dialogs.queueMessage(MsgResult::OK);
    j.Save();
    ASSERT_EQ(j.dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(j.dialogs.last().title, "Saving Project File Error");
    EXPECT_NE(j.dialogs.messageTexts()[0].find("full or corrupted"), std::string::npos) << j.dialogs.messageTexts()[0];
    EXPECT_EQ(Bytes(plant), saved);
    const fs::path elsewhere = j.home / "elsewhere";
    fs::create_directories(elsewhere);
    j.dialogs.queueFile((elsewhere / "Plant.qlw").string());
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolSaveAs")));
    EXPECT_EQ(j.dialogs.messageTexts().size(), 1u) << j.dialogs.messageTexts().back();
    const Project back = ReadSavedProject(elsewhere / "Plant.qlw");
    EXPECT_EQ(back.PipeCount, 3);
    EXPECT_EQ(back.ProjectHeader.Title.trimmed(), "Kept elsewhere");
    EXPECT_TRUE(fs::exists(elsewhere / "Plant.tmp")) << "the project has its working copy again";
    EXPECT_EQ(Bytes(plant), saved);
}

// A project another writer encoded otherwise (the unused tail of its header
// record filled with other bytes) opens on a full disk without a working copy;
// left untouched, File > Exit ends the program asking nothing, and the
// project's file stays as that writer wrote it.
TEST(FileSafetyJourney, AnUntouchedProjectOfAnotherEncodingExitsAskingNothing)
{
    Journey j;
    j.Start();
    const fs::path folder = j.ProjectsFolder();
    const fs::path plant = WriteChain(folder / "Plant.qlw", 3);
    std::string theirs = Bytes(plant);
    for (std::size_t i = 640; i < 1000; ++i) theirs[i] = theirs[i] == '\0' ? ' ' : '\0';
    PutBytes(plant, theirs);
    j.Trigger(QStringLiteral("ToolClose"));
    FillTheDiskOf(j, folder);
    j.dialogs.queueMessage(MsgResult::OK);  // the working copy could not be written
    j.Open(plant);
    ASSERT_EQ(j.dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(j.Main()->windowTitle().toStdString(), MainWindowCaptionFor(plant.string()));
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    j.dialogs.clearRecords();
    // An unscripted question would fail the journey.
    Exit(j);
    EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts()[0];
    EXPECT_EQ(Bytes(plant), theirs);
}

// The explorer's Paste into a full folder and Delete of a project that went
// since it was listed: each says which file and why, not an error number.
TEST(FileSafetyJourney, AFailedPasteOrDeleteInTheExplorerSaysWhichFileAndWhy)
{
    Journey j;
    j.Start();
    const fs::path folder = j.ProjectsFolder();
    const fs::path plant = WriteChain(folder / "Plant.qlw", 2);
    j.Trigger(QStringLiteral("ToolClose"));  // an untitled project would keep its copy in that folder too
    FillTheDiskOf(j, folder);
    j.dialogs.queueMessage(MsgResult::OK);
    CopyAndPaste(j, "Plant.qlw", "Copy");
    ASSERT_EQ(j.dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(j.dialogs.messageTexts()[0], "The project could not be pasted as " + (folder / "Copy.qlw").string() +
                                               ".\nCannot write " + (folder / "Copy.qlw").string() +
                                               ": No space left on device");
    EXPECT_FALSE(fs::exists(folder / "Copy.qlw"));

    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolRefreshProjectList")));
    SelectInTheExplorer(j, "Plant.qlw");
    fs::remove(plant);  // by another program, after the list was made
    j.dialogs.clearRecords();
    j.dialogs.queueMessage(MsgResult::Yes);
    j.dialogs.queueMessage(MsgResult::OK);
    ASSERT_TRUE(j.ClickBandTool(QStringLiteral("Explorer Toolbar"), QStringLiteral("Delete Selected Project")));
    Settle();
    ASSERT_EQ(j.dialogs.messageTexts().size(), 2u);
    EXPECT_EQ(j.dialogs.messageTexts()[1],
              "The project file " + plant.string() + " could not be deleted.\nNo such file or directory");
    EXPECT_EQ(j.Told("The following error occurred"), 0);
}

// A user's own files whose names only look like the writer's temporaries
// outlive opening and saving the project; what a killed save left goes.
TEST(FileSafetyJourney, AUsersFilesNamedLikeTemporariesOutliveOpenAndSave)
{
    Journey j;
    j.Start();
    const fs::path folder = j.ProjectsFolder();
    const fs::path plant = WriteChain(folder / "Plant.qlw", 2);
    const std::vector<std::string> users = {"Plant.qlw.saving-2024v2", "Plant.qlw.saving-backup"};
    for (const auto& name : users) PutBytes(folder / name, "the user's own " + name);
    PutBytes(folder / KilledWriteOf("Plant.qlw", "Ab12Cd"), "half");
    j.Open(plant);
    TypeTheTitle(j, "Saved");
    j.Save();
    EXPECT_NE(Bytes(plant).find("Saved"), std::string::npos);
    for (const auto& name : users) EXPECT_EQ(Bytes(folder / name), "the user's own " + name) << name;
    std::vector<std::string> left = Leftovers(folder);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, users);
    EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts()[0];
}

}  // namespace
}  // namespace quella::testing
