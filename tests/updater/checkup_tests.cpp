/*
 * Checks the rules that decide whether an update check runs, what it may contact and how its
 * answer is judged, without opening a dialog, starting a process or using the network. Settings
 * live in ini files that a test writes into its own temporary folder, and the functions get the
 * path on each call, so rewriting the file between two calls changes the next answer. The hand-off
 * from program to update manager is observed through a recording object in place of the real
 * interface. The rest takes plain text: command lines, addresses, update information and
 * compressed bodies, which are fed to the decoder until it refuses or they end.
 */
#include "updater/checkup_common.h"
#include "updater/compressed.h"
#include "updater/reply_decoder.h"
#include "updater/update_manager.h"

#include "platform/profile/profile_file.h"
#include "platform/profile/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>

#include <zlib.h>

namespace quella::updater {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// The two tables number the same program differently towards their ends: "Manufacturer Databases"
// is 32 in the default table and 34 in the update manager's. An index therefore has meaning only
// together with the table it came from.
TEST(CheckUpCommon, KeyTablesAndNotifyDefaults)
{
    EXPECT_EQ(ProgramKeyCount(), 33);
    EXPECT_EQ(ProgramKeyCount(KeyTable::UpdateManager), 35);
    EXPECT_EQ(GetProgramKey(10), "Quella 6");
    EXPECT_EQ(GetProgramKey(10, KeyTable::UpdateManager), "Quella 6");
    EXPECT_EQ(GetProgramKey(32), "Manufacturer Databases");
    EXPECT_EQ(GetProgramKey(34, KeyTable::UpdateManager), "Manufacturer Databases");
    EXPECT_EQ(GetProgramKey(31, KeyTable::UpdateManager), "Update Manager 1");
    // 33 equals the count of the default table, so it is the first index past its end. A bad index
    // gives an empty key instead of failing.
    for (int bad : {-1, 33}) EXPECT_EQ(GetProgramKey(bad), "") << bad;
    EXPECT_EQ(GetProgramKey(35, KeyTable::UpdateManager), "");
    EXPECT_FALSE(DefaultNotifyOfEquipmentUpdates("Quella 6"));
    EXPECT_TRUE(DefaultNotifyOfEquipmentUpdates("Duct Designer 4"));
    EXPECT_FALSE(DefaultNotifyOfEquipmentUpdates("duct designer 4"));  // exact, case included
    EXPECT_TRUE(DefaultNotifyOfEquipmentUpdates("Air Terminal 3"));
    // The same key that defaults to true in the program's table defaults to false in the update
    // manager's, so callers must pass the right table.
    EXPECT_FALSE(DefaultNotifyOfEquipmentUpdates("Air Terminal 3", KeyTable::UpdateManager));
}

// Stored values may carry a trailing remark, as in "1 'True", so both readers must cope with text
// after the number. Text they can't read gives false or 0, not an error.
TEST(CheckUpCommon, ValueTextsReadByTheUpdateRules)
{
    struct B {
        const char* text;
        bool value;
    };
    // Surrounding spaces and letter case don't matter for "true", and a nonzero number such as -1
    // or 2.5 counts as true. "Yes" is not recognised and reads as false.
    for (const B& b : {B{" true ", true}, B{"1 'True", true}, B{"TRUE", true}, B{"-1", true}, B{"Yes", false},
                       B{"0 'False", false}, B{"False", false}, B{"", false}, B{"2.5", true}})
        EXPECT_EQ(UpdateTextToBoolean(b.text), b.value) << b.text;
    struct L {
        const char* text;
        int value;
    };
    // Halves go to the even neighbour: 0.5 gives 0 and 1.5 gives 2. Only the leading decimal
    // number counts, so "7 days" is 7, while "0x10" stops at the x and is 0.
    for (const L& l : {L{"1.6", 2}, L{"2", 2}, L{" 1 ", 1}, L{"0.5", 0}, L{"1.5", 2}, L{"abc", 0}, L{"", 0},
                       L{"0x10", 0}, L{"7 days", 7}})
        EXPECT_EQ(UpdateTextToLong(l.text), l.value) << l.text;
}

// WIN.INI wins over the per-user settings once it names a folder. The result ends in one slash
// whether or not the stored value had it, because callers append the file name to it.
TEST(CheckUpCommon, CommonFolderComesFromWinIniThenThePerUserSettings)
{
    TempFolder root;
    const fs::path win = root / "WIN.INI", user = root / "user-settings.ini";
    EXPECT_EQ(GetUpdateCommonFolder(win, user), fs::path());
    // An empty folder gives an empty path, not a bare file name that would resolve against the
    // working directory.
    EXPECT_EQ(GetUpdateManagerIniPath({}), fs::path());
    WriteBytes(user, "[Norvane Software/Program Folders]\nCommonDirectory=/u/common\n");
    EXPECT_EQ(GetUpdateCommonFolder(win, user), fs::path("/u/common/"));
    WriteBytes(win, "[Norvane Software]\nCommonDirectory=/w/common/\n");
    EXPECT_EQ(GetUpdateCommonFolder(win, user), fs::path("/w/common/"));
    EXPECT_EQ(GetUpdateManagerIniPath("/w/common/"), fs::path("/w/common/NorvaneUpd.ini"));
}

// Options are 0 to ask, 1 to check automatically and 2 not to check. Asking needs
// CanAskAboutUpdating, which the program itself writes, so a stored 0 without that flag can't be
// taken as it stands.
TEST(CheckUpCommon, OlderStartupKeyCountsOnlyWhileTheProgramCannotAsk)
{
    TempFolder root;
    const fs::path ini = root / "NorvaneUpd.ini";
    EXPECT_EQ(ReadUpdateOptions(ini, "Quella 6").option, 1);  // nothing stored: check automatically
    // The stored 0 would mean asking, but the flag is absent, so the older key decides: its False
    // becomes option 2.
    WriteBytes(ini, "[Quella 6]\nCheckForUpdateOnStartupOption=0\nCheckForUpdateOnStartup=0 'False\n");
    EXPECT_EQ(ReadUpdateOptions(ini, "Quella 6").option, 2);
    // With the flag set the older key is ignored, and the missing newer option reads as 0, ask.
    WriteBytes(ini, "[Quella 6]\nCanAskAboutUpdating=1 'True\nCheckForUpdateOnStartup=0 'False\n");
    const UpdateOptions asked = ReadUpdateOptions(ini, "Quella 6");
    EXPECT_EQ(asked.option, 0);
    EXPECT_TRUE(asked.canAsk);
    EXPECT_FALSE(asked.notify);
    // The exact bytes show that existing lines, the older key included, stay in place and the new
    // ones are appended to the section.
    WriteUpdateOptions(ini, "Quella 6", true, 2);
    EXPECT_EQ(ReadBytes(ini),
              "[Quella 6]\nCanAskAboutUpdating=1 'True\nCheckForUpdateOnStartup=0 'False\n"
              "NotifyOfHVACEquipmentUpdateOnStartup=1 'True\nCheckForUpdateOnStartupOption=2\n");
}

// Records what the hand-off asks of its interface, so a test can tell asking, starting and doing
// nothing apart.
struct RecordingHandOff : UpdateHandOffUi {
    void AskAboutUpdateCheck(const std::string& key, int index) override
    {
        asked.push_back(key + "/" + std::to_string(index));
    }
    bool StartUpdateManager(const fs::path& program, const std::vector<std::string>& args) override
    {
        started.push_back(program.string());
        // The separator keeps argument boundaries visible: "|Quella 6|Startup" is two arguments,
        // the key with its space being one of them.
        for (const auto& a : args) started.back() += "|" + a;
        return true;
    }
    std::vector<std::string> asked;
    std::vector<std::string> started;
};

// At start-up the stored option decides; from the tool command the manager is started whatever the
// option says, and without the Startup argument.
TEST(CheckUpCommon, HandOffFollowsTheDecisionTable)
{
    TempFolder root;
    const UpdateHandOffPlaces places{root.Path().string() + "/", "/opt/quella/bin/norvaneupd"};
    const fs::path ini = root / "NorvaneUpd.ini";

    // First start: the file is made with the key, and the user is asked.
    {
        RecordingHandOff ui;
        RunUpdateCheck(true, QuellaProgramIndex, places, ui);
        EXPECT_EQ(ReadBytes(ini), "[Quella 6]\nCanAskAboutUpdating=1 'True\n");
        EXPECT_EQ(ui.asked, std::vector<std::string>{"Quella 6/10"});
        EXPECT_TRUE(ui.started.empty());
    }
    struct Case {
        const char* option;
        bool startup;
        std::vector<std::string> started;
        bool asked;
    };
    // Option 2 shows the difference: nothing happens at start-up, yet the tool command starts the
    // manager. The unknown option 7 behaves like 2 at start-up.
    const Case cases[] = {
        {"0", true, {}, true},
        {"1", true, {"/opt/quella/bin/norvaneupd|Quella 6|Startup"}, false},
        {"2", true, {}, false},
        {"7", true, {}, false},
        {"2", false, {"/opt/quella/bin/norvaneupd|Quella 6"}, false},
        {"1", false, {"/opt/quella/bin/norvaneupd|Quella 6"}, false},
    };
    for (const Case& c : cases) {
        // Replacing the whole file also drops the flag written by the call before, so finding it
        // afterwards proves that this call wrote it.
        WriteBytes(ini, std::string("[Quella 6]\nCheckForUpdateOnStartupOption=") + c.option + "\n");
        RecordingHandOff ui;
        RunUpdateCheck(c.startup, QuellaProgramIndex, places, ui);
        EXPECT_EQ(ui.started, c.started) << c.option << (c.startup ? " start-up" : " tool");
        EXPECT_EQ(ui.asked.size(), c.asked ? 1u : 0u) << c.option;
        // Written on every call, also when nothing else follows.
        EXPECT_TRUE(GetUpdateIniBoolean(ini, "Quella 6", "CanAskAboutUpdating", false)) << c.option;
    }

    // No common folder known: nothing is written and nothing started.
    TempFolder empty;
    RecordingHandOff ui;
    RunUpdateCheck(true, QuellaProgramIndex, UpdateHandOffPlaces{{}, "/opt/quella/bin/norvaneupd"}, ui);
    RunUpdateCheck(false, QuellaProgramIndex, UpdateHandOffPlaces{{}, "/opt/quella/bin/norvaneupd"}, ui);
    EXPECT_TRUE(ui.started.empty());
    EXPECT_TRUE(ui.asked.empty());
}

// The key is searched for in the joined arguments, ignoring case and surrounding text, so a key
// split at its space still matches: "Quella", "6" gives "Quella 6". An incomplete name gives an
// empty key. The databases flag is set for the two separate words but not for the single
// lower-case argument, though both give the same key.
TEST(UpdateManager, CommandLineRules)
{
    struct Case {
        std::vector<std::string> args;
        std::string key;
        bool startup;
        bool databases;
    };
    const Case cases[] = {
        {{"Quella", "6", "Startup"}, "Quella 6", true, false},
        {{"Quella 6", "Startup"}, "Quella 6", true, false},
        {{"quella 6"}, "Quella 6", false, false},
        {{"xQUELLA 6y", "STARTUP"}, "Quella 6", true, false},
        {{"Manufacturer", "Databases"}, "Manufacturer Databases", false, true},
        {{"manufacturer databases"}, "Manufacturer Databases", false, false},
        {{"Quella"}, "", false, false},
        {{}, "", false, false},
    };
    for (const Case& c : cases) {
        const UpdaterCommand cmd = ParseUpdaterCommand(c.args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(cmd.key, c.key) << joined;
        EXPECT_EQ(cmd.startup, c.startup) << joined;
        EXPECT_EQ(cmd.databases, c.databases) << joined;
    }
}

// The host must be judged as a whole: 127.0.0.1.example.com only begins like a loopback address
// and is refused offline, while a user name before the @ is skipped. Other schemes, such as ftp,
// are refused in both modes, even for the loopback.
TEST(UpdateManager, OfflineTestsReachOnlyFilesAndTheLoopback)
{
    struct Case {
        const char* url;
        bool offline;
        bool online;
    };
    const Case cases[] = {
        {"file:///tmp/info.ini", true, true},
        {"http://127.0.0.1:8080/info.ini", true, true},
        {"http://127.1.2.3/x", true, true},
        {"http://localhost/x", true, true},
        {"http://[::1]:99/x", true, true},
        {"https://www.norvanesoftware.example/updates/norvaneupd.ini", false, true},
        {"http://127.0.0.1.example.com/x", false, true},
        {"http://10.0.0.1/x", false, true},
        {"http://user@127.0.0.1/x", true, true},
        {"ftp://127.0.0.1/x", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SourceAllowed(c.url, true), c.offline) << c.url;
        EXPECT_EQ(SourceAllowed(c.url, false), c.online) << c.url;
    }
}

TEST(UpdateManager, InformationFileAndVersionJudgement)
{
    // The other program's section comes first and has a higher version, so a reader that ignored
    // section names would return 9.9.9. The spaces around the equals sign must be dropped.
    const std::string text =
        "; update information\n[Other 1]\nVersion=9.9.9\n[Quella 6]\nVersion = 6.0.310\n"
        "Page=https://www.norvanesoftware.example/quella\n";
    const auto info = ParseUpdateInformation(text, "Quella 6");
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->version, "6.0.310");
    EXPECT_EQ(info->page, "https://www.norvanesoftware.example/quella");
    // A section without a version is no information at all, even if it names a page.
    EXPECT_FALSE(ParseUpdateInformation("[Quella 6]\nPage=x\n", "Quella 6").has_value());
    EXPECT_FALSE(ParseUpdateInformation("garbage", "Quella 6").has_value());

    // Versions compare part by part as numbers, with missing parts as zero: 6.1 beats 6.0.999
    // because 1 > 0 in the second part, and "6" equals "6.0.0".
    EXPECT_GT(CompareVersions("6.0.310", "6.0.300"), 0);
    EXPECT_EQ(CompareVersions("6.0.300", "6.0.300"), 0);
    EXPECT_LT(CompareVersions("6.0.30", "6.0.300"), 0);
    EXPECT_GT(CompareVersions("6.1", "6.0.999"), 0);
    EXPECT_EQ(CompareVersions("6", "6.0.0"), 0);

    const CheckOutcome newer = JudgeUpdate("Quella 6", text);
    EXPECT_EQ(newer.kind, CheckOutcome::Kind::Newer);
    EXPECT_EQ(AvailableText("Quella 6", newer), "Version 6.0.310 of Quella 6 is available (installed: 6.0.300).");
    EXPECT_EQ(JudgeUpdate("Quella 6", std::string("[Quella 6]\nVersion=6.0.300\n")).kind, CheckOutcome::Kind::UpToDate);
    // No text means the source could not be read; text lacking the program's section is a
    // different outcome, NoInformation.
    EXPECT_EQ(JudgeUpdate("Quella 6", std::nullopt).kind, CheckOutcome::Kind::Unreachable);
    EXPECT_EQ(JudgeUpdate("Duct Designer 4", text).kind, CheckOutcome::Kind::NoInformation);
}

// Programs are listed by table index, not in file order, so Duct Designer 4 at 0 precedes Quella 6
// at 10. The manager's own section holds settings and is not listed.
TEST(UpdateManager, ListedProgramsAndTheirStartupColumn)
{
    TempFolder root;
    const fs::path ini = root / "NorvaneUpd.ini";
    EXPECT_TRUE(ListedPrograms(ini).empty());
    WriteBytes(ini,
               "[Quella 6]\nCanCallCheckUpOnStartup=1 'True\nCheckForUpdateOnStartupOption=0\n"
               "[Duct Designer 4]\nCheckForUpdateOnStartupOption=1\n[Update Manager 1]\nUpdateSource=file:///x\n");
    EXPECT_EQ(ListedPrograms(ini), (std::vector<int>{0, 10}));
    EXPECT_EQ(StartupColumnText(ini, "Quella 6"), "Ask");
    // The option is 1 here, but without CanCallCheckUpOnStartup the column shows a dash, since the
    // program has not shown that it calls the check.
    EXPECT_EQ(StartupColumnText(ini, "Duct Designer 4"), "-");
    ProfileFile(ini).Write("Quella 6", "CheckForUpdateOnStartupOption", "1");
    EXPECT_EQ(StartupColumnText(ini, "Quella 6"), "Yes");
    ProfileFile(ini).Write("Quella 6", "CheckForUpdateOnStartupOption", "2");
    EXPECT_EQ(StartupColumnText(ini, "Quella 6"), "No");
    EXPECT_EQ(UpdateSource(ini), "file:///x");
    EXPECT_EQ(UpdateSource(root / "none.ini"), DefaultUpdateSource);
}

// Fed a byte at a time or whole, a body decodes to its text; past the limit,
// or damaged, or cut short, it is refused, and no more than the limit is ever
// held however far the body would inflate.
TEST(ReplyDecoder, DecodesPieceByPieceAndNeverHoldsMoreThanTheLimit)
{
    const std::string text = "[Quella 6]\nVersion=6.0.310\n" + std::string(4000, ';');
    using C = ReplyDecoder::Coding;
    struct Case {
        const char* what;
        C coding;
        std::string body;
        std::size_t limit;
        std::optional<std::string> decoded;  // nullopt: refused
    };
    const std::string gzip = Compressed(text, 15 + 16);
    const std::string bomb = Compressed(std::string(64 << 20, ';'), 15 + 16);
    // Limits equal to the text's size pin the boundary: exactly that many decoded bytes pass and
    // one more is refused. Two gzip members in a row decode to both texts joined, so that case
    // needs twice the limit. The damaged body keeps an intact ten-byte gzip header and breaks in
    // the data after it.
    const Case cases[] = {
        {"plain", C::Plain, text, text.size(), text},
        {"plain, one byte over", C::Plain, text + ";", text.size(), std::nullopt},
        {"gzip", C::Gzip, gzip, text.size(), text},
        {"gzip, one byte over", C::Gzip, Compressed(text + ";", 15 + 16), text.size(), std::nullopt},
        {"two gzip members", C::Gzip, gzip + gzip, 2 * text.size(), text + text},
        {"zlib", C::Deflate, Compressed(text, 15), text.size(), text},
        {"raw deflate", C::Deflate, Compressed(text, -15), text.size(), text},
        {"damaged", C::Gzip, gzip.substr(0, 12) + std::string(40, 'x'), text.size(), std::nullopt},
        {"cut short", C::Gzip, gzip.substr(0, gzip.size() / 2), text.size(), std::nullopt},
        {"64 MB in a few KB", C::Gzip, bomb, 64 * 1024, std::nullopt},
    };
    for (const Case& c : cases) {
        // A piece of one byte splits headers and trailers at every position; 1 << 30 exceeds each
        // body here, so substr hands it over in a single call.
        for (const std::size_t piece : {std::size_t(1), std::size_t(1) << 30}) {
            ReplyDecoder d(c.coding, c.limit);
            bool ok = true;
            for (std::size_t at = 0; ok && at < c.body.size(); at += piece)
                ok = d.Add(std::string_view(c.body).substr(at, piece));
            // Both halves are needed: damage or excess can make Add fail, while a body cut short
            // may only show in Complete staying false.
            EXPECT_EQ(ok && d.Complete(), c.decoded.has_value()) << c.what << ", pieces of " << piece;
            // Checked after a refusal too, so the text kept from a refused body must also stay
            // within the limit.
            EXPECT_LE(d.Text().size(), c.limit) << c.what;
            if (c.decoded && ok) {
                EXPECT_EQ(d.Text(), *c.decoded) << c.what;
            }
        }
    }
    ReplyDecoder::Coding coding;
    // An empty name is accepted like "identity", and case and outer spaces are ignored. A list
    // such as "gzip, gzip" is refused, as the decoder undoes a single coding.
    for (const char* name : {"", "identity", " GZip ", "x-gzip", "deflate"})
        EXPECT_TRUE(ReplyDecoder::CodingOf(name, coding)) << name;
    for (const char* name : {"br", "gzip, gzip", "compress"})
        EXPECT_FALSE(ReplyDecoder::CodingOf(name, coding)) << name;
}

}  // namespace
}  // namespace quella::updater
