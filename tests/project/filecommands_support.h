#pragma once
// Scripted stand-ins for the windows and the settings of the file commands, and
// a fixture with a temporary projects folder.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "project/filecommands.h"
#include "project/projectfile.h"

namespace quella::testing {

class MemorySettings : public SettingsStore {
public:
    std::string GetString(std::string_view section, std::string_view key, std::string_view def) override
    {
        auto it = values.find(Key(section, key));
        return it == values.end() ? std::string(def) : it->second;
    }
    void PutString(std::string_view section, std::string_view key, std::string_view value) override
    {
        values[Key(section, key)] = std::string(value);
        ++writes;
    }
    void Set(std::string_view section, std::string_view key, std::string_view value)
    {
        values[Key(section, key)] = std::string(value);
    }
    std::string Get(std::string_view section, std::string_view key) { return GetString(section, key, "<missing>"); }

    std::map<std::string, std::string> values;
    int writes = 0;

private:
    static std::string Key(std::string_view s, std::string_view k) { return std::string(s) + "|" + std::string(k); }
};

// Answers from queues; with an empty queue a question gets Cancel, a file
// dialog is cancelled and the recovery dialog is confirmed with its preselected
// preselected choice. Every request is recorded.
class ScriptedWindows : public FileCommandWindows {
public:
    std::deque<Answer> answers;
    std::deque<std::optional<std::string>> files;
    std::deque<RecoveryChoice> recoveries;

    std::vector<UserMessage> messages;
    std::vector<UserQuestion> questions;
    std::vector<FileChoice> fileRequests;
    std::vector<std::string> recoveryCaptions;
    std::vector<RecoveryQuestion> recoveryQuestions;
    std::vector<std::string> log;  // window operations in order
    std::vector<RecentFileTool> tools;
    int menuRebuilds = 0;
    std::string caption;
    bool toolsEnabled = false;
    std::map<DataWindow, bool> open;
    std::vector<std::string> statusTexts;
    // The box that has the focus holds an edit not yet left.
    // The records before the edit the focused box still holds; none when it holds none.
    std::optional<ProjectRecords> beforeEdit;
    // With an empty queue a question gets its default button (Enter), not Cancel.
    bool defaultButtons = false;
    // Runs while a dialog or message box is shown (the message loop keeps running).
    std::function<void()> duringDialog;

    void Show(const UserMessage& m) override
    {
        messages.push_back(m);
        Loop();
    }
    Answer Ask(const UserQuestion& q) override
    {
        questions.push_back(q);
        Loop();
        if (answers.empty() && defaultButtons) {
            if (q.buttons == QuestionButtons::OKCancel) return Answer::OK;
            return q.buttons == QuestionButtons::YesNo && q.secondIsDefault ? Answer::No : Answer::Yes;
        }
        if (answers.empty()) return Answer::Cancel;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> ChooseFile(const FileChoice& c) override
    {
        fileRequests.push_back(c);
        Loop();
        if (files.empty()) return std::nullopt;
        auto f = files.front();
        files.pop_front();
        return f;
    }
    RecoveryChoice ChooseRecovery(const RecoveryQuestion& q) override
    {
        recoveryCaptions.push_back(q.caption);
        recoveryQuestions.push_back(q);
        Loop();
        if (recoveries.empty()) return q.Preselected();
        auto r = recoveries.front();
        recoveries.pop_front();
        return r;
    }
    void UnloadProjectWindows() override
    {
        log.push_back("unload");
        open.clear();
    }
    bool IsWindowOpen(DataWindow w) override { return open.count(w) && open[w]; }
    void CommitWindow(DataWindow w) override { log.push_back("commit " + Name(w)); }
    void RefillWindow(DataWindow w, int units) override
    {
        log.push_back("refill " + Name(w) + " " + std::to_string(units));
    }
    void ShowWindow(DataWindow w) override
    {
        log.push_back("show " + Name(w));
        open[w] = true;
    }
    void SetCaption(const std::string& c) override { caption = c; }
    void EnableProjectTools(bool e) override { toolsEnabled = e; }
    void SetBusyPointer(bool) override {}
    void SetStatusText(const std::string& t) override { statusTexts.push_back(t); }
    std::string StatusText() override { return statusTexts.empty() ? std::string() : statusTexts.back(); }
    const ProjectRecords* RecordsBeforeFocusedEdit() override { return beforeEdit ? &*beforeEdit : nullptr; }
    void ProcessPendingEvents() override {}
    void ShowProgress(const std::string& c, const std::string& l, float v) override
    {
        log.push_back("progress " + c + " | " + l + " " + std::to_string(static_cast<int>(v)));
    }
    void SetProgress(float v) override { log.push_back("progress " + std::to_string(static_cast<int>(v))); }
    void CloseProgress() override { log.push_back("progress closed"); }
    void RefreshExplorer() override { log.push_back("explorer"); }
    void ShowRecentFiles(const std::vector<RecentFileTool>& t) override
    {
        tools = t;
        ++menuRebuilds;
    }

    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> out;
        for (const auto& m : messages) out.push_back(m.text);
        return out;
    }
    static std::string Name(DataWindow w)
    {
        switch (w) {
        case DataWindow::ProjectData: return "gpd";
        case DataWindow::PipeData: return "pipes";
        default: return "calc";
        }
    }

private:
    void Loop()
    {
        if (duringDialog) duringDialog();
    }
};

inline std::string ReadBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A project with n connected pipe rows 1-2, 2-3, ... and a title.
inline Project MakeProject(int n, const std::string& title, const ProgramState& state)
{
    Project p;
    SetNewProjectDefaults(p, state);
    p.ProjectHeader.Title = title;
    for (int i = 1; i <= n; ++i) {
        PipeDataRow& r = p.PipeDataRows[static_cast<std::size_t>(i)];
        r.BegNode = std::to_string(i);
        r.EndNode = std::to_string(i + 1);
        r.Active = -1;
        r.Length = 10.0f * static_cast<float>(i);
        r.Diameter = 2;
        r.DiameterGiven = -1;
    }
    p.PipeCount = static_cast<std::int16_t>(n);
    return p;
}

// A fresh program run on the same projects folder (after a crash, or beside
// another session).
struct ProgramRun {
    explicit ProgramRun(const std::string& folder) { session.ProjectFolder = folder; }
    Project project;
    ProgramState state;
    ProjectSession session;
    MemorySettings settings;
    ScriptedWindows windows;
    FileCommands commands{project, state, session, settings, windows};
};

class FileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        root = std::filesystem::temp_directory_path() /
               ("quella-filecmds-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Projects");
        session.ProjectFolder = (root / "Projects").string() + "/";
        // The tests run as root, whom no folder mode stops, and need no disk
        // filled: a full disk and a folder that cannot be written to are the
        // writer's stand-in, failing as the real writer does.
        commands.SetFileWriter([this](const std::filesystem::path& to, std::string_view bytes, unsigned mostOpen) {
            const std::string folder = to.parent_path().string() + "/";
            if (fullDiskOnce.erase(to.string()) > 0 || fullFolders.count(folder) > 0)
                return FileResult{false, 61, "Cannot write " + to.string() + ": No space left on device"};
            if (readOnlyFolders.count(folder) > 0)
                return FileResult{false, 70,
                                  "Cannot create a file in " + to.parent_path().string() + ": Read-only file system"};
            return WriteFileSafelyAtMost(to, bytes, mostOpen);
        });
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    std::string Folder() const { return session.ProjectFolder; }
    std::string PathIn(const std::string& name) const { return session.ProjectFolder + name; }

    // Writes a project file of its own (as a previous session saved it).
    std::string SaveProjectFile(const std::string& name, int pipes, const std::string& title)
    {
        Project p = MakeProject(pipes, title, state);
        NullSink sink;
        const std::string path = PathIn(name);
        EXPECT_TRUE(WriteProjectFile(p, state, path, sink).ok);
        return path;
    }

    // What a data window does on every edit and when it closes.
    void Edit(const std::string& title)
    {
        project.ProjectHeader.Title = title;
        commands.WriteWorkingCopy();
    }

    struct NullSink : MessageSink {
        void Show(const UserMessage&) override {}
    };

    std::filesystem::path root;
    // The next write of each of these files meets a full disk.
    std::set<std::string> fullDiskOnce;
    // Folders (with their trailing "/") that no file can be written into.
    std::set<std::string> readOnlyFolders;
    // Folders (with their trailing "/") on a disk that has no room left.
    std::set<std::string> fullFolders;
    Project project;
    ProgramState state;
    ProjectSession session;
    MemorySettings settings;
    ScriptedWindows windows;
    FileCommands commands{project, state, session, settings, windows};
};

}  // namespace quella::testing
