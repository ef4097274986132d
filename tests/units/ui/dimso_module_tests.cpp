// The selectors' shared units data: the default file and the file tags.

#include <gtest/gtest.h>

#include "units/ui/dimso_module.h"
#include "units/units_test_support.h"

using namespace quella;
using quella::testing::TempFolder;

namespace {

// One quantity with one unit, the least a test needs to recognise the loaded data by name.
constexpr const char* kOneQuantity = "CONVA Pipes Pipes 1\nDATA in inches 1 0 2\n";

// Each of the three files holds a differently named quantity, so the name at position 0 tells
// which file was loaded. A tag without an extension finds the .UNT file, and a tag with one is
// taken as written.
TEST(DimsoModuleTest, FileTagsNameFilesOncePerTrimmedTag)
{
    TempFolder folder;
    folder.Write("DIMSO.UNT", "CONVA Length Length 1\nDATA ft feet 1 0 2\n");
    folder.Write("Pipes.UNT", kOneQuantity);
    folder.Write("Pipes.dat", "CONVA Other Other 1\nDATA x x 1\n");
    auto server = DimsoServer::Create(folder.Path());
    DimsoModule module(*server);
    const auto def = module.DefaultData();
    ASSERT_TRUE(def);
    EXPECT_EQ(def->GetUnitName(0), "Length");

    // Taken after the default data has been fetched, so the difference counts just the lookups
    // made for tags.
    const int before = module.ServerLookups();
    const auto pipes = module.LookupTagData("Pipes");
    ASSERT_TRUE(pipes);
    EXPECT_EQ(pipes->GetUnitName(0), "Pipes");
    EXPECT_EQ(module.LookupTagData("  Pipes "), pipes);
    const auto dat = module.LookupTagData("Pipes.dat");
    ASSERT_TRUE(dat);
    EXPECT_EQ(dat->GetUnitName(0), "Other");
    // Three tags cost two lookups, since "  Pipes " is trimmed and answered from what "Pipes"
    // already fetched.
    EXPECT_EQ(module.ServerLookups(), before + 2);

    // A blank or empty tag means the default data and does not reach the server.
    EXPECT_EQ(module.LookupTagData("   "), def);
    EXPECT_EQ(module.LookupTagData(""), def);
    EXPECT_EQ(module.ServerLookups(), before + 2);
}

// The failed search is remembered too: the second request for the same tag leaves the count at
// one.
TEST(DimsoModuleTest, MissingTagFileGivesTheDefaultDataAndIsAskedForOnce)
{
    TempFolder folder;
    folder.Write("DIMSO.UNT", kOneQuantity);
    auto server = DimsoServer::Create(folder.Path());
    DimsoModule module(*server);
    const int before = module.ServerLookups();
    EXPECT_EQ(module.LookupTagData("Nowhere"), module.DefaultData());
    EXPECT_EQ(module.LookupTagData("Nowhere"), module.DefaultData());
    EXPECT_EQ(module.ServerLookups(), before + 1);
}

TEST(DimsoModuleTest, DefaultFileIsFoundBesideTheModuleWhenTheServerLacksIt)
{
    TempFolder serverFolder, moduleFolder;
    moduleFolder.Write("DIMSO.UNT", kOneQuantity);
    auto server = DimsoServer::Create(serverFolder.Path());
    DimsoModule module(*server, moduleFolder.Path());
    ASSERT_TRUE(module.DefaultData());
    EXPECT_EQ(module.DefaultData()->GetUnitName(0), "Pipes");
    // Just the file name of the given path is used, joined to the module's folder.
    EXPECT_EQ(module.PathBesideModule("C:\\x\\DIMSO.UNT"), moduleFolder.Path() / "DIMSO.UNT");
    EXPECT_TRUE(module.PathBesideModule("").empty());

    // A fresh server and no module folder leave no place to find the file, and the result is empty
    // data.
    auto lonely = DimsoServer::Create(serverFolder.Path());
    DimsoModule without(*lonely);
    EXPECT_FALSE(without.DefaultData());
}

}  // namespace
