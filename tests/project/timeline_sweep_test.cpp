// Two users of one team project, every order of up to five steps of their
// sessions: open (the explorer's road), edit, save, crash (SIGKILL) and exit,
// each question answered by its default button and the temporary-file dialog
// by its preselected choice. Other cases let one session of the order start
// instead by a road that writes Team.qlw from another project (Save As over
// the name, the older format's conversion saved to it, File New then Save
// As), in every order of four steps. Each user's session runs in a child process with
// made-up ids and takes one step at a time; the file server's lock emulation
// is on or off for both. One rule over every order: the newest work of either
// user, saved or not, is never replaced by older work nor dropped, unless the
// step that does it says so: a message that names a file where the work was
// (Team.qlw or its working copy, a live session's work being in both), or the
// dialog's line that the project was saved since; a crash, where the crashed
// session said so at its open. A road replaces the saved project as the user
// chose in the Save dialog, never the other user's unsaved work.
//
// Only the orders that differ are run: a session opens only when its user has
// none, edits once between saves, and saves only what it edited.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "other_users.h"
#include "platform/files/safe_files.h"
#include "project/olderformat.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

// A file server's client that emulates flock with whole-file locks: an
// exclusive lock needs a descriptor open for writing.
int ServerClientLock(int fd, int operation)
{
    if ((operation & LOCK_EX) && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    return ::flock(fd, operation);
}

struct User {
    uid_t uid;
    gid_t gid;
    const char* name;
};
// She owns Team.qlw; he is a colleague in the team's group.
const User kUsers[2] = {{kOtherUser, kOwnGroup, "her"}, {kColleague, kColleaguesGroup, "his"}};

// What a session answered after a step.
struct Reply {
    bool open = false;   // Team.qlw is its open project
    std::string title;   // the open project's title, in memory
    std::string words;   // the messages shown, and the dialog's saved-since line
    bool ended = false;  // it ended (Exit)
};

// One user's program, in a child process that takes one step at a time.
class Session {
public:
    Session(const User& user, const std::string& folder, const std::string& team, bool shim)
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(in[1]);
            ::close(out[0]);
            BecomeUser(user.uid, user.gid, {kTeamGroup});
            Serve(in[0], out[1], folder, team, shim);
            ::_exit(0);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~Session()
    {
        Kill();
        if (to_ >= 0) ::close(to_);
        if (from_ >= 0) ::close(from_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Reply Do(char step, const std::string& title = {})
    {
        const std::string framed = std::string(1, step) + title + "\n";
        Reply r;
        if (::write(to_, framed.data(), framed.size()) != static_cast<ssize_t>(framed.size())) return r;
        const std::string text = ReadFramed(from_);
        const auto one = text.find('\x1f'), two = text.find('\x1f', one + 1), three = text.find('\x1f', two + 1);
        if (three == std::string::npos) {
            r.words = "<no answer>";
            return r;
        }
        r.open = text.substr(0, one) == "open";
        r.title = text.substr(one + 1, two - one - 1);
        r.words = text.substr(two + 1, three - two - 1);
        r.ended = text.substr(three + 1) == "ended";
        if (r.ended) Wait();
        return r;
    }
    void Kill()
    {
        if (child_ > 0) ::kill(child_, SIGKILL);
        Wait();
    }

private:
    static void Serve(int in, int out, const std::string& folder, const std::string& team, bool shim)
    {
        ProgramRun run(folder);
        run.windows.defaultButtons = true;
        if (shim) run.commands.SetLockFunction(ServerClientLock);
        // A session still testing a lock lets go at once here: the wait would only slow the sweep.
        run.commands.SetLockPatience(std::chrono::milliseconds(5));
        for (std::string line;;) {
            line.clear();
            char c = 0;
            while (::read(in, &c, 1) == 1 && c != '\n') line += c;
            if (line.empty()) return;
            run.windows.messages.clear();
            run.windows.recoveryQuestions.clear();
            bool ended = false;
            switch (line[0]) {
            case 'o':
                run.session.mvProjectFileName = team;
                run.commands.FileOpen();
                break;
            case 'e':
                // What a data window does with an edit.
                run.project.ProjectHeader.Title = line.substr(1);
                run.commands.WriteWorkingCopy();
                break;
            case 's': run.commands.FileSave(); break;
            case 'x': ended = run.commands.ExitProgram(); break;
            case 'a':
            case 'c':
            case 'n': TakeRoad(run, line[0], line.substr(1), team); break;
            default: break;
            }
            std::string words = Joined(run.windows.MessageTexts());
            for (const RecoveryQuestion& q : run.windows.recoveryQuestions)
                if (!q.savedSince.empty()) words += (words.empty() ? "" : " | ") + q.savedSince;
            const bool open = run.session.ProjectOpen && run.session.ProjectFilePath == team;
            const std::string text = std::string(open ? "open" : "closed") + '\x1f' +
                                     (open ? run.project.ProjectHeader.Title.trimmed() : std::string()) + '\x1f' +
                                     words + '\x1f' + (ended ? "ended" : "");
            WriteFramed(out, text);
            if (ended) return;
        }
    }
    // A session that starts on another project (or a new one, or converts an
    // older project) and writes `title` to Team.qlw: 'a' Save As, 'c' the
    // conversion, 'n' File New then Save As.
    static void TakeRoad(ProgramRun& run, char road, const std::string& title, const std::string& team)
    {
        const std::string folder = fs::path(team).parent_path().string() + "/";
        const std::string own = folder + "Road of " + std::to_string(::geteuid());
        RecordingSink quiet;
        if (road == 'c') {
            WriteBytes(own + ".qlr", ExportDosProjectFile(MakeProject(2, title, run.state), run.state));
            run.windows.files = {own + ".qlr", team};
            run.commands.ConvertOlderProject();
            return;
        }
        if (road == 'a') {
            WriteProjectFile(MakeProject(2, "Other", run.state), run.state, own + ".qlw", quiet);
            run.session.mvProjectFileName = own + ".qlw";
            run.commands.FileOpen();
        } else {
            run.commands.FileNew();
        }
        run.windows.messages.clear();
        run.project.ProjectHeader.Title = title;
        run.commands.WriteWorkingCopy();
        run.windows.files = {team};
        run.commands.FileSaveAs();
    }
    void Wait() { Reap(child_); }
    pid_t child_ = -1;
    int to_ = -1;
    int from_ = -1;
};

enum class Step { Open, Edit, Save, Crash, Exit, Road };
const char* const kStepNames[] = {"open", "edit", "save", "crash", "exit", "road"};

// The road one session of an order may start by instead of the open.
enum class Road { None, SaveAs, Conversion, NewThenSaveAs };
const char* const kRoadNames[] = {"", "BySaveAs", "ByTheConversion", "ByNewThenSaveAs"};
const char kRoadSteps[] = {' ', 'a', 'c', 'n'};

// Where the timeline starts: the project as saved, or with a working copy a
// crash of one user's session left beside it (open, edit, SIGKILL).
enum class Start { Saved, HerCrashedCopy, HisCrashedCopy };
const char* const kStartNames[] = {"Saved", "HerCrashedCopy", "HisCrashedCopy"};

// One case of the sweep: a start, the lock emulation, and the first two steps
// (as indices into the steps offered there), so that the cases share the
// machine's cores and each ends well inside its timeout. Together the cases
// run every order.
struct Sweep {
    Start start;
    bool shim;  // the file server's lock emulation
    std::size_t first, second;
    Road road = Road::None;  // once in each order, in place of an open
    int roadUser = 0;        // whose session may take the road
};
constexpr std::size_t kFirstChoices = 2;   // either user opens
constexpr std::size_t kSecondChoices = 4;  // the other opens, or the one who did edits, crashes or exits

// The step a choice takes while the first open has succeeded (the steps are
// offered user by user, as the sweep offers them).
std::string Who(std::size_t u)
{
    std::string name = kUsers[u].name;
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}
std::string StepName(std::size_t first, std::size_t second)
{
    if (second == (first == 0 ? 3 : 0)) return Who(1 - first) + "Opens";
    static const char* const kOwn[] = {"Edits", "Crashes", "Exits"};
    return Who(first) + kOwn[first == 0 ? second : second - 1];
}
// Orders with a road are cut by their first step: either user opens, or the
// road's user takes it (offered user by user, open first).
constexpr std::size_t kRoadFirstChoices = 3;
std::string RoadFirstStepName(int roadUser, std::size_t first)
{
    const std::size_t u = first == 0 ? 0 : first == 2 ? 1 : static_cast<std::size_t>(roadUser);
    const bool road = first == static_cast<std::size_t>(roadUser) + 1;
    return Who(u) + (road ? "TakesTheRoad" : "Opens");
}
std::string NameOf(const Sweep& sweep)
{
    return std::string(kStartNames[static_cast<int>(sweep.start)]) + (sweep.shim ? "OnAFileServer" : "OnLocalLocks") +
           (sweep.road == Road::None
                ? "_" + Who(sweep.first) + "OpensThen" + StepName(sweep.first, sweep.second)
                : std::string(kRoadNames[static_cast<int>(sweep.road)]) + (sweep.roadUser == 0 ? "OfHers" : "OfHis") +
                      "_" + RoadFirstStepName(sweep.roadUser, sweep.first));
}
std::vector<Sweep> AllSweeps()
{
    std::vector<Sweep> all;
    for (bool shim : {false, true})
        for (Start start : {Start::Saved, Start::HerCrashedCopy, Start::HisCrashedCopy})
            for (std::size_t first = 0; first < kFirstChoices; ++first)
                for (std::size_t second = 0; second < kSecondChoices; ++second)
                    all.push_back({start, shim, first, second});
    return all;
}

// The files of the team folder that a step's words name: only those words
// excuse the loss of work a file held (a live session's in Team.qlw and its
// working copy), not any message the step happened to show.
bool NamesAPlaceOf(const std::string& words, const std::set<std::string>& places)
{
    for (const std::string& place : places)
        if (!place.empty() && words.find(place) != std::string::npos) return true;
    return false;
}
// How the test's name shows it.
void PrintTo(const Sweep& sweep, std::ostream* out) { *out << NameOf(sweep); }

class TimelineSweepTest : public TeamFolderTest, public ::testing::WithParamInterface<Sweep> {
protected:
    void SetUp() override
    {
        TeamFolderTest::SetUp();
        // Thousands of flushed writes: on a memory file system where there is one.
        std::error_code ec;
        if (fs::is_directory("/dev/shm", ec)) {
            fast_ = fs::path("/dev/shm") / ("quella-timeline-" + std::to_string(::getpid()));
            fs::remove_all(fast_, ec);
            fs::create_directories(fast_ / "Projects");
            session.ProjectFolder = (fast_ / "Projects").string() + "/";
        }
    }
    void TearDown() override
    {
        std::error_code ec;
        if (!fast_.empty()) fs::remove_all(fast_, ec);
        TeamFolderTest::TearDown();
    }

    // One user's side of the timeline.
    struct Side {
        std::unique_ptr<Session> session;
        Reply last;
        bool edited = false;  // edited since its open or last save
        std::string told;     // what its session said since it opened
        std::string newest;   // the user's newest work, "" for none yet
    };

    // Every title that a file in the team folder or a live session holds;
    // with `places`, the file names that hold each.
    std::set<std::string> WorkThere(const Side (&sides)[2],
                                    std::map<std::string, std::set<std::string>>* places = nullptr) const
    {
        std::set<std::string> there;
        const auto add = [&](const std::string& title, const std::string& place) {
            there.insert(title);
            if (places) (*places)[title].insert(place);
        };
        for (const auto& e : fs::directory_iterator(Folder()))
            if (e.is_regular_file() && e.path().filename().string()[0] != '.')
                add(TitleIn(e.path()), e.path().filename().string());
        for (const Side& s : sides)
            if (s.session && s.last.open) {
                add(s.last.title, "Team.qlw");
                add(s.last.title, "Team.tmp");
            }
        return there;
    }

    // Runs one order, choosing at each step the `choice`th of the steps that
    // differ there; `counts` gets how many there were. "" or what broke the rule.
    std::string Run(const std::vector<std::size_t>& choice, std::vector<std::size_t>& counts)
    {
        for (const auto& e : fs::directory_iterator(Folder())) fs::remove_all(e.path());
        const std::string team = TeamProject();
        Side sides[2];
        // The work each edit was made on: later work made on a user's work keeps it.
        std::map<std::string, std::string> madeOn;
        const auto kept = [&](const std::string& work, const std::set<std::string>& there) {
            for (std::string x : there)
                for (int depth = 0; !x.empty() && depth < 16; ++depth, x = madeOn.count(x) ? madeOn[x] : "")
                    if (x == work) return true;
            return false;
        };
        if (GetParam().start != Start::Saved) {
            const int u = GetParam().start == Start::HerCrashedCopy ? 0 : 1;
            const std::string title = std::string(kUsers[u].name) + " 0";
            Session crashed(kUsers[u], Folder(), team, GetParam().shim);
            if (!crashed.Do('o').open || crashed.Do('e', title).title != title) return "the start was not made";
            crashed.Kill();
            madeOn[title] = "Team";
            sides[u].newest = title;
        }
        std::string order = std::string("from ") + kStartNames[static_cast<int>(GetParam().start)];
        bool roadTaken = GetParam().road == Road::None;
        counts.clear();
        for (std::size_t at = 0; at < choice.size(); ++at) {
            std::vector<std::pair<int, Step>> steps;
            for (int u = 0; u < 2; ++u) {
                const Side& s = sides[u];
                if (!s.session) {
                    steps.emplace_back(u, Step::Open);
                    if (!roadTaken && u == GetParam().roadUser) steps.emplace_back(u, Step::Road);
                    continue;
                }
                if (!s.edited) steps.emplace_back(u, Step::Edit);
                if (s.edited) steps.emplace_back(u, Step::Save);
                steps.emplace_back(u, Step::Crash);
                steps.emplace_back(u, Step::Exit);
            }
            counts.push_back(steps.size());
            const auto [u, step] = steps[std::min(choice[at], steps.size() - 1)];
            Side& side = sides[u];
            order += std::string(", ") + kUsers[u].name + " " + kStepNames[static_cast<int>(step)];

            std::map<std::string, std::set<std::string>> placesBefore;
            const std::set<std::string> before = WorkThere(sides, &placesBefore);
            const std::string savedBefore = TitleIn(team);
            std::string words;
            switch (step) {
            case Step::Open:
                side.session = std::make_unique<Session>(kUsers[u], Folder(), team, GetParam().shim);
                side.last = side.session->Do('o');
                side.told = words = side.last.words;
                side.edited = false;
                break;
            case Step::Road: {
                // New work, made on nothing that was there: the user chose to replace the project.
                const std::string title = std::string(kUsers[u].name) + " " + std::to_string(at + 1);
                roadTaken = true;
                side.newest = title;
                side.session = std::make_unique<Session>(kUsers[u], Folder(), team, GetParam().shim);
                side.last = side.session->Do(kRoadSteps[static_cast<int>(GetParam().road)], title);
                side.told = words = side.last.words;
                side.edited = false;
                if (side.last.open && side.last.title == title) madeOn[title] = savedBefore;
                break;
            }
            case Step::Edit: {
                const std::string title = std::string(kUsers[u].name) + " " + std::to_string(at + 1);
                madeOn[title] = side.last.title;
                side.newest = title;
                side.last = side.session->Do('e', title);
                side.edited = true;
                words = side.last.words;
                break;
            }
            case Step::Save:
                side.last = side.session->Do('s');
                words = side.last.words;
                side.edited = !words.empty();
                break;
            case Step::Crash:
                side.session->Kill();
                side.session.reset();
                words = side.told;
                break;
            case Step::Exit:
                side.last = side.session->Do('x');
                words = side.last.words;
                if (side.last.ended) side.session.reset();
                break;
            }
            if (step != Step::Crash) side.told += side.last.words;
            // A refused open leaves its user no project: that session goes, as its user would close it.
            if (side.session && !side.last.open) {
                side.session->Do('x');
                side.session.reset();
            }

            const std::set<std::string> after = WorkThere(sides);
            const std::string savedAfter = TitleIn(team);
            const std::string at_ = "after " + order + ": ";
            // The places that held the work before the step, of each piece of work made on it.
            const auto placesOf = [&](const std::string& work) {
                std::set<std::string> places;
                for (const auto& [title, where] : placesBefore) {
                    std::string x = title;
                    for (int depth = 0; !x.empty() && depth < 16; ++depth, x = madeOn.count(x) ? madeOn[x] : "")
                        if (x == work) {
                            places.insert(where.begin(), where.end());
                            break;
                        }
                }
                return places;
            };
            for (const Side& s : sides)
                if (!s.newest.empty() && kept(s.newest, before) && !kept(s.newest, after) &&
                    !NamesAPlaceOf(words, placesOf(s.newest)))
                    return at_ + "\"" + s.newest + "\" was dropped without a word that names where it was (the " +
                           "project holds \"" + savedAfter + "\"; said: \"" + words + "\")";
            if (!kept(savedBefore, after) && !NamesAPlaceOf(words, {"Team.qlw"}))
                return at_ + "the saved \"" + savedBefore + "\" was replaced by \"" + savedAfter +
                       "\", not made on it, without a word that names it (said: \"" + words + "\")";
        }
        return {};
    }

    // The title a file holds. The sweep reads the same few files thousands of
    // times, and a project is megabytes to set up: the same bytes hold the same title.
    std::string TitleIn(const fs::path& file) const
    {
        std::ifstream in(file, std::ios::binary);
        if (!in) return SavedTitle(file);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto known = titles_.find(bytes);
        if (known != titles_.end()) return known->second;
        const std::string title = SavedTitle(file);
        // Kept only if the file still holds what was read, so a write in between is not cached under it.
        std::ifstream again(file, std::ios::binary);
        if (std::string(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()) == bytes)
            titles_.emplace(std::move(bytes), title);
        return title;
    }

    fs::path fast_;
    mutable std::map<std::string, std::string> titles_;
};

TEST_P(TimelineSweepTest, NoOrderOfTwoUsersStepsLosesTheNewestWorkWithoutAWord)
{
    SKIP_UNLESS_ROOT();
#if defined(__SANITIZE_ADDRESS__)
    // A fork costs ten times as much under the address sanitizer: there only
    // the timelines from his crashed copy, which take the recovery, the copy kept
    // aside and the save refused over another's.
    // The roads that write the project's name are plain C++ file steps the
    // other sanitized tests of the file commands take; their orders run in the
    // usual build.
    if (GetParam().start != Start::HisCrashedCopy || GetParam().road != Road::None)
        GTEST_SKIP() << "under the address sanitizer only the timelines from his crashed copy run, without a road";
#endif
    // Orders with a road take one step fewer, and are cut by their first step only: the road's choices multiply
    // them.
    const bool road = GetParam().road != Road::None;
    const std::size_t kSteps = road ? 4 : 5;
    const std::size_t kFixed = road ? 1 : 2;  // the case's own first steps
    std::vector<std::size_t> choice(kSteps, 0), counts;
    choice[0] = GetParam().first;
    if (!road) choice[1] = GetParam().second;
    int orders = 0;
    std::vector<std::string> broken;
    for (;;) {
        ++orders;
        if (std::string why = Run(choice, counts); !why.empty()) broken.push_back(why);
        if (orders == 1 && road) {
            ASSERT_EQ(counts[0], kRoadFirstChoices) << "the first step offers another choice than the cases cover";
        } else if (orders == 1) {
            ASSERT_EQ(counts[0], kFirstChoices) << "the first step offers another choice than the cases cover";
            ASSERT_LE(counts[1], kSecondChoices) << "the second step offers more choices than the cases cover";
            // An open refused at the first step offers fewer second steps: this case's is not one of them.
            if (choice[1] >= counts[1]) GTEST_SKIP() << "the first open left " << counts[1] << " second steps";
        }
        // The next order: the last step that has another choice takes it, the later ones start again.
        std::size_t k = kSteps;
        while (k > kFixed && choice[k - 1] + 1 >= counts[k - 1]) --k;
        if (k == kFixed) break;
        ++choice[k - 1];
        for (std::size_t i = k; i < kSteps; ++i) choice[i] = 0;
    }
    EXPECT_TRUE(broken.empty()) << broken.size() << " of " << orders << " orders:\n" << Joined(broken);
    EXPECT_GT(orders, 10);
}

// A message that happens to be shown is no word for work it does not speak of.
TEST(TimelineSweepRule, OnlyWordsThatNameWhereTheWorkWasExcuseItsLoss)
{
    EXPECT_FALSE(NamesAPlaceOf("", {"Team.tmp"}));
    EXPECT_FALSE(NamesAPlaceOf("Autosaving...", {"Team.qlw", "Team.tmp"}));
    EXPECT_FALSE(NamesAPlaceOf("Other.qlw was saved by ana", {"Team.qlw"}));
    EXPECT_TRUE(NamesAPlaceOf("/team/Team.tmp was made by ben, who is not you", {"Team.tmp"}));
    EXPECT_TRUE(NamesAPlaceOf("kept as /team/Team (unsaved inputs of ben).qlw", {"Team (unsaved inputs of ben).qlw"}));
}

INSTANTIATE_TEST_SUITE_P(Timelines, TimelineSweepTest, ::testing::ValuesIn(AllSweeps()),
                         [](const ::testing::TestParamInfo<Sweep>& info) { return NameOf(info.param); });

// Each road taken by each user, from each start on local locks, and from his
// crashed copy (whose lock a road takes over) on a file server too.
std::vector<Sweep> RoadSweeps()
{
    std::vector<Sweep> sweeps;
    for (const Road road : {Road::SaveAs, Road::Conversion, Road::NewThenSaveAs})
        for (const int user : {0, 1}) {
            for (std::size_t first = 0; first < kRoadFirstChoices; ++first) {
                for (const Start start : {Start::Saved, Start::HerCrashedCopy, Start::HisCrashedCopy})
                    sweeps.push_back(Sweep{start, false, first, 0, road, user});
                sweeps.push_back(Sweep{Start::HisCrashedCopy, true, first, 0, road, user});
            }
        }
    return sweeps;
}
INSTANTIATE_TEST_SUITE_P(RoadTimelines, TimelineSweepTest, ::testing::ValuesIn(RoadSweeps()),
                         [](const ::testing::TestParamInfo<Sweep>& info) { return NameOf(info.param); });

}  // namespace
}  // namespace quella::testing
