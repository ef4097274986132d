// Writes held back by a batch: each file is written once when the last hold
// ends, to the bytes the same writes made one by one would give; reads in the
// meantime see the writes; what another process wrote meanwhile stays.
#include "platform/profile/profile_file.h"

#include "platform/profile/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace quella {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// The file's identity: a write replaces it with a new one.
ino_t InodeOf(const std::filesystem::path& p)
{
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(ProfileBatch, HeldWritesMakeOneWriteWithTheBytesOfWritesOneByOne)
{
    const std::string before = "; kept\r\n[Options]\r\nShow Tips at Startup=1\r\n\r\n[Old]\r\nGone=1\r\n";
    TempFolder dir;
    const auto unbatched = dir / "one-by-one.ini";
    const auto batched = dir / "QUELLA.ini";
    WriteBytes(unbatched, before);
    WriteBytes(batched, before);
    auto changes = [](ProfileFile f) {
        EXPECT_TRUE(f.Write("Options", "Show Tips at Startup", "0"));
        EXPECT_TRUE(f.Write("MDIForm", "Top", "120"));
        EXPECT_TRUE(f.Write("MDIForm", "Left", "60"));
        EXPECT_TRUE(f.WriteSection("RecentFiles", {"File1=/a.qlw", "File2=/b.qlw"}));
        EXPECT_TRUE(f.DeleteSection("Old"));
        EXPECT_TRUE(f.DeleteKey("MDIForm", "Left"));
        EXPECT_TRUE(f.Write("MDIForm", "Top", "130"));
    };
    changes(ProfileFile(unbatched));

    ProfileBatch batch;
    const ino_t first = InodeOf(batched);
    {
        auto outer = batch.Begin();
        {
            auto inner = batch.Begin();
            changes(ProfileFile(batched, nullptr, &batch));
            // Every reader through the batch sees the writes; the file is untouched.
            ProfileFile reader(batched, nullptr, &batch);
            EXPECT_EQ(reader.ReadString("MDIForm", "Top", ""), "130");
            EXPECT_EQ(reader.Read("Old", "Gone"), std::nullopt);
            EXPECT_EQ(ReadBytes(batched), before);
        }
        EXPECT_EQ(ReadBytes(batched), before) << "written before the last hold ended";
        EXPECT_EQ(InodeOf(batched), first);
    }
    EXPECT_EQ(ReadBytes(batched), ReadBytes(unbatched));
    EXPECT_EQ(ProfileFile(batched).ReadString("Options", "Show Tips at Startup", ""), "0");

    // Without a hold a write is made at once.
    ProfileFile(batched, nullptr, &batch).Write("MDIForm", "Top", "140");
    EXPECT_EQ(ProfileFile(batched).ReadString("MDIForm", "Top", ""), "140");
}

TEST(ProfileBatch, WritesThatChangeNothingWriteNothingAndOthersWritesStay)
{
    TempFolder dir;
    const auto file = dir / "QUELLA.ini";
    WriteBytes(file, "[Units]\nMetric=0\n");
    ProfileBatch batch;
    {
        auto hold = batch.Begin();
        ProfileFile f(file, nullptr, &batch);
        f.Write("Units", "Metric", "1");
        f.Write("Units", "Metric", "0");
        f.DeleteKey("Units", "Absent");
    }
    EXPECT_EQ(ReadBytes(file), "[Units]\nMetric=0\n");
    {
        auto hold = batch.Begin();
        ProfileFile(file, nullptr, &batch).Write("MDIForm", "Top", "5");
        // Another process writes the file while the batch holds.
        ProfileFile(file).Write("Paths", "ProjectPath", "/p/");
    }
    EXPECT_EQ(ReadBytes(file), "[Units]\nMetric=0\n\n[Paths]\nProjectPath=/p/\n\n[MDIForm]\nTop=5\n");
}

}  // namespace
}  // namespace quella
