/*
 * Drives the object library through numeric member ids and variant arguments, and checks lookup,
 * argument conversion and refusals. The fixture registers the server's classes, creates a
 * connection by ProgId and has it load a copied example file; tests reach units and lists from
 * that data object by further Invoke calls. Results are variants, so std::get also checks the
 * returned type: another alternative throws std::bad_variant_access and fails the test.
 */
#include <gtest/gtest.h>

#include "units/dimso_dispatch.h"
#include "units/dimso_server.h"
#include "units_test_support.h"

namespace quella {
namespace {

using Obj = std::shared_ptr<DimsoObject>;

// Members are built in declaration order, and server takes the folder's path, so folder has to
// stay above it. A failed ASSERT in SetUp skips the test body, so tests can dereference connection
// and data unchecked.
class Dispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server->DllRegisterServer(registry));
        connection = registry.CreateObject(kDimsoConnectionProgId);
        ASSERT_TRUE(connection);
        const std::string path = folder.CopyFixture("example.unt").string();
        data = std::get<Obj>(Invoke(*connection, 1, InvokeKind::Method, {path, true}));
        ASSERT_TRUE(data);
    }

    quella::testing::TempFolder folder;
    std::shared_ptr<DimsoServer> server = DimsoServer::Create(folder.Path());
    ClassRegistry registry;
    Obj connection, data;
};

TEST_F(Dispatch, IdsFollowTheTables)
{
    struct Case {
        DimsoObject::Kind kind;
        const char* name;
        int id;
    } cases[] = {
        {DimsoObject::Kind::Connection, "FindDimsoData", 1},
        {DimsoObject::Kind::Data, "LoadFile", 1},
        {DimsoObject::Kind::Data, "FindUnitName", 8},
        {DimsoObject::Kind::Data, "GetUnitName", 13},
        {DimsoObject::Kind::List, "Count", 2},
        {DimsoObject::Kind::List, "UnitDecimalString", 12},
        {DimsoObject::Kind::Unit, "UnitDisplay", 5},
        {DimsoObject::Kind::Unit, "ConvertByObject", 15},
        {DimsoObject::Kind::Unit, "FormatUnitValue", 20},
        {DimsoObject::Kind::Unit, "UnitNumber", 25},
        {DimsoObject::Kind::Unit, "unitnumber", 25},
        {DimsoObject::Kind::Unit, "Nothing", -1},
    };
    auto unit = registry.CreateObject(kDimsoUnitProgId);
    // The inner call fetches unit 0 and the outer one its list 0. The unit is a temporary that
    // lives until the end of the statement; the list is then held by its own pointer.
    auto list =
        std::get<Obj>(Invoke(*std::get<Obj>(Invoke(*data, 2, InvokeKind::Method, {0})), 10, InvokeKind::Method, {0}));
    ASSERT_TRUE(list);
    for (const auto& c : cases) {
        const DimsoObject& object = c.kind == DimsoObject::Kind::Connection ? *connection
                                    : c.kind == DimsoObject::Kind::Data     ? *data
                                    : c.kind == DimsoObject::Kind::List     ? *list
                                                                            : *unit;
        EXPECT_EQ(GetIdOfName(object, c.name), c.id) << c.name;
    }
}

TEST_F(Dispatch, SelectorCallsWork)
{
    EXPECT_EQ(std::get<int>(Invoke(*data, 7, InvokeKind::Method)), 3);
    auto fileUnit = std::get<Obj>(Invoke(*data, 8, InvokeKind::Method, {std::string("velocity")}));
    ASSERT_TRUE(fileUnit);
    auto unit = registry.CreateObject(kDimsoUnitProgId);
    // The new unit keeps its own selection, so setting m/min on it leaves fileUnit at ft/s for the
    // calls below.
    Invoke(*unit, 9, InvokeKind::Method, {fileUnit});  // SetEqual
    Invoke(*unit, 5, InvokeKind::PropertyPut, {std::string("m/min")});
    EXPECT_EQ(std::get<std::string>(Invoke(*unit, 5, InvokeKind::PropertyGet)), "m/min");
    // 1 ft/s is 0.3048 m/s, times 60 is 18.288 m/min. The last argument reverses the direction, so
    // the next call gets 1 back.
    EXPECT_NEAR(std::get<double>(Invoke(*unit, 13, InvokeKind::Method, {std::string("ft/s"), 1.0, false})), 18.288,
                1e-6);
    EXPECT_NEAR(std::get<double>(Invoke(*unit, 15, InvokeKind::Method, {fileUnit, 18.288, true})), 1.0, 1e-6);
    // Another class where a unit object belongs: the value comes back.
    EXPECT_EQ(std::get<double>(Invoke(*unit, 15, InvokeKind::Method, {data, 2.5, true})), 2.5);
    EXPECT_FALSE(std::get<bool>(Invoke(*unit, 8, InvokeKind::Method, {data})));
    // The index comes first and the new value last: component 2 gets unit 0.
    Invoke(*unit, 25, InvokeKind::PropertyPut, {2, 0});
    EXPECT_EQ(std::get<int>(Invoke(*unit, 25, InvokeKind::PropertyGet, {2})), 0);
    EXPECT_EQ(std::get<std::string>(Invoke(*unit, 16, InvokeKind::Method, {3})), "m/min");
    EXPECT_TRUE(std::get<bool>(Invoke(*unit, 18, InvokeKind::Method, {1})));
    EXPECT_EQ(std::get<int>(Invoke(*unit, 7, InvokeKind::PropertyGet)), 3);
    // An index past the end is no error: the result still holds an Obj, but an empty one.
    EXPECT_FALSE(std::get<Obj>(Invoke(*data, 6, InvokeKind::Method, {99})));
}

TEST_F(Dispatch, ReadOnlyPropertiesRefuseWrites)
{
    auto unit = std::get<Obj>(Invoke(*data, 2, InvokeKind::Method, {0}));
    auto list = std::get<Obj>(Invoke(*unit, 10, InvokeKind::Method, {0}));
    // A refused write must also leave the value alone, hence the read after each throw.
    EXPECT_THROW(Invoke(*list, 2, InvokeKind::PropertyPut, {5}), DispatchError);
    EXPECT_EQ(std::get<int>(Invoke(*list, 2, InvokeKind::PropertyGet)), 2);
    EXPECT_THROW(Invoke(*unit, 1, InvokeKind::PropertyPut, {std::string("x")}), DispatchError);
    EXPECT_EQ(std::get<std::string>(Invoke(*unit, 1, InvokeKind::PropertyGet)), "feet");
    Invoke(*list, 1, InvokeKind::PropertyPut, {std::string("Len")});
    EXPECT_EQ(std::get<std::string>(Invoke(*list, 1, InvokeKind::PropertyGet)), "Len");
    EXPECT_EQ(std::get<std::string>(Invoke(*list, 10, InvokeKind::PropertyGet, {1})), "m");
}

TEST_F(Dispatch, BadCallsThrow)
{
    EXPECT_THROW(Invoke(*data, 0, InvokeKind::Method), DispatchError);
    EXPECT_THROW(Invoke(*data, 14, InvokeKind::Method), DispatchError);
    EXPECT_THROW(Invoke(*data, 2, InvokeKind::Method), DispatchError);                      // missing index
    EXPECT_THROW(Invoke(*data, 2, InvokeKind::Method, {std::string("a")}), DispatchError);  // wrong type
    // 70000 is above even the unsigned 16-bit limit of 65535 and must be refused, not wrapped to
    // 4464.
    EXPECT_THROW(Invoke(*data, 2, InvokeKind::Method, {70000}), DispatchError);             // not 16-bit
    EXPECT_THROW(Invoke(*data, 7, InvokeKind::PropertyGet), DispatchError);                 // a method
    EXPECT_NO_THROW(Invoke(*data, 2, InvokeKind::Method, {1.0}));                           // coerced
}

}  // namespace
}  // namespace quella
