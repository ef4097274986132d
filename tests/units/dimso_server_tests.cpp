/*
 * Checks how long a loaded file stays shared and when it is read again. Connections hand out
 * shared pointers to data objects, and the server finds an object only while a client holds it;
 * after the last pointer goes, the next request reads the file under a new id. Tests rewrite files
 * between calls to tell a shared object from a fresh read. Others cover creation through the class
 * registry and the conditions for unloading the server.
 */
#include <gtest/gtest.h>

#include "units/dimso_server.h"
#include "units/unit_text.h"
#include "units_test_support.h"

namespace quella {
namespace {

using quella::testing::TempFolder;

// Two folders keep files opened by full path apart from those found through the server's folder.
// server is built from serverFolder and connection from server, so the declaration order has to
// stay.
class Server : public ::testing::Test {
protected:
    TempFolder folder;
    TempFolder serverFolder;
    std::shared_ptr<DimsoServer> server = DimsoServer::Create(serverFolder.Path());
    std::shared_ptr<CDimsoConnection> connection = server->NewConnection();

    std::string Write(const std::string& name)
    {
        return folder.Write(name, "CONVA Length Length 1\nDATA ft feet 1\n").string();
    }
};

TEST_F(Server, SameFileGivesTheSameObjectAndOneRead)
{
    const std::string path = Write("a.unt");
    auto first = connection->FindDimsoData(path, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetId(), 1);
    // Rewriting the file shows whether it is read again.
    folder.Write("a.unt", "CONVA Other Other 2\n");
    // A second read would name the quantity Other, so Length below shows that the object in memory
    // was used.
    auto second = connection->FindDimsoData(path, true);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->GetUnitName(0), "Length");

    // Other letter case, the opened path, and another connection find it too.
    EXPECT_EQ(connection->FindDimsoData(AsciiUpper(path), false), first);
    EXPECT_EQ(server->NewConnection()->FindDimsoData(first->GetFilePath(), false), first);
    EXPECT_EQ(server->LoadedFiles().size(), 1u);
}

TEST_F(Server, ReleasedFileIsReadAgainWithANewId)
{
    const std::string path = Write("a.unt");
    int firstId = 0;
    {
        // The inner scope drops the only pointer; the server's own list must not keep the object
        // alive.
        auto first = connection->FindDimsoData(path, true);
        ASSERT_TRUE(first);
        firstId = first->GetId();
    }
    EXPECT_TRUE(server->LoadedFiles().empty());
    folder.Write("a.unt", "CONVA Other Other 2\n");
    // The file exists, but with create false only loaded objects are searched.
    EXPECT_EQ(connection->FindDimsoData(path, false), nullptr);
    auto again = connection->FindDimsoData(path, true);
    ASSERT_TRUE(again);
    EXPECT_GT(again->GetId(), firstId);
    EXPECT_EQ(again->GetUnitName(0), "Other");
}

TEST_F(Server, FailuresGiveNoneAndAreNotKept)
{
    EXPECT_EQ(connection->FindDimsoData("", true), nullptr);
    const std::string path = (folder / "late.unt").string();
    EXPECT_EQ(connection->FindDimsoData(path, false), nullptr);
    EXPECT_TRUE(server->LoadedFiles().empty());  // create false reads nothing
    // This call does try the missing file. The failed object must not stay listed, or the retry
    // below could find it instead of reading the file.
    EXPECT_EQ(connection->FindDimsoData(path, true), nullptr);
    EXPECT_TRUE(server->LoadedFiles().empty());
    Write("late.unt");
    auto data = connection->FindDimsoData(path, true);  // tried again
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetUnitCount(), 1);
}

TEST_F(Server, BareNameFindsTheCopyInTheServerFolder)
{
    serverFolder.Write("Pipes.UNT", "CONVA Length Length 1\nDATA ft feet 1\n");
    auto data = connection->FindDimsoData("Pipes.UNT", true);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetFilePath(), AsciiUpper((serverFolder / "Pipes.UNT").string()));
    // Another folder part with the same file name matches by the server folder rule.
    EXPECT_EQ(connection->FindDimsoData((folder / "pipes.unt").string(), false), data);
    EXPECT_EQ(connection->FindDimsoData("PIPES.UNT", true), data);
}

TEST_F(Server, DataMadeByItsClientIsFoundToo)
{
    ClassRegistry registry;
    ASSERT_TRUE(server->DllRegisterServer(registry));
    auto data = registry.Create<CDimsoData>(kDimsoDataProgId);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetUnitCount(), 0);
    EXPECT_EQ(data->Lists().size(), 3u);
    // A data object is listed from its creation, before it has a file.
    EXPECT_TRUE(server->LoadedFiles().size() == 1u);
    EXPECT_EQ(connection->FindDimsoData("anything", false), nullptr);  // empty names are skipped
    const std::string path = Write("mine.unt");
    // 0 means success. From here on the object answers for this path, so the connection returns it
    // and loads no second one.
    ASSERT_EQ(data->LoadFile(path), 0);
    EXPECT_EQ(connection->FindDimsoData(path, true), data);
}

TEST_F(Server, RegistryCreatesByProgId)
{
    ClassRegistry registry;
    EXPECT_EQ(registry.CreateObject(kDimsoUnitProgId), nullptr);  // not registered yet
    EXPECT_TRUE(server->DllRegisterServer(registry));
    EXPECT_TRUE(registry.IsRegistered("dimsosvr.dimsounit"));
    EXPECT_EQ(registry.ClassIdOf(kDimsoConnectionProgId), kDimsoConnectionClassId);
    auto unit = registry.Create<CDimsoUnit>(kDimsoUnitProgId);
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->UnitId(), -1);
    EXPECT_TRUE(registry.Create<CDimsoConnection>(kDimsoConnectionProgId));
    EXPECT_EQ(registry.Create<CDimsoData>(kDimsoUnitProgId), nullptr);  // wrong class
    EXPECT_EQ(registry.CreateObject("DimsoSvr.Nothing"), nullptr);
    EXPECT_EQ(server->DllGetClassObject("{00000000-0000-0000-0000-000000000000}"), nullptr);
}

TEST_F(Server, CanUnloadOnlyWhenNothingIsHeld)
{
    // The fixture's connection counts as a live object and would block unloading.
    connection.reset();
    EXPECT_TRUE(server->DllCanUnloadNow());
    const std::string path = Write("a.unt");
    auto data = server->NewConnection()->FindDimsoData(path, true);
    auto unit = server->NewUnit();
    unit->SetEqual(data->GetUnit(0));
    EXPECT_FALSE(server->DllCanUnloadNow());
    data.reset();
    EXPECT_FALSE(server->DllCanUnloadNow());  // the unit object still holds the library
    // The data object is gone, but the set behind it lives on, since the unit still needs it for
    // its name.
    EXPECT_EQ(server->LiveObjectCount(DimsoObject::Kind::Data), 0);
    EXPECT_EQ(server->LiveObjectCount(DimsoObject::Kind::Set), 1);
    EXPECT_EQ(unit->Name(), "Length");
    unit.reset();
    EXPECT_TRUE(server->DllCanUnloadNow());
    EXPECT_EQ(server->LiveObjectCount(), 0);

    auto factory = server->DllGetClassObject(kDimsoUnitClassId);
    ASSERT_TRUE(factory);
    // A lock alone blocks unloading. The factory does not: the last check passes while it is still
    // held.
    factory->LockServer(true);
    EXPECT_FALSE(server->DllCanUnloadNow());
    factory->LockServer(false);
    EXPECT_TRUE(server->DllCanUnloadNow());
}

TEST_F(Server, ServersAreIndependent)
{
    auto other = DimsoServer::Create(serverFolder.Path());
    const std::string path = Write("a.unt");
    auto mine = connection->FindDimsoData(path, true);
    auto theirs = other->NewConnection()->FindDimsoData(path, true);
    ASSERT_TRUE(mine && theirs);
    // Object lists and id counters belong to one server, so the second server makes its own object
    // and starts again at 1.
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(theirs->GetId(), 1);
}

}  // namespace
}  // namespace quella
