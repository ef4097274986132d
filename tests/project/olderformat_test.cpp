/*
 * Checks reading and writing of the DOS edition's project files, first on bytes in memory and then
 * through the user's commands. A hand-built file with known values is imported, the fields are
 * compared after unscaling, and an export is read back into a new project. Files with bad counts
 * must be refused before the project changes. The command tests queue answers to the file dialogs
 * in windows.files and look at the session, the messages and the files left in the folder, so the
 * order of the queued names must match the order of the dialogs.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "project/filecommands.h"
#include "project/filecommands_support.h"
#include "project/olderformat.h"
#include "project/paths.h"
#include "project/projectfile.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

// Builds an older file by record and offset, as the DOS edition laid it out.
class OlderFile {
public:
    // Bytes not set later stay zero, as numbers and flags left out of a test file.
    explicit OlderFile(int records) : b(static_cast<std::size_t>(records) * 80, '\0') {}
    // Stores a 16-bit two's complement value, low byte first: 1134 is 0x046E and becomes 6E 04.
    // The value must fit 16 bits. Returning the object lets the calls be chained.
    OlderFile& Int(int rec, int off, int v)
    {
        const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
        At(rec, off) = static_cast<char>(u & 0xFF);
        At(rec, off + 1) = static_cast<char>(u >> 8);
        return *this;
    }
    // Copies the float's bits into an integer and writes them low byte first, so the result does
    // not depend on the byte order of the machine running the test.
    OlderFile& Sng(int rec, int off, float v)
    {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        for (int i = 0; i < 4; ++i) At(rec, off + i) = static_cast<char>((u >> (8 * i)) & 0xFF);
        return *this;
    }
    // Fills exactly n bytes: shorter text is padded with blanks, longer text is cut.
    OlderFile& Text(int rec, int off, const std::string& t, int n)
    {
        for (int i = 0; i < n; ++i)
            At(rec, off + i) = i < static_cast<int>(t.size()) ? t[static_cast<std::size_t>(i)] : ' ';
        return *this;
    }
    // Records count from 1 and offsets from 0, so record 83, offset 0 is byte 6560. The position
    // must lie inside b; OlderFile(0) has none until b is assigned.
    char& At(int rec, int off) { return b[static_cast<std::size_t>((rec - 1) * 80 + off)]; }
    // Open to the tests, which replace and resize the bytes directly.
    std::string b;
};

// Three nodes and two pipes (the header's pipe value 5 rounds to 2).
std::string HandBuiltOlderFile()
{
    // 79 leading records, then one for each node and pipe: 79 + 3 + 2 = 84. Changing a count means
    // changing this size and the pipes' record numbers.
    OlderFile f(84);
    f.Int(1, 0, 501).Int(1, 2, 1134).Int(1, 8, 3).Int(1, 10, 5);
    f.Sng(1, 18, 7.0f).Sng(1, 22, 5.6f).Sng(1, 34, 20.0f).Sng(1, 38, 0.5f).Int(1, 50, 4);
    f.Text(2, 0, "Hand built", 31).Text(2, 31, "Designer", 31);
    f.Text(3, 0, "Client", 31).Text(3, 31, "Building", 31);
    f.Sng(11, 24, 1500.0f).Sng(11, 28, 0.15f).Int(11, 38, 80);
    f.Int(12, 0, 60).Int(12, 2, 1000).Int(12, 22, 1).Sng(12, 14, 0.0049f);
    f.Int(13, 0, 1).Int(13, 6, 1).Int(13, 62, 1).Text(13, 10, "System comment", 52);
    f.Int(15, 2, 77).Sng(15, 30, 33.0f);
    f.Sng(18, 0, 1.25f);
    // Nodes from record 80: number, K x 100, elevation x 10, flow x 10, pressure x 100, area, group.
    f.Int(80, 0, 1).Sng(80, 2, 0).Sng(80, 6, 100).Sng(80, 10, 0).Sng(80, 14, 5000).Sng(80, 18, 0).Text(80, 22, " ", 1);
    f.Int(81, 0, 2).Sng(81, 2, 0).Sng(81, 6, 0).Sng(81, 10, 25.0f).Sng(81, 14, 0).Sng(81, 18, 0).Text(81, 22, " ", 1);
    // The K-factor field is the exception to its scale: 100 imports as the default K of 5.6, not
    // as 1.0. The area of 130 is not scaled at all.
    f.Int(82, 0, 3).Sng(82, 2, 100).Sng(82, 6, 0).Sng(82, 10, 0).Sng(82, 14, 700).Sng(82, 18, 130).Text(82, 22, "A", 1);
    // Pipes: nodes, diameter x 1000, total length x 10, code, active, length or loss x 10, fittings, non-std, type.
    f.Int(83, 0, 1).Int(83, 2, 2).Sng(83, 4, 2000).Sng(83, 8, 105).Int(83, 12, 4).Int(83, 14, 1).Sng(83, 16, 100);
    f.Int(83, 22, 2).Sng(83, 38, 1.5f).Text(83, 42, "3", 1);
    // A meter: its code makes 55 a loss of 5.5 instead of a length, and the negative diameter
    // imports as 0, not given.
    f.Int(84, 0, 2).Int(84, 2, 3).Sng(84, 4, -3.0f).Sng(84, 8, 0).Int(84, 12, 84).Int(84, 14, 0).Sng(84, 16, 55);
    f.Text(84, 42, "0", 1);
    return f.b;
}

Project Fresh()
{
    Project p;
    SetNewProjectDefaults(p, ProgramState{});
    return p;
}

TEST(OlderFormat, ImportAppliesTheConversions)
{
    Project p = Fresh();
    // Stops the test on failure, since the rows checked below would not have been filled.
    ASSERT_TRUE(ImportDosProjectFile(HandBuiltOlderFile(), p).ok);
    EXPECT_EQ(p.PipeCount, 2);
    EXPECT_EQ(p.NodeCount, 3);
    EXPECT_EQ(p.ProjectHeader.ProgramVersion, 501);
    EXPECT_EQ(p.ProjectHeader.Title.trimmed(), "Hand built");
    EXPECT_EQ(p.BuildingInfo.Name.trimmed(), "Building");
    EXPECT_EQ(p.SystemData.SprinklerSystemType.trimmed(), "Dry");
    EXPECT_FLOAT_EQ(p.SystemData.DefaultKFactor, 5.6f);
    EXPECT_FLOAT_EQ(p.SystemData.TestStaticPressure[0], 80);
    EXPECT_FLOAT_EQ(p.CalculationData.MinDesiredDensity, 0.15f);
    EXPECT_EQ(p.CalculationData.DemandMode, -1);
    EXPECT_EQ(p.CalculationData.SupplyMode, 0);
    EXPECT_EQ(p.CalculationData.AutomaticPeaking, 1);
    EXPECT_DOUBLE_EQ(p.CalculationData.MaxNodePressureImbalance, 0.0);
    EXPECT_EQ(p.CalculationData.UseMaxImbalance, -1);
    EXPECT_EQ(p.CalculationData.InflowNodeList[0], 77);
    EXPECT_DOUBLE_EQ(p.CalculationData.MinDiameterForTypeGroup[0], 1.25);

    EXPECT_DOUBLE_EQ(p.NodeTable[3].KFactor, static_cast<double>(5.6f));  // stored 100 = the default K
    // The single is widened on purpose: 5.6f as a double differs from 5.6 by far more than
    // EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(p.NodeTable[2].NonSprinklerFlow, 2.5);

    // Pipe rows and nodes are indexed from 1.
    const PipeDataRow& a = p.PipeDataRows[1];
    EXPECT_EQ(a.BegNode, "1");
    EXPECT_EQ(a.EndNode, "2");
    EXPECT_FLOAT_EQ(a.Diameter, 2);
    EXPECT_EQ(a.DiameterGiven, -1);
    EXPECT_FLOAT_EQ(a.Length, 10);
    EXPECT_FLOAT_EQ(a.TotalEquivLength, 10.5f);
    // The file stores 1 for active; the project holds true as -1 here.
    EXPECT_EQ(a.Active, -1);
    EXPECT_EQ(a.FittingCounts[1], 2);
    EXPECT_EQ(a.StdFittings, "2E");
    EXPECT_EQ(a.PipeType, 3);
    EXPECT_EQ(a.NonStdFittingLengthWhole, 2);  // 1.5 to even
    // Node data are copied onto the ends of each pipe: node 1's stored elevation of 100 becomes 10
    // and its pressure of 5000 becomes 50.
    EXPECT_FLOAT_EQ(a.BegElevation, 10);
    EXPECT_FLOAT_EQ(a.BegPressureEstimate, 50);
    EXPECT_EQ(a.BegIsInflow, 1);
    EXPECT_FLOAT_EQ(a.EndNonSprinklerFlow, 2.5f);

    const PipeDataRow& b = p.PipeDataRows[2];
    EXPECT_EQ(b.Material, MaterialMeter);  // code 84
    EXPECT_FLOAT_EQ(b.MeterLoss, 5.5f);
    EXPECT_FLOAT_EQ(b.Diameter, 0);
    EXPECT_EQ(b.DiameterGiven, 0);
    EXPECT_EQ(b.Active, 0);
    EXPECT_EQ(b.EndKFactor.trimmed(), "5.6");
    EXPECT_FLOAT_EQ(b.EndSprinklerArea, 130);
    EXPECT_EQ(b.EndAreaGroup.trimmed(), "A");
    EXPECT_FLOAT_EQ(b.EndPressureEstimate, 7);
}

TEST(OlderFormat, ExportWritesNodesThenPipesAndReadsBackToTheSameCounts)
{
    Project p = Fresh();
    ASSERT_TRUE(ImportDosProjectFile(HandBuiltOlderFile(), p).ok);
    // Two digits for a field that is one character wide in the older file.
    p.PipeDataRows[1].PipeType = 10;
    const std::string out = ExportDosProjectFile(p, ProgramState{});
    ASSERT_EQ(out.size(), 84u * 80u);
    EXPECT_TRUE(IsOlderProjectFile(std::string_view(out)));
    // The casts to unsigned bytes stop a char of 0x80 or more from spreading its sign over the
    // other byte; the outer cast restores negative values.
    auto i16 = [&](int rec, int off) {
        return static_cast<std::int16_t>(static_cast<std::uint8_t>(out[(rec - 1) * 80 + off]) |
                                         (static_cast<std::uint8_t>(out[(rec - 1) * 80 + off + 1]) << 8));
    };
    EXPECT_EQ(i16(1, 8), 3);
    // Twice the pipe count, written exactly, though the imported header held 5.
    EXPECT_EQ(i16(1, 10), 4);
    EXPECT_EQ(i16(80, 0), 1);
    EXPECT_EQ(i16(82, 0), 3);
    EXPECT_EQ(i16(83, 0), 1);
    // Imported as 84 but written as 81; both codes read back as a meter.
    EXPECT_EQ(i16(84, 12), 81);               // the meter
    EXPECT_EQ(out[(83 - 1) * 80 + 42], '1');  // type group 10 as its first digit
    EXPECT_EQ(out[(21 - 1) * 80], ' ');
    EXPECT_EQ(i16(12, 22), 1);

    // A separate project, so nothing left in p can hide a field the export missed.
    Project back = Fresh();
    ASSERT_TRUE(ImportDosProjectFile(out, back).ok);
    EXPECT_EQ(back.NodeCount, 3);
    EXPECT_EQ(back.PipeCount, 2);
    EXPECT_EQ(back.PipeDataRows[2].Material, MaterialMeter);
    EXPECT_FLOAT_EQ(back.PipeDataRows[2].MeterLoss, 5.5f);
    EXPECT_FLOAT_EQ(back.PipeDataRows[1].Length, 10);
    EXPECT_FLOAT_EQ(back.PipeDataRows[1].BegPressureEstimate, 50);
    EXPECT_EQ(back.PipeDataRows[2].EndKFactor.trimmed(), "5.6");
    EXPECT_EQ(back.ProjectHeader.Title.trimmed(), "Hand built");
    EXPECT_EQ(back.SystemData.SystemComment.trimmed(), "System comment");
}

TEST(OlderFormat, CountsAreCheckedBeforeAnythingIsFilled)
{
    // The pipe field holds twice the count: 2004 means 1002 pipes, and gets the version message
    // instead of the one about the maximum. In the 50-record case the counts are good but the node
    // and pipe records are cut off.
    struct Case {
        int nodes, twicePipes, records;
        const char* startOfMessage;
    };
    const Case cases[] = {
        {3, 2004, 84, "You are attempting to open a project file which was created in Quella version 4"},
        {5000, 4, 84, "This file holds more nodes or pipes than the maximum of 1000"},
        {-1, 4, 84, "This file is damaged"},
        {3, -4, 84, "This file is damaged"},
        {3, 4, 50, "This file is damaged"},
        {0, 0, 10, "This file is damaged"},
    };
    for (const Case& k : cases) {
        std::string bytes = HandBuiltOlderFile();
        OlderFile f(0);
        f.b = bytes;
        // Must follow the assignment of the bytes, as f starts empty, and comes before the resize,
        // which keeps record 1 in every case.
        f.Int(1, 8, k.nodes).Int(1, 10, k.twicePipes);
        f.b.resize(static_cast<std::size_t>(k.records) * 80);
        Project p = Fresh();
        // A marker that shows whether a refused import wrote into the project.
        p.ProjectHeader.Title = "Untouched";
        const FileResult r = ImportDosProjectFile(f.b, p);
        EXPECT_FALSE(r.ok) << k.nodes << " " << k.twicePipes;
        // A search allowed to match only at position 0, which tests the start of the message.
        EXPECT_EQ(r.message.rfind(k.startOfMessage, 0), 0u) << r.message;
        EXPECT_EQ(p.ProjectHeader.Title.trimmed(), "Untouched");
        EXPECT_EQ(p.PipeCount, 0);
    }
    // The temporary project lives until the end of this statement, so the reference stays valid
    // during the call.
    EXPECT_FALSE(ImportDosProjectFile("", *std::make_unique<Project>()).ok);
}

TEST_F(FileCommandsTest, ConvertSavesTheImportAsAProjectFile)
{
    WriteBytes(PathIn("Old.qlr"), HandBuiltOlderFile());
    // The first name answers the open dialog, the second the save dialog; the missing extension is
    // added on saving.
    windows.files = {PathIn("Old.qlr"), PathIn("Converted")};
    commands.ConvertOlderProject();
    EXPECT_EQ(windows.fileRequests[0].title, "Open DOS QUELLA Project File...");
    EXPECT_EQ(windows.fileRequests[1].title, "Save DOS QUELLA Project file as Windows QUELLA Project File...");
    EXPECT_EQ(windows.fileRequests[1].fileName, "Old.qlw");
    // The streamed text is evaluated only when the check fails, and then there is a first message
    // to show.
    ASSERT_TRUE(windows.messages.empty()) << windows.messages[0].text;
    EXPECT_EQ(session.ProjectFilePath, PathIn("Converted.qlw"));
    EXPECT_TRUE(session.ProjectOpen);
    EXPECT_EQ(project.PipeCount, 2);
    EXPECT_EQ(settings.Get("RecentFiles", "File0"), PathIn("Converted.qlw"));
    EXPECT_EQ(windows.caption, "Quella - CONVERTED.QLW");
    // Read from disk into new objects, so the check rests on the file and not on what the command
    // left in memory.
    Project back;
    ProgramState st;
    NullSink sink;
    ASSERT_TRUE(ReadProjectFile(back, st, PathIn("Converted.qlw"), sink).ok);
    EXPECT_EQ(back.PipeCount, 2);
    EXPECT_EQ(back.ProjectHeader.Title.trimmed(), "Hand built");
}

TEST_F(FileCommandsTest, CancelledSaveAfterConvertWritesNoProjectFile)
{
    WriteBytes(PathIn("Old.qlr"), HandBuiltOlderFile());
    // An empty optional stands for a cancelled dialog. By then the import has replaced the
    // project, which stays open as untitled with a working copy but no project file.
    windows.files = {PathIn("Old.qlr"), std::nullopt};
    commands.ConvertOlderProject();
    EXPECT_TRUE(windows.messages.empty());
    EXPECT_TRUE(session.ProjectOpen);
    EXPECT_EQ(session.ProjectFilePath, PathIn("Untitled.hid"));
    EXPECT_FALSE(FileExists(PathIn("Untitled.hid")));
    EXPECT_FALSE(FileExists(PathIn("Old.qlw")));
    EXPECT_TRUE(FileExists(PathIn("Untitled.tmp")));
    EXPECT_EQ(project.PipeCount, 2);
    // The converted data are unsaved, so closing asks.
    commands.FileClose();
    EXPECT_EQ(windows.questions.size(), 1u);
}

TEST_F(FileCommandsTest, ConvertOfADamagedFileKeepsTheOpenProject)
{
    const std::string plant = SaveProjectFile("Plant.qlw", 2, "Plant");
    session.mvProjectFileName = plant;
    commands.FileOpen();
    std::string bad = HandBuiltOlderFile();
    // Byte 8 is the node count, low byte first: 0x1388 is 5000.
    bad[8] = static_cast<char>(0x88);
    bad[9] = 0x13;  // 5000 nodes
    WriteBytes(PathIn("Bad.qlr"), bad);
    // No save name is queued, because the import has to fail before that dialog.
    windows.files = {PathIn("Bad.qlr")};
    commands.ConvertOlderProject();
    ASSERT_EQ(windows.messages.size(), 1u);
    EXPECT_EQ(session.ProjectFilePath, plant);
    EXPECT_EQ(project.ProjectHeader.Title.trimmed(), "Plant");
    // The working copy of the open project must survive the refusal as well.
    EXPECT_TRUE(FileExists(PathIn("Plant.tmp")));
}

TEST_F(FileCommandsTest, ExportWritesExactlyTheConfirmedFileAndKeepsStoredResults)
{
    const std::string plant = SaveProjectFile("Plant.qlw", 3, "Plant");
    session.mvProjectFileName = plant;
    commands.FileOpen();
    // Stands in for stored results that do not match the pipes. The export must number nodes from
    // the three pipes, giving the 4 nodes read back below, and leave this table as it was.
    project.NodeCount = 2;
    project.NodeTable[1].NodeNumber = 10000;
    project.NodeTable[1].Pressure = 42;
    // One name for each of the two exports in this test.
    windows.files = {PathIn("a.b.qlr"), PathIn("plain")};
    commands.SaveToOlderProject();
    EXPECT_EQ(windows.fileRequests[0].title, "Save Windows QUELLA Project File as DOS QUELLA Project file...");
    EXPECT_EQ(windows.fileRequests[0].fileName, "Plant.qlr");
    // A name that already has the extension is used whole, not cut at its first period.
    EXPECT_TRUE(FileExists(PathIn("a.b.qlr")));
    EXPECT_FALSE(FileExists(PathIn("a.qlr")));
    EXPECT_EQ(project.NodeCount, 2);
    EXPECT_EQ(project.NodeTable[1].NodeNumber, 10000);
    EXPECT_DOUBLE_EQ(project.NodeTable[1].Pressure, 42);

    Project back;
    SetNewProjectDefaults(back, state);
    ASSERT_TRUE(ImportDosProjectFile(ReadBytes(PathIn("a.b.qlr")), back).ok);
    EXPECT_EQ(back.PipeCount, 3);
    EXPECT_EQ(back.NodeCount, 4);

    commands.SaveToOlderProject();
    EXPECT_TRUE(FileExists(PathIn("plain.qlr")));
    EXPECT_TRUE(windows.messages.empty());
}

}  // namespace
}  // namespace quella::testing
