/*
 * Checks the operations that change a pipe library as a whole: the names in the type list, the
 * rounding of stored values, putting a diameter in its ordered slot, copying one type's diameters
 * to another, the moves between boxes, and writing the file. Small builders make records whose
 * diameters start at slot 1, and the tests compare the slots after an operation. The last test
 * forks a process and kills it while it writes, so it needs a POSIX system and a folder of its
 * own.
 */
#include "library/core/pipelibraryedit.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <set>

#include "project/project_test_support.h"

namespace quella {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;

// The other values are derived from the nominal, so an entry can be recognised after a move: the 4
// inch one carries an inner diameter of 3.6 wherever it lands.
PipeDiameterEntry Diameter(float nominal)
{
    PipeDiameterEntry e;
    e.NominalDiameter = nominal;
    e.InnerDiameter = nominal * 0.9f;
    for (int i = 0; i < FittingKinds; ++i) e.FittingEquivLength[static_cast<std::size_t>(i)] = nominal + i;
    return e;
}

// Fills the slots from 1 upwards, and slot 0 is left alone. A nominal of 0 in the list makes a
// gap, and the in-use marks are not set here.
PipeMaterialRecord Type(std::initializer_list<float> nominals)
{
    PipeMaterialRecord r;
    int s = 1;
    for (float n : nominals) r.Diameters[static_cast<std::size_t>(s++)] = Diameter(n);
    return r;
}

// Cuts the zeros at the end but keeps those in between, so 1, 0, 4 comes back with its gap
// visible.
std::vector<float> Nominals(const PipeMaterialRecord& r)
{
    std::vector<float> out;
    for (int s = 1; s <= PipeLibraryDiameterSlots; ++s)
        out.push_back(r.Diameters[static_cast<std::size_t>(s)].NominalDiameter);
    while (!out.empty() && out.back() == 0) out.pop_back();
    return out;
}

TEST(PipeLibraryEditTest, TypeListTextsAndNames)
{
    PipeLibrary lib;
    lib[2].Description = "Schedule 40 Steel";
    // Type 1 is left without a description and shows just its number and two spaces, while type 3,
    // equally untouched, gets the words Not Yet Defined.
    EXPECT_EQ(PipeTypeEntryText(lib, 1), "1  ");
    EXPECT_EQ(PipeTypeEntryText(lib, 2), "2  Schedule 40 Steel");
    EXPECT_EQ(PipeTypeEntryText(lib, 3), "3  Not Yet Defined");
    EXPECT_TRUE(PipeTypeDefined(lib, 2));
    EXPECT_FALSE(PipeTypeDefined(lib, 3));

    // The leading number is cut off only if it is exactly the given type and a name follows. So 75
    // is not read as type 7 followed by a 5, the 40 of a type 3 name stays, and a bare 12 remains
    // as the name.
    struct Case {
        const char* text;
        int type;
        const char* name;
    } cases[] = {
        {"12  Copper type L", 12, "Copper type L"},
        {"7 Copper", 7, "Copper"},
        {"12", 12, "12"},
        {"75  Special", 75, "Special"},
        {"75  Special", 7, "75  Special"},
        {"40 Series Steel", 3, "40 Series Steel"},
        {"  Lined Ductile ", 9, "Lined Ductile"},
    };
    for (const Case& c : cases) EXPECT_EQ(PipeNameFromBoxText(c.text, c.type), c.name) << c.text;
}

TEST(PipeLibraryEditTest, CValueAndStorageRoundings)
{
    // Halves go to the even number. What rounds below 1 gives no value at all, so the caller must
    // test the result before storing it.
    EXPECT_EQ(CValueToStore(120.5), std::optional<std::int16_t>(120));
    EXPECT_EQ(CValueToStore(121.5), std::optional<std::int16_t>(122));
    EXPECT_FALSE(CValueToStore(0.4));
    EXPECT_FALSE(CValueToStore(0));
    EXPECT_EQ(CValueToStore(1.2), std::optional<std::int16_t>(1));
    // Fitting lengths keep three decimals, so 2.2649 becomes 2.265.
    EXPECT_FLOAT_EQ(RoundForLibrary(LibraryValue::FitEquivLength, 2.2649), 2.265f);
    EXPECT_FLOAT_EQ(RoundForLibrary(LibraryValue::Inner, 2.067), 2.067f);
    EXPECT_FLOAT_EQ(RoundForLibrary(LibraryValue::FitLabor, 1.5), 1.5f);
    EXPECT_FLOAT_EQ(RoundNominalForLibrary(50.8 / 25.4), 2.0f);
}

TEST(PipeLibraryEditTest, OrderedInsert)
{
    // 1, 2 and 4 inch; adding 3 moves 4 to slot 4 and marks it in use.
    PipeMaterialRecord r = Type({1, 2, 4});
    // The insert changes the record it is given, so each case below starts again from a fresh
    // Type.
    DiameterInsert in = InsertDiameterInOrder(r, Diameter(3));
    EXPECT_EQ(in.slot, 3);
    EXPECT_EQ(Nominals(r), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(r.SlotInUse[4], 1);
    EXPECT_FLOAT_EQ(r.Diameters[4].InnerDiameter, 3.6f);  // moved whole

    r = Type({1, 2, 4});
    EXPECT_EQ(InsertDiameterInOrder(r, Diameter(5)).slot, 4);
    EXPECT_EQ(Nominals(r), (std::vector<float>{1, 2, 4, 5}));

    r = Type({1, 2, 4});
    // The nominal matches slot 2 but the inner diameter differs from the 1.8 of the builder, which
    // proves that the entry was replaced and no second 2 inch slot was made.
    PipeDiameterEntry two = Diameter(2);
    two.InnerDiameter = 1.95f;
    in = InsertDiameterInOrder(r, two);
    EXPECT_TRUE(in.replacedInPlace);
    EXPECT_EQ(in.slot, 2);
    EXPECT_FLOAT_EQ(r.Diameters[2].InnerDiameter, 1.95f);
    EXPECT_EQ(Nominals(r), (std::vector<float>{1, 2, 4}));

    // Fifteen diameters: a smaller one drops slot 15's; a larger one replaces it.
    r = Type({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    in = InsertDiameterInOrder(r, Diameter(2.5f));
    // With all slots taken, 2.5 goes to slot 3, the later ones move up by one, and the 15 inch
    // entry falls off the end.
    EXPECT_TRUE(in.droppedLast);
    EXPECT_EQ(Nominals(r), (std::vector<float>{1, 2, 2.5f, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    r = Type({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    in = InsertDiameterInOrder(r, Diameter(20));
    EXPECT_EQ(in.slot, 15);
    EXPECT_EQ(r.Diameters[15].NominalDiameter, 20);

    // A gap is taken only where the order stays.
    r = Type({1, 0, 4});
    // Slot 2 lies between 1 and 4, so 3 may fill it. In the next case 5 would stand before 4
    // there, so it goes to slot 4 and the gap remains, as UsedDiameterSlots shows.
    EXPECT_EQ(InsertDiameterInOrder(r, Diameter(3)).slot, 2);
    r = Type({1, 0, 4});
    EXPECT_EQ(InsertDiameterInOrder(r, Diameter(5)).slot, 4);
    EXPECT_EQ(UsedDiameterSlots(r), (std::vector<int>{1, 3, 4}));
    // A slot with nominal 0 is free whatever its mark says.
    r = Type({1, 2});
    r.SlotInUse[3] = 7;
    EXPECT_EQ(InsertDiameterInOrder(r, Diameter(3)).slot, 3);
}

TEST(PipeLibraryEditTest, CopyMovesTheValuesExactly)
{
    PipeLibrary lib;
    lib[4].Description = "Source";
    lib[4].CValue = 140;
    // The fractions are finer than the library's rounding, so the exact comparison below fails if
    // the copy rounds anything.
    for (int s = 1; s <= 4; ++s) lib[4].Diameters[static_cast<std::size_t>(s)] = Diameter(s + 0.123456f);
    lib[9].Description = "Target";
    lib[9].CValue = 100;
    // The target has two diameters more than the source. Slots 5 and 6 must end up empty, or old
    // sizes would remain among the copied ones.
    for (int s = 1; s <= 6; ++s) lib[9].Diameters[static_cast<std::size_t>(s)] = Diameter(s * 2.0f);
    CopyPipeDiameters(lib, 4, 9);
    EXPECT_EQ(lib[9].CValue, 140);
    EXPECT_EQ(lib[9].Description.trimmed(), "Target");
    for (int s = 1; s <= 4; ++s) {
        EXPECT_EQ(lib[9].Diameters[static_cast<std::size_t>(s)], lib[4].Diameters[static_cast<std::size_t>(s)]);
        // The source's marks were never set in this test, so the copy has to mark the filled slots
        // itself.
        EXPECT_EQ(lib[9].SlotInUse[static_cast<std::size_t>(s)], 1);
    }
    EXPECT_EQ(lib[9].Diameters[5], PipeDiameterEntry{});
    EXPECT_EQ(lib[9].Diameters[6], PipeDiameterEntry{});
}

TEST(PipeLibraryEditTest, NeighbourTableStaysOnTheGrid)
{
    // A set, so a box listed twice would bring the count below 36. It also serves as the list of
    // valid targets for the next loop.
    std::set<std::pair<std::string, int>> boxes;
    for (const auto& row : LibraryNeighbourTable()) boxes.insert({row.box.name, row.box.index});
    EXPECT_EQ(boxes.size(), 8u + 28u);
    // Every move must end on a box of the table or on @type, the one target that is not a box
    // here; otherwise a key would lead nowhere.
    for (const auto& row : LibraryNeighbourTable())
        for (const LibraryBoxRef& r : {row.left, row.right, row.up, row.down, row.enter})
            EXPECT_TRUE(r.name == "@type" || boxes.count({r.name, r.index})) << r.name << r.index;
    EXPECT_EQ(FindLibraryNeighbours("txtFitEqLen", 7)->right, (LibraryBoxRef{"cboNominalDia"}));
    EXPECT_EQ(FindLibraryNeighbours("txtFitWeight", 7)->enter, (LibraryBoxRef{"@type"}));
    EXPECT_EQ(FindLibraryNeighbours("txtFitEqLen", 1)->left, (LibraryBoxRef{"txtPipeMaterialCost"}));
    EXPECT_EQ(FindLibraryNeighbours("txtFitEqLen", 5)->up, (LibraryBoxRef{"txtPipeCValue"}));
    EXPECT_EQ(FindLibraryNeighbours("txtFitWeight", 3)->down, (LibraryBoxRef{"@type"}));
}

TEST(PipeLibraryEditTest, ASaveKilledHalfwayLeavesAWholeLibrary)
{
    TempFolder dir;
    PipeLibrary oldLib, newLib;
    oldLib[1].Description = "Old";
    newLib[1].Description = "New";
    for (int s = 1; s <= 15; ++s) newLib[2].Diameters[static_cast<std::size_t>(s)] = Diameter(static_cast<float>(s));
    // A whole file has to exist before the first fork, since the child may be killed before it
    // finishes any write.
    ASSERT_TRUE(WritePipeLibraryFile(oldLib, dir.path()).ok);
    for (int round = 0; round < 20; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop, so it cannot run on into the checks or remove the
            // folder it shares with the parent. Only the kill ends it.
            for (;;) {
                WritePipeLibraryFile(newLib, dir.path());
                WritePipeLibraryFile(oldLib, dir.path());
            }
        }
        // The wait grows from 2 ms to 11.5 ms over the 20 rounds, so the kill falls at different
        // points of a write.
        usleep(2000 + round * 500);
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone. Reading earlier could meet a file that is still
        // being changed.
        waitpid(child, &status, 0);
        const std::string bytes = ReadFileBytes(dir / "PIPE.DAT");
        ASSERT_EQ(bytes.size(), 124602u) << round;
        PipeLibrary read;
        ASSERT_TRUE(ReadPipeLibraryFile(read, dir.path()).ok);
        const std::string name = read[1].Description.trimmed();
        EXPECT_TRUE(name == "Old" || name == "New") << name;
        // The name is in type 1 and this diameter in type 2, so a file mixed from both libraries
        // would show a name and a size that do not belong together.
        EXPECT_EQ(read[2].Diameters[15].NominalDiameter, name == "Old" ? 0.0f : 15.0f);
    }
}

}  // namespace
}  // namespace quella
