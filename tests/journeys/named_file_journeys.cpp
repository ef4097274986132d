// Files a user names by their path (the title page's logo) in a folder a team
// shares: read as the project's files are read, never through a link another
// user put there, and what is printed is what that read judged.

#include "journeys/journey_fixture.h"

#include "platform/profile/profile_file.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kHis = 64011;
constexpr gid_t kTeam = 64020;

// A PNG file of that size in one colour, so its picture is known by its size
// in a PDF file's list of pictures.
void WritePicture(const fs::path& file, int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
}

// "WxH" of each picture a PDF file holds, as poppler's pdfimages lists them.
std::vector<std::string> PicturesIn(const fs::path& pdf)
{
    std::vector<std::string> sizes;
    const std::string command = "pdfimages -list '" + pdf.string() + "' 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return sizes;
    char line[512];
    int row = 0;
    while (std::fgets(line, sizeof line, out)) {
        int page = 0, number = 0, width = 0, height = 0;
        char type[32] = {};
        if (++row > 2 && std::sscanf(line, "%d %d %31s %d %d", &page, &number, type, &width, &height) == 5)
            sizes.push_back(std::to_string(width) + "x" + std::to_string(height));
    }
    ::pclose(out);
    return sizes;
}

bool Holds(const std::vector<std::string>& sizes, const std::string& size)
{
    for (const std::string& s : sizes)
        if (s == size) return true;
    return false;
}

// As him (a made-up account in the team's group) in a child process: his link
// to `to`, made beside `over` and renamed over it, as a colleague swaps it in.
bool HisLinkRenamedOver(const fs::path& to, const fs::path& over)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t groups[] = {kTeam};
        if (::setgroups(1, groups) != 0 || ::setresgid(kHis, kHis, kHis) != 0 || ::setresuid(kHis, kHis, kHis) != 0)
            ::_exit(1);
        const fs::path made = over.parent_path() / ".logo-swap";
        if (::symlink(to.c_str(), made.c_str()) != 0) ::_exit(2);
        ::_exit(::rename(made.c_str(), over.c_str()) == 0 ? 0 : 3);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Her title page shows the team's logo.png from the team folder (2770). He
// renames a link of his to her private sign.png (0600 in her 0700 folder,
// which he cannot read) over logo.png: her next Print to PDF file into the
// team folder is made without the logo, says why, naming his link, and holds
// no picture of hers for him to take out of it.
TEST(NamedFileJourney, HisLinkSwappedOverTheTeamsLogoKeepsHerPictureOutOfHerPdf)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to play a second user in a child process (CI runs as root)";
    if (std::system("command -v pdfimages >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs poppler's pdfimages";
    TempFolder root;
    ::chmod(root.Path().c_str(), 0755);  // he reaches the team folder
    const fs::path team = root / "team";
    const fs::path hers = root / "her";
    fs::create_directories(team);
    fs::create_directories(hers);
    ASSERT_EQ(::chown(team.c_str(), 0, kTeam), 0);
    ASSERT_EQ(::chmod(team.c_str(), 02770), 0);
    ASSERT_EQ(::chmod(hers.c_str(), 0700), 0);
    const fs::path logo = team / "logo.png";
    const fs::path sign = hers / "sign.png";
    WritePicture(logo, 37, 23, Qt::blue);
    WritePicture(sign, 41, 19, Qt::red);
    ASSERT_EQ(::chmod(logo.c_str(), 0664), 0);
    ASSERT_EQ(::chmod(sign.c_str(), 0600), 0);
    const fs::path plant = WriteChain(team / "Plant.qlw", 3);

    Journey j{plant.string()};
    {
        ProfileFile settings(j.SettingsFile());
        ASSERT_TRUE(settings.Write("ReportOptions", "chkTitlePage", "1"));
        ASSERT_TRUE(settings.Write("ReportOptions", "chkPrintLogo", "1"));
        ASSERT_TRUE(settings.Write("ReportOptions", "txtTitlePageLogo", logo.string()));
    }
    j.Start();
    const auto printToPdf = [&j](const fs::path& pdf, int messages) {
        j.dialogs.clearRecords();
        for (int i = 0; i < messages; ++i) j.dialogs.queueMessage(MsgResult::OK);
        j.QueuePrintToPdfFile(pdf.string());
        EXPECT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolPrint")));
        Settle();
        return j.dialogs.messageTexts();
    };

    // The team's own logo is printed: the title page's road does carry a picture.
    const fs::path before = team / "Before.pdf";
    EXPECT_TRUE(printToPdf(before, 0).empty());
    ASSERT_TRUE(fs::exists(before));
    EXPECT_TRUE(Holds(PicturesIn(before), "37x23")) << "the team's logo is not in " << before;

    ASSERT_TRUE(HisLinkRenamedOver(sign, logo));
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(logo)));
    const fs::path after = team / "After.pdf";
    const std::vector<std::string> told = printToPdf(after, 1);
    ASSERT_TRUE(fs::exists(after));
    const std::vector<std::string> pictures = PicturesIn(after);
    EXPECT_FALSE(Holds(pictures, "41x19")) << "her private picture is in " << after;
    EXPECT_FALSE(Holds(pictures, "37x23"));
    const std::string refusal = "The title page logo \"" + logo.string() +
                                "\" is left out of the report: " + logo.string() +
                                " is a link made by user 64011, who is neither you nor the owner of its folder, "
                                "so it is not followed: nothing was read through it.";
    EXPECT_EQ(told, std::vector<std::string>{refusal});
}

}  // namespace
}  // namespace quella::testing
