/*
 * Checks the project file byte by byte and by round trips: a run of 1000-byte records whose
 * positions shift with the counts of pipe rows, results, nodes and calculation pipes. SmallProject
 * supplies a filled project, the fixture's Written saves it as the working copy and returns the
 * bytes, and the tests inspect these or hand the file to ReadProjectFile. The damaged-file tests
 * cut or patch good bytes and expect a refusal that changes neither project nor state. The last
 * tests cover what the writer refuses, the messages it shows and the comparison with a saved file.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "project/projectfile.h"
#include "project_test_support.h"

namespace quella {
namespace {

using testing::ReadFileBytes;
using testing::RecordingSink;
using testing::TempFolder;
using testing::WriteFileBytes;

constexpr std::size_t Rec = 1000;

// Records count from 1: record 8 is the bytes 7000 to 7999. A file that ends before the record's
// start makes substr throw.
std::string RecordOf(const std::string& file, int k) { return file.substr((k - 1) * Rec, Rec); }

// Copies the value out, as fields stand at unaligned offsets, such as a double at 78. The caller
// keeps the whole value within bytes.
template <typename T>
T ValueAt(const std::string& bytes, std::size_t offset)
{
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

// Overwrites in place and does not lengthen the string. T comes from the argument, so a two-byte
// count must be passed as std::int16_t; a plain int would overwrite four bytes.
template <typename T>
void PutValueAt(std::string& bytes, std::size_t offset, T v)
{
    std::memcpy(bytes.data() + offset, &v, sizeof v);
}

// A project of 3 pipe rows, 4 results, 4 nodes and 3 calculation pipes, with
// values in every record that show a field out of place.
Project SmallProject(ProgramState& state)
{
    // Fills the caller's state as well: the defaults first, then at the end the unit system and
    // InputsChanged, which the file also stores.
    Project p;
    SetNewProjectDefaults(p, state);
    p.ProjectHeader.Title = "Warehouse Ü";
    p.ProjectHeader.Comment = "Comment";
    p.ProjectHeader.PrintComment = 1;
    p.ProjectHeader.OldProgramVersion = 7;
    p.ClientInfo.Name = "Client";
    p.ClientInfo.PrintComment = 1;
    p.CompanyInfo.Fax = "555";
    p.BuildingInfo.Owner = "Owner";
    p.BuildingInfo.PrintComment = 1;
    auto& s = p.SystemData;
    s.DefaultKFactor = 5.6f;
    s.DefaultPipeMaterial = 6;
    s.TemperatureRating = 155;
    s.TestStaticPressure = {80, 81};
    s.TestResidualPressure = {60, 61};
    s.TestFlowRate = {1000, 1001};
    s.CalculatedResidualPressure = 55;
    s.CalculatedFlowRate = 900;
    s.ExteriorHoseFlow = 250;
    s.HazardDescription = "Ordinary Hazard Group 2";
    p.PipeCount = 3;
    // Node names of one and three characters make the fields behind them start at different
    // offsets from row to row.
    const char* nodes[][2] = {{"1", "2"}, {"2", "103"}, {"103", "4"}};
    for (int i = 1; i <= 3; ++i) {
        PipeDataRow& r = p.PipeDataRows[i];
        r.BegNode = nodes[i - 1][0];
        r.EndNode = nodes[i - 1][1];
        r.BegKFactor = i == 3 ? "5.6" : "None";
        r.EndKFactor = "Dflt";
        r.BegElevation = 10.5f * i;
        r.EndPressureEstimate = 7.25f;
        r.EndAreaGroup = "AB";
        r.Active = -1;
        r.Material = 4;
        r.Diameter = 2;
        r.DiameterGiven = -1;
        r.Length = 12.5f;
        r.FittingCounts = {0, static_cast<std::int16_t>(i), 0, 1, 0, 0, 0};
        r.StdFittings = std::to_string(i) + "ET";
        r.TotalEquivLength = 30;
        r.PipeType = static_cast<std::int16_t>(i);
        r.NonStdFittingLength = 1.5f;
        r.AbsHandle = "1A2B";
    }
    p.PipeDataRows[1].BegIsInflow = 1;
    p.TreeBuilder.SprinklerArea = 130.25;
    p.TreeBuilder.AreaGroup = "T";
    p.GridBuilder.SprinklerArea = 120.5f;
    p.GridBuilder.SprinklersPerBranch = 8;
    auto& c = p.CalculationData;
    c.CalculationComment = "Calc";
    // Sets how many result records are written and must match the four results filled below.
    c.UniquePipeSectionCount = 4;
    c.InflowNodes = {1, 0, 0};
    c.MaxDiameterForTypeGroup[10] = 8;
    c.PumpCoefficients = {100, -0.01, 0, 0, 1e-9};
    c.NoDiameterIncreaseDownstream = 1;
    for (int i = 1; i <= 4; ++i) {
        PipeResultRecord& r = p.PipeResults[i];
        r.ResultBegNode = static_cast<std::int16_t>(i);
        r.ResultEndNode = static_cast<std::int16_t>(i + 1);
        r.ResultFlowRate = 100.0 + i;
        // Odd results carry a text and even ones none, so both lengths of this variable field
        // occur.
        r.ResultStdFittings = i % 2 ? "2E" : "";
        r.ResultKind = 1;
        r.ResultEndNonSprinklerFlow = 3.5;
    }
    p.NodeCount = 4;
    for (int i = 1; i <= 4; ++i) {
        NodeRecord& n = p.NodeTable[i];
        n.NodeNumber = static_cast<std::int16_t>(i == 1 ? 10000 : i);
        n.Pressure = 20.0 + i;
        n.AreaGroup = "A";
        n.AbsHandle = "FF";
    }
    p.CalcPipeCount = 3;
    for (int i = 1; i <= 3; ++i) {
        CalcPipeRecord& cp = p.CalcPipes[i];
        cp.BegNode = std::to_string(i);
        cp.EndNode = std::to_string(i + 1);
        cp.MaterialDescription = "Steel Schedule 40";
        cp.StdFittings = "ET";
        cp.CValue = 120;
        cp.VelocityPressure = 0.125 * i;
    }
    p.FinalImbalances = {0.1, 0.2, 0.3, 0.4};
    p.RealFirstInflowNodeNumber = 1;
    p.CpldName = "Deluge Valve";
    p.CpldLongAbbreviation = "Deluge";
    p.CpldShortAbbreviation = "DV";
    state.UnitSystem = 1;
    state.InputsChanged = -1;
    return p;
}

class ProjectFile : public ::testing::Test {
protected:
    // Writes with the fixture's state, not with one a test filled for SmallProject; a test that
    // needs those values in the file copies them into state first. A failed write is reported but
    // does not stop the test.
    std::string Written(const Project& p)
    {
        const FileResult r = WriteProjectFile(p, state, working, sink);
        EXPECT_TRUE(r.ok) << r.message;
        return ReadFileBytes(working);
    }

    // Must stay declared before working, whose initial value is built from it.
    TempFolder dir;
    std::filesystem::path working = dir / "Plant.tmp";
    ProgramState state;
    // Shared by all writes and reads of a test, so a test that counts messages needs to know what
    // ran before.
    RecordingSink sink;
};

TEST_F(ProjectFile, WritesTheRecordSequence)
{
    const Project p = SmallProject(state);
    const std::string f = Written(p);
    ASSERT_EQ(f.size(), 35u * Rec);  // 21 + 3 + 4 + 4 + 3 records

    // The count takes two bytes, low byte first, and the rest of the record is blanks, not zeros.
    EXPECT_EQ(RecordOf(f, 6), std::string("\x03\x00", 2) + std::string(998, ' '));
    // Header: old version at 0, title at 2, comment at 202, print flag at 402,
    // version at 404; blanks from 408.
    const std::string h = RecordOf(f, 1);
    EXPECT_EQ(ValueAt<std::int16_t>(h, 0), 7);
    EXPECT_EQ(h.substr(2, 40), "Warehouse \xDC" + std::string(29, ' '));
    EXPECT_EQ(h.substr(202, 7), "Comment");
    EXPECT_EQ(ValueAt<std::int16_t>(h, 402), 1);
    // SmallProject does not set this version; it comes with the new project's defaults.
    EXPECT_EQ(ValueAt<std::int32_t>(h, 404), 60300);
    EXPECT_EQ(h.substr(408), std::string(592, ' '));
    EXPECT_EQ(ValueAt<std::int16_t>(RecordOf(f, 2), 400), 1);
    EXPECT_EQ(RecordOf(f, 3).substr(200, 3), "555");
    EXPECT_EQ(ValueAt<std::int16_t>(RecordOf(f, 4), 480), 1);
    EXPECT_EQ(RecordOf(f, 4).substr(482), std::string(518, ' '));

    const std::string sys = RecordOf(f, 5);
    EXPECT_EQ(ValueAt<std::int16_t>(sys, 12), 6);
    EXPECT_EQ(ValueAt<float>(sys, 14), 5.6f);
    EXPECT_EQ(ValueAt<std::int16_t>(sys, 58), 155);
    EXPECT_EQ(sys.substr(354, 23), "Ordinary Hazard Group 2");
    EXPECT_EQ(sys.substr(398, 10), "WET       ");
    // The first value of each water test comes before the calculated pressure and flow, the second
    // behind them: static pressure 0 is at 540 and static pressure 1 at 560.
    EXPECT_EQ(ValueAt<float>(sys, 540), 80.0f);
    EXPECT_EQ(ValueAt<float>(sys, 548), 1000.0f);
    EXPECT_EQ(ValueAt<float>(sys, 552), 55.0f);
    EXPECT_EQ(ValueAt<float>(sys, 556), 900.0f);
    EXPECT_EQ(ValueAt<float>(sys, 560), 81.0f);
    EXPECT_EQ(ValueAt<float>(sys, 568), 1001.0f);
    EXPECT_EQ(ValueAt<std::int16_t>(sys, 572), 250);
    EXPECT_EQ(sys.substr(574, 10), "Sprinkler ");

    // Pipe row 2: "2", "103", "2ET" give B = 4 + 1 + 3 and C = B + 92 + 3.
    const std::string row = RecordOf(f, 8);
    // Both node names have a two-byte length in front. The literal is cut into pieces because a
    // hex escape would swallow the digits behind it, and its size of 8 is given because it holds
    // zero bytes.
    EXPECT_EQ(row.substr(0, 9), std::string("\x01\x00"
                                            "2"
                                            "\x03\x00"
                                            "103",
                                            8) +
                                    "N");
    // With these names B is 8 and C is 103. In a row with other name lengths all offsets from B on
    // move, and those from C on move with the fittings text too.
    const std::size_t B = 8, C = B + 92 + 3;
    EXPECT_EQ(row.substr(B, 12), "None  Dflt  ");
    EXPECT_EQ(ValueAt<float>(row, B + 12), 21.0f);
    EXPECT_EQ(row.substr(B + 42, 6), "AB    ");
    EXPECT_EQ(ValueAt<std::int16_t>(row, B + 56), -1);
    EXPECT_EQ(ValueAt<float>(row, B + 70), 12.5f);
    // The seven two-byte counts run from B + 76 to the text length at B + 90, so index 1 lies at B
    // + 78.
    EXPECT_EQ(ValueAt<std::int16_t>(row, B + 78), 2);  // E count
    EXPECT_EQ(row.substr(B + 90, 5), std::string("\x03\x00"
                                                 "2ET",
                                                 5));
    EXPECT_EQ(ValueAt<float>(row, C), 30.0f);
    EXPECT_EQ(ValueAt<std::int16_t>(row, C + 2 + 2), 2);  // PipeType
    EXPECT_EQ(ValueAt<float>(row, C + 10), 1.5f);
    EXPECT_EQ(row.substr(C + 14, 7), "1A2B   ");
    // The handle takes six bytes, C + 14 to C + 19, so this row uses 123 bytes and blanks fill the
    // other 877.
    EXPECT_EQ(row.substr(C + 20), std::string(Rec - C - 20, ' '));

    EXPECT_EQ(ValueAt<double>(RecordOf(f, 10), 78), 130.25);
    EXPECT_EQ(RecordOf(f, 10).substr(86), std::string(914, ' '));
    EXPECT_EQ(ValueAt<float>(RecordOf(f, 11), 62), 120.5f);
    EXPECT_EQ(ValueAt<std::int16_t>(RecordOf(f, 11), 56), 8);
    const std::string calc = RecordOf(f, 12);
    // The array begins at 274 and holds doubles, so index 10 lies 10 × 8 bytes further on.
    EXPECT_EQ(ValueAt<double>(calc, 274 + 80), 8.0);
    EXPECT_EQ(ValueAt<std::int16_t>(calc, 482), 4);
    EXPECT_EQ(ValueAt<double>(calc, 588 + 32), 1e-9);
    EXPECT_EQ(ValueAt<std::int16_t>(calc, 638), 1);
    EXPECT_EQ(calc.substr(640), std::string(360, ' '));

    // Results 13-16: text at 116, 194 bytes plus the text.
    const std::string res = RecordOf(f, 13);
    EXPECT_EQ(ValueAt<double>(res, 92), 101.0);
    EXPECT_EQ(res.substr(116, 4), std::string("\x02\x00"
                                              "2E",
                                              4));
    // The flow is the last field. With the two characters of "2E" the record uses 194 + 2 = 196
    // bytes, so the double starts at 188.
    EXPECT_EQ(ValueAt<double>(res, 196 - 8), 3.5);
    EXPECT_EQ(res.substr(196), std::string(804, ' '));

    // Both counts come before the first node record, so the reader knows the length of the node
    // and calculation pipe tables before it reaches them.
    EXPECT_EQ(ValueAt<std::int16_t>(RecordOf(f, 17), 0), 4);
    EXPECT_EQ(ValueAt<std::int16_t>(RecordOf(f, 18), 0), 3);
    const std::string node = RecordOf(f, 19);
    EXPECT_EQ(ValueAt<std::int16_t>(node, 8), 10000);
    EXPECT_EQ(ValueAt<double>(node, 44), 21.0);
    EXPECT_EQ(node.substr(82, 7), "FF     ");
    EXPECT_EQ(node.substr(88), std::string(912, ' '));
    // Calculation pipes 23-25: 140 bytes plus "Steel Schedule 40" (17) and "ET" (2).
    const std::string cp = RecordOf(f, 23);
    // Here the node names are padded to six characters, unlike in the pipe rows, where a length
    // stands in front.
    EXPECT_EQ(cp.substr(0, 12), "1     2     ");
    EXPECT_EQ(cp.substr(32, 19), std::string("\x11\x00", 2) + "Steel Schedule 40");
    // 140 + 17 + 2 = 159 bytes are used, and the velocity pressure is the last eight of them.
    EXPECT_EQ(ValueAt<double>(cp, 159 - 8), 0.125);
    EXPECT_EQ(cp.substr(159), std::string(841, ' '));

    // Each of the four imbalances has a record of its own, 26 to 29.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ValueAt<double>(RecordOf(f, 26 + i), 0), p.FinalImbalances[i]);
    EXPECT_EQ(ValueAt<std::int16_t>(RecordOf(f, 30), 0), 1);
    EXPECT_EQ(ValueAt<std::int16_t>(RecordOf(f, 31), 0), 1);
    EXPECT_EQ(RecordOf(f, 32).substr(0, 14), std::string("\x0C\x00", 2) + "Deluge Valve");
    EXPECT_EQ(RecordOf(f, 34).substr(0, 4), std::string("\x02\x00"
                                                        "DV",
                                                        4));
    // InputsChanged closes the file. Its record number is 21 + 3 + 4 + 4 + 3 = 35 and moves with
    // the four counts.
    EXPECT_EQ(ValueAt<std::int16_t>(RecordOf(f, 35), 0), -1);
}

TEST_F(ProjectFile, EmptyNetworkPutsTheTreeBuilderIntoRecordSeven)
{
    Project p;
    SetNewProjectDefaults(p, state);
    p.TreeBuilder.CrossDiameter = 3;
    const std::string f = Written(p);
    EXPECT_EQ(f.size(), 21u * Rec);
    // With no rows, results, nodes or calculation pipes the 21 fixed records remain, and the
    // record after the pipe count is already the tree builder's.
    EXPECT_EQ(ValueAt<std::int16_t>(RecordOf(f, 6), 0), 0);
    EXPECT_EQ(ValueAt<float>(RecordOf(f, 7), 0), 3.0f);
}

TEST_F(ProjectFile, WriteReadWriteGivesTheSameBytes)
{
    ProgramState written;
    const Project p = SmallProject(written);
    // Written uses the fixture's state, so the values SmallProject set must be copied there before
    // the write.
    state = written;
    const std::string first = Written(p);

    Project q;
    // Starts from a fresh state, so the unit system and InputsChanged checked below come from the
    // file.
    ProgramState readState;
    ASSERT_TRUE(ReadProjectFile(q, readState, working, sink).ok);
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(q.PipeCount, 3);
    EXPECT_EQ(q.NodeCount, 4);
    EXPECT_EQ(q.CalcPipeCount, 3);
    EXPECT_EQ(q.ProjectHeader.Title.trimmed(), "Warehouse Ü");
    EXPECT_EQ(q.PipeDataRows[2].EndNode, "103");
    EXPECT_EQ(q.PipeDataRows[2].StdFittings, "2ET");
    EXPECT_EQ(q.SystemData.TestFlowRate[1], 1001.0f);
    EXPECT_EQ(q.SystemData.ExteriorHoseFlow, 250);
    EXPECT_EQ(q.PipeResults[4].ResultFlowRate, 104.0);
    EXPECT_EQ(q.NodeTable[1].NodeNumber, 10000);
    EXPECT_EQ(q.CalcPipes[3].MaterialDescription, "Steel Schedule 40");
    EXPECT_EQ(q.FinalImbalances[0], 0.1);
    EXPECT_EQ(q.FinalImbalances[3], 0.4);
    EXPECT_EQ(q.CpldShortAbbreviation, "DV");
    EXPECT_EQ(readState.UnitSystem, 1);
    EXPECT_EQ(readState.InputsChanged, -1);
    // Rows behind the network take the project's default material.
    EXPECT_EQ(q.PipeDataRows[4].Material, 6);
    EXPECT_EQ(q.PipeDataRows[MaxPipes].Material, 6);

    // Without this the comparison at the end could pass on the bytes of the first write.
    std::filesystem::remove(working);
    const FileResult again = WriteProjectFile(q, readState, working, sink);
    ASSERT_TRUE(again.ok);
    // Compared inside EXPECT_TRUE, so a failure does not print two whole files.
    EXPECT_TRUE(ReadFileBytes(working) == first);
}

// The two versions put into the header, and for each later group of fields whether the reader is
// expected to take it from the file.
struct VersionCase {
    std::int32_t programVersion;
    std::int16_t oldVersion;
    bool names;
    bool inputsChanged;
    bool exteriorHoseFlow;
};

TEST_F(ProjectFile, VersionGatesDecideWhichLaterFieldsAreRead)
{
    // Both sides of each limit are covered: the device names are read from 60116 on, InputsChanged
    // from 60118 and the exterior hose flow from 60121. An old version number alone, 50300 or a
    // negative version opens none of them.
    const VersionCase cases[] = {
        {60300, 0, true, true, true},    {60121, 0, true, true, true},    {60120, 0, true, true, false},
        {60118, 0, true, true, false},   {60117, 0, true, false, false},  {60116, 0, true, false, false},
        {60115, 0, false, false, false}, {60111, 0, false, false, false}, {0, 501, false, false, false},
        {0, 6100, false, false, false},  {50300, 0, false, false, false}, {-60300, 0, false, false, false},
    };
    for (const VersionCase& c : cases) {
        ProgramState st;
        Project p = SmallProject(st);
        // The project is the same in all cases but for its two version fields, so differences in
        // what is read come from the version.
        p.ProjectHeader.ProgramVersion = c.programVersion;
        p.ProjectHeader.OldProgramVersion = c.oldVersion;
        ASSERT_TRUE(WriteProjectFile(p, st, working, sink).ok);

        Project q;
        ProgramState rs;
        // Preset to -1, so a result of 0 shows that the read cleared it for versions before 60118.
        rs.InputsChanged = -1;
        ASSERT_TRUE(ReadProjectFile(q, rs, working, sink).ok) << c.programVersion;
        EXPECT_EQ(q.CpldName, c.names ? "Deluge Valve" : "Alarm Check Valve") << c.programVersion;
        EXPECT_EQ(q.CpldLongAbbreviation, c.names ? "Deluge" : "Alarm CV");
        EXPECT_EQ(q.CpldShortAbbreviation, c.names ? "DV" : "ACV");
        EXPECT_EQ(rs.InputsChanged, c.inputsChanged ? -1 : 0) << c.programVersion;
        EXPECT_EQ(q.SystemData.ExteriorHoseFlow, c.exteriorHoseFlow ? 250 : 0) << c.programVersion;
        EXPECT_EQ(q.PipeCount, 3);
    }
    EXPECT_EQ(ProjectFileVersion::Of(ProjectHeaderRecord{0, {}, {}, {}, {}, {}, {}, 0, 60219}).text, "60219");
}

TEST_F(ProjectFile, OlderFileEndsAfterTheUnitSystem)
{
    Project p = SmallProject(state);
    // 60100 lies below 60116, so the reader does not look for the names in records 32 to 34 and
    // takes the defaults. The same cut to 31 records is refused in a 60300 file, as the truncation
    // test shows.
    p.ProjectHeader.ProgramVersion = 60100;
    std::string f = Written(p);
    f.resize(31 * Rec);  // records k+7.. were never written by that version
    WriteFileBytes(working, f);
    Project q;
    ProgramState rs;
    ASSERT_TRUE(ReadProjectFile(q, rs, working, sink).ok) << (sink.shown.empty() ? "" : sink.shown[0].text);
    EXPECT_EQ(q.CpldName, "Alarm Check Valve");
    EXPECT_EQ(rs.UnitSystem, 1);
}

TEST_F(ProjectFile, ReadMendsMaterialsUnitSystemBlankNamesAndDecimalCharacter)
{
    ProgramState st;
    Project p = SmallProject(st);
    p.PipeDataRows[2].Material = 57;
    p.PipeDataRows[3].Material = 54;
    p.PipeDataRows[3].EndKFactor = "11,2";
    p.PipeDataRows[5].BegKFactor = "5.6";  // behind the first empty row: untouched
    p.CpldLongAbbreviation = "   ";
    st.UnitSystem = 3;
    ASSERT_TRUE(WriteProjectFile(p, st, working, sink).ok);

    Project q;
    ProgramState rs;
    // The file keeps K-factor texts as they were typed, and the reader turns them to the decimal
    // character of the state it is given: "5.6" becomes "5,6" here, and "11,2" becomes "11.2" in
    // the second read.
    rs.DecimalChar = ",";
    ASSERT_TRUE(ReadProjectFile(q, rs, working, sink).ok);
    // 57 is replaced by 4, not by the project's default material 6, while 54 is left as it is.
    EXPECT_EQ(q.PipeDataRows[2].Material, 4);
    EXPECT_EQ(q.PipeDataRows[3].Material, 54);
    // 3 is no known unit system and falls back to 0; the second half shows that 2 is kept.
    EXPECT_EQ(rs.UnitSystem, 0);
    // A blank text gets its default by itself; the name next to it stays as saved.
    EXPECT_EQ(q.CpldLongAbbreviation, "Alarm CV");
    EXPECT_EQ(q.CpldName, "Deluge Valve");
    EXPECT_EQ(q.PipeDataRows[3].BegKFactor.trimmed(), "5,6");
    EXPECT_EQ(q.PipeDataRows[3].EndKFactor.trimmed(), "11,2");
    EXPECT_EQ(q.PipeDataRows[1].EndKFactor.trimmed(), "Dflt");

    st.UnitSystem = 2;
    ASSERT_TRUE(WriteProjectFile(p, st, working, sink).ok);
    rs.DecimalChar = ".";
    ASSERT_TRUE(ReadProjectFile(q, rs, working, sink).ok);
    EXPECT_EQ(rs.UnitSystem, 2);
    EXPECT_EQ(q.PipeDataRows[3].EndKFactor.trimmed(), "11.2");
}

TEST_F(ProjectFile, ShorterProjectOverALongerFileReplacesItWhole)
{
    // The working copy is one whole write: nothing of the longer file stays
    // behind the shorter one (a torn mix of two saves could read as valid).
    ProgramState st;
    const std::string longer = Written(SmallProject(st));
    Project shortP;
    SetNewProjectDefaults(shortP, state);
    shortP.PipeCount = 1;
    shortP.PipeDataRows[1].BegNode = "8";
    shortP.PipeDataRows[1].EndNode = "9";
    const std::string f = Written(shortP);
    // One pipe row makes 22 records against the 35 of the first write.
    EXPECT_LT(f.size(), longer.size());
    // Equal to a fresh encoding, so neither the length nor a byte depends on what the working copy
    // held before.
    EXPECT_EQ(f, *EncodeProjectFile(shortP, state));

    Project q;
    ProgramState rs;
    ASSERT_TRUE(ReadProjectFile(q, rs, working, sink).ok);
    EXPECT_EQ(q.PipeCount, 1);
    EXPECT_EQ(q.NodeCount, 0);
    EXPECT_EQ(q.CpldName, "Alarm Check Valve");
}

TEST_F(ProjectFile, TemplateReadSkipsResultsNodesAndCalculationPipes)
{
    ProgramState st;
    Written(SmallProject(st));
    Project q;
    SetNewProjectDefaults(q, state);
    ProgramState rs;
    // -1 is the flag's true value, as with the other flags in the state and the rows.
    rs.LoadingTemplate = -1;
    ASSERT_TRUE(ReadProjectFile(q, rs, working, sink).ok);
    EXPECT_EQ(q.PipeResults[1].ResultFlowRate, 0.0);
    EXPECT_EQ(q.NodeTable[1].NodeNumber, 0);
    EXPECT_TRUE(q.CalcPipes[1].MaterialDescription.empty());
    // The counts are still read though the tables stay empty, so code that uses a template must
    // not take NodeCount as the number of filled nodes.
    EXPECT_EQ(q.NodeCount, 4);
    // The reader has to step over the skipped records to find this: the imbalances and device
    // names behind them arrive intact.
    EXPECT_EQ(q.FinalImbalances[2], 0.3);
    EXPECT_EQ(q.CpldName, "Deluge Valve");
}

TEST_F(ProjectFile, HeaderRecordsAloneComeFromAnotherFile)
{
    ProgramState st;
    Written(SmallProject(st));
    Project q;
    SetNewProjectDefaults(q, state);
    // The file holds 3 rows and the comment "Calc"; 2 and "mine" must survive, as the read takes
    // the first five records and nothing behind them.
    q.PipeCount = 2;
    q.CalculationData.CalculationComment = "mine";
    ASSERT_TRUE(ReadProjectHeaderRecords(q, working).ok);
    EXPECT_EQ(q.ProjectHeader.Title.trimmed(), "Warehouse Ü");
    EXPECT_EQ(q.BuildingInfo.Owner.trimmed(), "Owner");
    EXPECT_EQ(q.SystemData.DefaultPipeMaterial, 6);
    EXPECT_EQ(q.PipeCount, 2);
    EXPECT_EQ(q.CalculationData.CalculationComment.trimmed(), "mine");

    // One byte short of five records: the read is refused as a whole, and the title from the read
    // before stays.
    WriteFileBytes(working, std::string(4999, ' '));
    EXPECT_FALSE(ReadProjectHeaderRecords(q, working).ok);
    EXPECT_EQ(q.ProjectHeader.Title.trimmed(), "Warehouse Ü");
    EXPECT_FALSE(ReadProjectHeaderRecords(q, dir / "none.qlw").ok);
}

// ---- Damaged files ---------------------------------------------------------------

class DamagedProjectFile : public ProjectFile {
protected:
    // Order matters here: the good file is written first, with the state as it is at that point,
    // and beforeBytes is encoded last, when the open project and the state have the values each
    // refused read must leave alone.
    void SetUp() override
    {
        ProgramState st;
        good = Written(SmallProject(st));
        SetNewProjectDefaults(before, state);
        before.ProjectHeader.Title = "Open project";
        before.PipeCount = 1;
        before.PipeDataRows[1].BegNode = "5";
        state.UnitSystem = 1;
        state.InputsChanged = -1;
        beforeBytes = *EncodeProjectFile(before, state);
    }

    // Reads the bytes over the open project; it must fail with one message and
    // leave project and state as they were.
    void ExpectRefused(const std::string& bytes, const std::string& what)
    {
        WriteFileBytes(working, bytes);
        // Works on copies, so one call cannot affect the next and before stays the reference.
        Project p = before;
        ProgramState st = state;
        RecordingSink s;
        const FileResult r = ReadProjectFile(p, st, working, s);
        EXPECT_FALSE(r.ok) << what;
        ASSERT_EQ(s.shown.size(), 1u) << what;
        EXPECT_EQ(s.shown[0].title, "Project File Error");
        // Encoding the project and state again compares all that a file would store in one step,
        // including records filled before the damage was met.
        EXPECT_TRUE(*EncodeProjectFile(p, st) == beforeBytes) << what;
        EXPECT_EQ(st.UnitSystem, 1);
        EXPECT_EQ(st.InputsChanged, -1);
    }

    // The bytes of an intact SmallProject file, 35 records, which the tests copy and then damage.
    std::string good;
    Project before;
    // The encoding of before and state, against which a refused read is compared.
    std::string beforeBytes;
};

TEST_F(DamagedProjectFile, TruncatedAnywhereIsRefused)
{
    // 5000 bytes hold the five header records but no pipe count; 6500 end in the middle of the
    // first pipe row.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{999}, std::size_t{5000}, std::size_t{6500}})
        ExpectRefused(good.substr(0, size), "size " + std::to_string(size));
    for (std::size_t records = 6; records < 35; ++records) {
        ExpectRefused(good.substr(0, records * Rec), "records " + std::to_string(records));
        // 34 and a half records still contain the two bytes of InputsChanged, yet the file is
        // refused: the last record must be whole.
        ExpectRefused(good.substr(0, records * Rec + 500), "records and a half " + std::to_string(records));
    }
    ExpectRefused(good.substr(0, good.size() - 1), "last byte missing");
}

TEST_F(DamagedProjectFile, CountsOutsideTheCapacityAreRefused)
{
    // 1001 is one above the capacity, and the negative values must not pass as small or wrap to
    // large sizes.
    for (std::int16_t bad : {std::int16_t{5000}, std::int16_t{1001}, std::int16_t{-1}, std::int16_t{-32768}}) {
        // Starts from the good bytes for each count, so one damaged value at a time is tested.
        std::string f = good;
        PutValueAt(f, 5 * Rec, bad);  // pipe count
        ExpectRefused(f, "pipe count " + std::to_string(bad));
        f = good;
        PutValueAt(f, 11 * Rec + 482, bad);  // UniquePipeSectionCount in the calculation record
        ExpectRefused(f, "result count " + std::to_string(bad));
        f = good;
        PutValueAt(f, 16 * Rec, bad);  // node count
        ExpectRefused(f, "node count " + std::to_string(bad));
        f = good;
        PutValueAt(f, 17 * Rec, bad);  // calculation pipe count
        ExpectRefused(f, "calculation pipe count " + std::to_string(bad));
    }
    // A count that fits the capacity but not the file.
    std::string f = good;
    // 1000 rows would need 32 + 1000 = 1032 records, and the file has 35.
    PutValueAt(f, 5 * Rec, std::int16_t{1000});
    ExpectRefused(f, "pipe count 1000 in a short file");
}

TEST_F(DamagedProjectFile, TextsLongerThanTheirRecordAreRefused)
{
    // Each length lies just where the reader expects it and runs past byte 1000: 2 + 999 = 1001
    // for the begin node, 3 + 2 + 998 = 1003 for the end node, 116 + 2 + 900 = 1018 for the result
    // text. The records are taken by index from 0, so 22 * Rec is record 23.
    const struct {
        std::size_t offset;
        std::int16_t length;
        const char* what;
    } cases[] = {
        {6 * Rec, 999, "begin node of row 1"},         {6 * Rec, -2, "negative text length"},
        {6 * Rec + 3, 998, "end node of row 1"},       {12 * Rec + 116, 900, "result text"},
        {22 * Rec + 32, 1000, "material description"}, {31 * Rec, 999, "device name"},
    };
    for (const auto& c : cases) {
        std::string f = good;
        PutValueAt(f, c.offset, c.length);
        ExpectRefused(f, c.what);
    }
}

TEST_F(DamagedProjectFile, OtherFilesAreRefused)
{
    // Zero counts call for 21 records and 40000 bytes are more than that, so this file is not
    // refused for being too short.
    ExpectRefused(std::string(40000, '\0'), "zeros");
    std::string text;
    while (text.size() < 40000) text += "This is a text file, not a project.\r\n";
    // Two characters of this text read as a count give at least 0x0A0D = 2573, beyond the capacity
    // of 1000.
    ExpectRefused(text, "text");

    // A missing file: message, no file created.
    Project p = before;
    ProgramState st = state;
    RecordingSink s;
    const FileResult r = ReadProjectFile(p, st, dir / "missing.tmp", s);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorNumber, 53);
    EXPECT_EQ(s.shown.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.tmp"));
}

// ---- Writer refusals and errors -------------------------------------------------------

TEST_F(ProjectFile, WriterRefusesWhatItCannotStoreAndWritesNothing)
{
    ProgramState st;
    Project p = SmallProject(st);
    // Known contents in the working copy, so a refusal that had already opened or cut the file
    // would show.
    WriteFileBytes(working, "old");

    // A project that cannot be stored is reported in the result alone. The sink stays empty,
    // unlike after a failed write, where the message is shown as well.
    auto expectRefused = [&](const Project& q, const std::string& what) {
        RecordingSink s;
        const FileResult r = WriteProjectFile(q, st, working, s);
        EXPECT_FALSE(r.ok) << what;
        EXPECT_FALSE(r.message.empty()) << what;
        EXPECT_TRUE(s.shown.empty()) << what;
        EXPECT_EQ(ReadFileBytes(working), "old") << what;
    };
    // Each case starts again from the valid project, so one fault is tested at a time.
    Project q = p;
    q.PipeCount = 1001;
    expectRefused(q, "pipe count");
    q = p;
    q.CalculationData.UniquePipeSectionCount = 1001;
    expectRefused(q, "result count");
    q = p;
    q.NodeCount = -1;
    expectRefused(q, "negative node count");
    q = p;
    // Row 2 would need 8 + 92 + 900 + 20 = 1020 bytes.
    q.PipeDataRows[2].StdFittings = std::string(900, 'E');
    expectRefused(q, "row longer than its record");
    q = p;
    // 140 + 900 + 2 = 1042 bytes, again more than one record.
    q.CalcPipes[1].MaterialDescription = std::string(900, 'x');
    expectRefused(q, "calculation pipe longer than its record");

    RecordingSink s;
    EXPECT_FALSE(WriteProjectFile(p, st, "", s).ok);
    EXPECT_TRUE(s.shown.empty());
}

TEST_F(ProjectFile, FullDiskShowsTheProjectFileErrorMessage)
{
    ProgramState st;
    // Stands in for the real file writer and fails with error 61, so the message can be tested
    // without filling a disk.
    const FileWriter fullDisk = [](const std::filesystem::path&, std::string_view) {
        return FileResult{false, 61, "No space left on device"};
    };
    const FileResult r = WriteProjectFile(SmallProject(st), st, dir / "Full.tmp", sink, fullDisk);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorNumber, 61);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].title, "Project File Error");
    EXPECT_EQ(sink.shown[0].icon, MessageIcon::Information);
    // Error 61 has a text of its own, and the writer's message does not appear in it.
    EXPECT_EQ(sink.shown[0].text,
              "An error occured while updating your project.  The disk or directory that you are using is full or "
              "corrupted, so you must change directories or free up disk space in order to access this file.");
}

TEST_F(ProjectFile, OtherWriteErrorsGiveOurMessageWithTheWritersReason)
{
    ProgramState st;
    // The folder does not exist, so the real writer fails, with error 76. The message shown then
    // ends with the writer's own reason, which must name the path.
    const FileResult r = WriteProjectFile(SmallProject(st), st, dir / "no-such-folder" / "x.tmp", sink);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorNumber, 76);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text,
              "An error occured while updating your project.  Your latest changes could not be "
              "written to its working copy.\n" +
                  r.message);
    EXPECT_NE(r.message.find("no-such-folder"), std::string::npos) << r.message;
    EXPECT_EQ(sink.shown[0].title, "Project File Error");
}

// ---- Change test -----------------------------------------------------------------

TEST_F(ProjectFile, ChangeTestComparesTheFirst640BytesOfEachRecord)
{
    ProgramState st;
    const std::string f = Written(SmallProject(st));
    const std::filesystem::path saved = dir / "Plant.qlw";
    WriteFileBytes(saved, f);
    EXPECT_FALSE(HasProjectFileChanged(working, saved));

    std::string g = f;
    // Byte 700 of record 21. The limit holds within each record: byte 100 of the same record is
    // noticed below.
    g[20 * Rec + 700] = 'x';  // behind byte 640: not seen
    WriteFileBytes(saved, g);
    EXPECT_FALSE(HasProjectFileChanged(working, saved));

    g = f;
    g[20 * Rec + 100] = 'x';
    WriteFileBytes(saved, g);
    EXPECT_TRUE(HasProjectFileChanged(working, saved));

    // All shared records are equal here, so the difference in length alone makes the file count as
    // changed.
    WriteFileBytes(saved, f + std::string(Rec, ' '));  // one more record
    EXPECT_TRUE(HasProjectFileChanged(working, saved));

    EXPECT_FALSE(HasProjectFileChanged(working, ""));
    // A blank path means there is no saved file to compare with and gives false, while a path to a
    // file that is missing gives true.
    EXPECT_FALSE(HasProjectFileChanged(working, "   "));
    const std::filesystem::path missing = dir / "missing.qlw";
    EXPECT_TRUE(HasProjectFileChanged(working, missing));
    // The comparison must not create the file it looks for, neither the saved one nor the working
    // copy.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_TRUE(HasProjectFileChanged(dir / "missing.tmp", saved));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.tmp"));
}

}  // namespace
}  // namespace quella
