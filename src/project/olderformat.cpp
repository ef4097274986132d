/*
 * Converts a project between the DOS file of fixed-length records and the Project structure, in
 * both directions, and runs the two menu commands that do so. OlderReader and OlderWriter address
 * a field by record, counted from 1, and byte offset; the import and the export must use the same
 * offsets and scale factors, since nothing in the file describes its layout. Node records start at
 * OlderFirstNodeRecord and the pipe records follow directly, so the node count decides where the
 * pipes lie. The commands keep file access and session changes outside the two conversion
 * functions, which work on bytes in memory.
 */
#include "project/olderformat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>

#include "project/filecommands.h"
#include "project/fittings.h"
#include "project/numbers.h"
#include "project/paths.h"
#include "project/projectfile.h"
#include "project/recovery.h"
#include "project/textcodec.h"

namespace quella {

namespace {

// The older format writes materials from the meter up to this one as device
// codes, each the material plus the offset (81 the meter).
constexpr std::int16_t LastOlderDeviceMaterial = 55;
// With the meter at 51, the device codes run from 51 + 30 = 81 to 55 + 30 = 85. Import subtracts
// the offset and export adds it, so both depend on this one value.
constexpr std::int16_t OlderDeviceCodeOffset = 30;
constexpr std::int16_t FirstOlderDeviceCode = MaterialMeter + OlderDeviceCodeOffset;
constexpr std::int16_t LastOlderDeviceCode = LastOlderDeviceMaterial + OlderDeviceCodeOffset;

// Reads fields of the file by record and offset; bytes beyond the end read 0.
class OlderReader {
public:
    // Keeps a view and no copy, so the bytes must outlive the reader.
    explicit OlderReader(std::string_view bytes) : b_(bytes) {}

    // Record 1 begins at byte 0. The range test here also covers Int, Sng and Text, which fetch
    // their bytes through this method, so a field cut off by the end of the file reads its absent
    // bytes as 0.
    std::uint8_t Byte(int record, std::size_t off) const
    {
        const std::size_t at = static_cast<std::size_t>(record - 1) * OlderRecordLength + off;
        return at < b_.size() ? static_cast<std::uint8_t>(b_[at]) : 0;
    }
    // Low byte first: 0x58 0x02 reads as 600. The cast back to 16 bits restores the sign, so 0xFF
    // 0xFF reads as -1.
    std::int16_t Int(int record, std::size_t off) const
    {
        return static_cast<std::int16_t>(Byte(record, off) | (Byte(record, off + 1) << 8));
    }
    // Collects the four bytes from the highest down, which makes the result independent of the
    // machine's byte order, then copies the bit pattern into a float. A numeric cast would convert
    // the integer's value instead.
    float Sng(int record, std::size_t off) const
    {
        std::uint32_t u = 0;
        for (int i = 3; i >= 0; --i) u = (u << 8) | Byte(record, off + static_cast<std::size_t>(i));
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    // n counts bytes of the file. The returned UTF-8 text can be longer, because a character
    // outside ASCII takes two or three bytes there. Blanks and zero bytes are passed on, not
    // trimmed.
    std::string Text(int record, std::size_t off, std::size_t n) const
    {
        std::string raw;
        for (std::size_t i = 0; i < n; ++i) raw += static_cast<char>(Byte(record, off + i));
        return Cp1252ToUtf8(raw);
    }

private:
    std::string_view b_;
};

// Builds the whole file in one buffer whose size is fixed at construction. Put does no range
// check, unlike the reader, so the record count passed in must cover the highest record written.
class OlderWriter {
public:
    // The buffer starts as zero bytes, so a field that is not written reads back as the number 0.
    explicit OlderWriter(int records) : b_(static_cast<std::size_t>(records) * OlderRecordLength, '\0') {}

    void Int(int record, std::size_t off, std::int16_t v)
    {
        // Going through the unsigned type keeps the shift free of the sign: -1 becomes 0xFFFF and
        // is stored as FF FF, low byte first as the reader expects.
        const auto u = static_cast<std::uint16_t>(v);
        Put(record, off, static_cast<char>(u & 0xFF));
        Put(record, off + 1, static_cast<char>(u >> 8));
    }
    void Sng(int record, std::size_t off, float v)
    {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        for (std::size_t i = 0; i < 4; ++i) Put(record, off + i, static_cast<char>((u >> (8 * i)) & 0xFF));
    }
    // Windows-1252 bytes of the text, cut or padded with blanks to n.
    void Text(int record, std::size_t off, std::string_view utf8, std::size_t n)
    {
        // Converted before it is measured, so n counts Windows-1252 bytes and the cut cannot split
        // a character into half of its UTF-8 form.
        const std::string bytes = Utf8ToCp1252(utf8);
        for (std::size_t i = 0; i < n; ++i) Put(record, off + i, i < bytes.size() ? bytes[i] : ' ');
    }
    void Blanks(int record, std::size_t off, std::size_t n)
    {
        for (std::size_t i = 0; i < n; ++i) Put(record, off + i, ' ');
    }
    // Moves the buffer out, so this must be the last call on a writer.
    std::string Take() { return std::move(b_); }

private:
    void Put(int record, std::size_t off, char c)
    {
        b_[static_cast<std::size_t>(record - 1) * OlderRecordLength + off] = c;
    }
    std::string b_;
};

template <std::size_t N>
std::string Raw(const FixedText<N>& t)
{
    return t.str();
}

// Limits instead of failing: 40000 gives 32767 and -40000 gives -32768. Within the range halves go
// to the even neighbour, so 2.5 gives 2.
std::int16_t RoundToInteger(double v)
{
    const auto i = ToInteger(RoundHalfEven(v));
    if (i) return *i;
    return v < 0 ? std::int16_t{-32768} : std::int16_t{32767};
}

// Node numbers are kept as text in the pipe rows. Val takes the leading number, so "12A" is node
// 12 and a text without a number is node 0, which the loops below treat as no node.
std::int16_t NodeNumberOf(const std::string& text) { return RoundToInteger(Val(text)); }

std::string Upper(std::string s)
{
    // The parameter is unsigned because toupper is undefined for negative values, which a plain
    // char above 127 may have.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

const char* const DamagedOlderFile =
    "This file is damaged or is not a DOS QUELLA project file, so it cannot be converted.";
const char* const TooOldMessage =
    "You are attempting to open a project file which was created in Quella version 4 or earlier.  Contact Norvane "
    "Software tech support for information on how to convert these files.";
const char* const TooManyNodesMessage =
    "This file holds more nodes or pipes than the maximum of 1000 that a project can have, so it cannot be "
    "converted.";

}  // namespace

// Needs a complete first record, the mark at offset 2 and a version from 1 to 599. A shorter text
// is refused before a field is read.
bool IsOlderProjectFile(std::string_view bytes)
{
    if (bytes.size() < OlderRecordLength) return false;
    const OlderReader r(bytes);
    // A project file has the first characters of its title where the older
    // header keeps its mark.
    const std::int16_t version = r.Int(1, 0);
    return r.Int(1, 2) == OlderFormatMark && version > 0 && version < 600;
}

// A file that cannot be read answers false, so the caller cannot tell it from a file of another
// format.
bool IsOlderProjectFile(const std::filesystem::path& path)
{
    std::string head;
    if (!ReadWholeFile(path, head, OlderRecordLength)) return false;
    // The explicit view selects the overload for bytes. A std::string converts to a path as well,
    // so passing it directly would be ambiguous.
    return IsOlderProjectFile(std::string_view(head));
}

// Makes all its checks before the first write to p, so a refusal leaves p untouched. Fields that
// the import does not set keep the value p came with, so the caller passes a project that already
// holds defaults. Refusals carry error number 0, by which ConvertOlderProject knows to show their
// message instead of its general one.
FileResult ImportDosProjectFile(std::string_view bytes, Project& p)
{
    const OlderReader r(bytes);
    if (bytes.size() < OlderRecordLength) return FileResult{false, 0, DamagedOlderFile};
    const int nodes = r.Int(1, 8);
    const int twicePipes = r.Int(1, 10);
    if (nodes < 0 || twicePipes < 0) return FileResult{false, 0, DamagedOlderFile};
    // The header holds twice the number of pipes. An odd value is halved to the even neighbour: 5
    // gives 2.5 and then 2, 7 gives 3.5 and then 4.
    const int pipes = static_cast<int>(RoundHalfEven(twicePipes / 2.0));
    // The limit keeps the row index within the tables, which are filled from 1. Pipes are tested
    // first, so a file over both limits gets this message and not the one for nodes.
    if (pipes > MaxPipes) return FileResult{false, 0, TooOldMessage};
    if (nodes > MaxPipes) return FileResult{false, 0, TooManyNodesMessage};
    // The last record that has to be present. With 3 nodes and 2 pipes it is OlderFirstNodeRecord
    // + 4; without either it is 18, the highest record the header part reads.
    const int lastRecord = nodes + pipes > 0 ? OlderFirstNodeRecord - 1 + nodes + pipes : 18;
    // One byte of the last record is enough. The format's last record may thus be cut short, and
    // the reader supplies 0 for the rest.
    if (bytes.size() <= static_cast<std::size_t>(lastRecord - 1) * OlderRecordLength)
        return FileResult{false, 0, DamagedOlderFile};

    // From here on nothing can fail.
    p.NodeCount = static_cast<std::int16_t>(nodes);
    p.PipeCount = static_cast<std::int16_t>(pipes);
    p.CalcPipeCount = p.PipeCount;

    const float defaultK = r.Sng(1, 22);
    for (int i = 1; i <= nodes; ++i) {
        const int rec = OlderFirstNodeRecord - 1 + i;
        NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
        // Clears what the table held before, because the flow fields below are set under
        // conditions and would otherwise keep an earlier value.
        n = NodeRecord{};
        n.NodeNumber = r.Int(rec, 0);
        // Kept in its stored form, a hundred times the K-factor, because the flow test below needs
        // the value from before the default is put in.
        const float storedK = r.Sng(rec, 2);
        n.KFactor = static_cast<double>(storedK) / 100;
        // A stored 100 gives exactly 1, which stands for the project's default K-factor, so the
        // exact comparison is enough.
        if (n.KFactor == 1) n.KFactor = defaultK;
        n.Elevation = static_cast<double>(r.Sng(rec, 6)) / 10;
        const float flow = r.Sng(rec, 10);
        // The file has one flow field, ten times the flow, and the stored K-factor decides whose
        // it is: 250 with a K-factor above 0 is a sprinkler flow of 25, with 0 a non-sprinkler
        // flow of 25. With a negative K-factor the flow is dropped.
        if (flow != 0) {
            if (storedK > 0)
                n.SprinklerFlow = static_cast<double>(flow) / 10;
            else if (storedK == 0)
                n.NonSprinklerFlow = static_cast<double>(flow) / 10;
        }
        n.Pressure = static_cast<double>(r.Sng(rec, 14)) / 100;
        n.Area = r.Sng(rec, 18);
        n.AreaGroup = r.Text(rec, 22, 1);
    }

    // Searches to the end of the list, so of several records with the same number the last one
    // counts. Gives null when no node has the number, as when a pipe names a node that is not
    // listed.
    auto findNode = [&](std::int16_t number) -> const NodeRecord* {
        const NodeRecord* found = nullptr;
        for (int i = 1; i <= nodes; ++i)
            if (p.NodeTable[static_cast<std::size_t>(i)].NodeNumber == number)
                found = &p.NodeTable[static_cast<std::size_t>(i)];
        return found;
    };
    // The file keeps K-factors as Singles; their text has Single precision.
    auto kText = [](double k) { return SingleToText(static_cast<float>(k)).substr(0, 6); };

    // Pipe records begin right after the last node record. The nodes must be read already, since
    // each row copies the data of its two end nodes.
    for (int j = 1; j <= pipes; ++j) {
        const int rec = OlderFirstNodeRecord - 1 + nodes + j;
        PipeDataRow& row = p.PipeDataRows[static_cast<std::size_t>(j)];
        const std::int16_t beg = r.Int(rec, 0);
        const std::int16_t end = r.Int(rec, 2);
        row.BegNode = std::to_string(beg);
        row.EndNode = std::to_string(end);
        row.Diameter = r.Sng(rec, 4) / 1000;
        // The file has no flag for a diameter the user gave: a positive one counts as given (-1),
        // while zero or less is stored as 0 and not given.
        if (row.Diameter > 0) {
            row.DiameterGiven = -1;
        } else {
            row.DiameterGiven = 0;
            row.Diameter = 0;
        }
        const std::int16_t code = r.Int(rec, 12);
        row.Material = code;
        row.TotalEquivLength = r.Sng(rec, 8) / 10;
        row.Active = r.Int(rec, 14) == 1 ? std::int16_t{-1} : std::int16_t{0};
        // One field serves two purposes, a length for pipes and a pressure loss for devices, both
        // stored ten times as large. The material code has to be judged before it can be assigned.
        const float lengthOrLoss = r.Sng(rec, 16) / 10;
        // Three cases: 81 to 85 is a device and the shared field is its loss; below 51 is a pipe
        // and the field is its length; a code between or above, such as 60 or 90, is neither, and
        // the field is not used.
        if (code >= FirstOlderDeviceCode && code <= LastOlderDeviceCode) {
            // The pump and the last code are read as meters.
            row.Material = code <= MaterialNamedDevice + OlderDeviceCodeOffset
                               ? static_cast<std::int16_t>(code - OlderDeviceCodeOffset)
                               : MaterialMeter;
            row.MeterLoss = lengthOrLoss;
        } else if (code < MaterialMeter) {
            row.Length = lengthOrLoss;
        } else {
            // No material of that number exists; the project's default stands in.
            row.Material = p.SystemData.DefaultPipeMaterial;
        }
        row.NonStdFittingLength = r.Sng(rec, 38);
        row.NonStdFittingLengthWhole = RoundToInteger(row.NonStdFittingLength);
        // The pipe type is stored as a character, not a number: '3' gives 3. A blank, a zero byte
        // or another character gives type 0.
        const std::uint8_t digit = r.Byte(rec, 42);
        row.PipeType = std::isdigit(digit) ? static_cast<std::int16_t>(digit - '0') : std::int16_t{0};
        // Two-byte counts from offset 20 up to the length at offset 38, which leaves room for
        // nine. More kinds than that would overlap the next field.
        for (int f = 0; f < FittingKinds; ++f)
            row.FittingCounts[static_cast<std::size_t>(f)] = r.Int(rec, 20 + 2 * static_cast<std::size_t>(f));

        const NodeRecord* b = findNode(beg);
        // A pipe that starts and ends at the same node gets the node's data at its beginning side
        // and none at its end.
        const NodeRecord* e = beg == end ? nullptr : findNode(end);
        if (b) {
            row.BegElevation = static_cast<float>(b->Elevation);
            row.BegPressureEstimate = static_cast<float>(b->Pressure);
            row.BegKFactor = kText(b->KFactor);
            row.BegNonSprinklerFlow = static_cast<float>(b->NonSprinklerFlow);
            row.BegSprinklerArea = static_cast<float>(b->Area);
            row.BegAreaGroup = b->AreaGroup.str();
        }
        if (e) {
            row.EndElevation = static_cast<float>(e->Elevation);
            row.EndPressureEstimate = static_cast<float>(e->Pressure);
            row.EndKFactor = kText(e->KFactor);
            row.EndNonSprinklerFlow = static_cast<float>(e->NonSprinklerFlow);
            row.EndSprinklerArea = static_cast<float>(e->Area);
            row.EndAreaGroup = e->AreaGroup.str();
        }
        // Made after the counts are read, because it is given the row as it stands.
        row.StdFittings = MakeStandardFittingsText(row);
    }

    p.ProjectHeader.ProgramVersion = r.Int(1, 0);
    // Records 2 to 9 hold texts of 31 bytes, at offsets 0 and 31. The export writes the same
    // places through its texts helper, so a field moved here must move there too.
    p.ProjectHeader.Title = r.Text(2, 0, 31);
    p.ProjectHeader.DesignedBy = r.Text(2, 31, 31);
    p.ClientInfo.Name = r.Text(3, 0, 31);
    p.BuildingInfo.Name = r.Text(3, 31, 31);
    p.SystemData.HazardDescription = r.Text(4, 0, 31);
    p.BuildingInfo.Address = r.Text(4, 31, 31);
    p.ProjectHeader.CodeReference = r.Text(5, 0, 31);
    p.ProjectHeader.ApprovingAgency = r.Text(5, 31, 31);
    p.SystemData.HydrantID = r.Text(6, 0, 31);
    p.SystemData.SourceOfInformation = r.Text(6, 31, 31);
    p.SystemData.HydrantTestDate = r.Text(7, 0, 31);
    p.SystemData.SprinklerMake = r.Text(8, 0, 31);
    p.SystemData.SprinklerModel = r.Text(8, 31, 31);
    p.SystemData.SprinklerSize = r.Text(9, 0, 31);
    p.BuildingInfo.Owner = r.Text(9, 31, 31);

    SystemDataRecord& s = p.SystemData;
    s.DefaultPipeMaterial = r.Int(1, 50);
    s.DefaultKFactor = defaultK;
    s.InRackSprinklerAllowance = r.Int(11, 20);
    s.InsideHoseStreamAllowance = r.Int(11, 22);
    s.AreaOfSprinklerOperation = r.Sng(11, 24);
    s.MinimumDesiredDensity = r.Sng(11, 28);
    s.OutsideHoseStreamAllowance = r.Int(11, 32);
    s.MaximumAreaPerSprinkler = r.Sng(11, 34);
    s.TestStaticPressure[0] = r.Int(11, 38);
    s.TestResidualPressure[0] = r.Int(12, 0);
    s.TestFlowRate[0] = r.Int(12, 2);
    s.HydrantElevation = r.Int(12, 4);
    s.TemperatureRating = r.Int(12, 6);
    s.CalculatedFlowRate = r.Int(12, 24);
    s.CalculatedResidualPressure = r.Int(12, 26);
    // The export writes none of these three, so they are set to 0 instead of keeping what p held.
    s.LaborRate = s.OtherLaborHours = s.OtherMaterialCosts = 0;
    s.SystemComment = r.Text(13, 10, 52);
    // 1 is dry and 2 is wet. Another value, such as the 0 the export writes for other types,
    // leaves the type p came with.
    const std::int16_t systemType = r.Int(12, 22);
    if (systemType == 1) s.SprinklerSystemType = "Dry";
    if (systemType == 2) s.SprinklerSystemType = "Wet";

    CalculationRecord& c = p.CalculationData;
    // 1 is demand and 2 is supply, and the two flags exclude each other. Another value leaves both
    // as they were.
    const std::int16_t mode = r.Int(13, 6);
    if (mode == 1) {
        c.DemandMode = -1;
        c.SupplyMode = 0;
    } else if (mode == 2) {
        c.SupplyMode = -1;
        c.DemandMode = 0;
    }
    // These two flags use 1 for yes, while the modes above use -1. The export compares with 1, so
    // storing -1 here would be written as no.
    c.AutomaticPeaking = r.Int(13, 62) == 1 ? 1 : 0;
    c.UseResidualPressureEstimates = r.Int(13, 8) == 1 ? 1 : 0;
    c.CalculationComment = r.Text(13, 64, 10);
    c.MinHMDPressure = r.Sng(1, 18);
    // The field at record 11, offset 28 fills this density and the one in SystemData. On export
    // this one is written back.
    c.MinDesiredDensity = r.Sng(11, 28);
    for (std::size_t i = 0; i < 3; ++i) c.InflowNodes[i] = r.Int(13, 2 * i);

    const std::int16_t inflow = c.InflowNodes[0];
    // Marks the first pipe end that lies on the first inflow node, the beginning before the end,
    // and then stops, so at most one end is marked. A pipe with node 0 also ends the search; it
    // does so before the comparison, so an inflow node of 0 cannot match.
    for (int j = 1; j <= pipes; ++j) {
        PipeDataRow& row = p.PipeDataRows[static_cast<std::size_t>(j)];
        const std::int16_t beg = NodeNumberOf(row.BegNode);
        const std::int16_t end = NodeNumberOf(row.EndNode);
        if (beg == 0 || end == 0) break;
        if (beg == inflow) {
            row.BegIsInflow = 1;
            break;
        }
        if (end == inflow) {
            row.EndIsInflow = 1;
            break;
        }
    }
    c.InflowResidualPressure[0] = 0;
    // Depends on the mode read above. In supply mode the residual pressure at the inflow is the
    // pressure stored with that node, taken from the first record with its number; without such a
    // node it stays 0.
    if (c.SupplyMode == -1) {
        const NodeRecord* n = nullptr;
        for (int i = 1; i <= nodes && !n; ++i)
            if (p.NodeTable[static_cast<std::size_t>(i)].NodeNumber == inflow)
                n = &p.NodeTable[static_cast<std::size_t>(i)];
        if (n) c.InflowResidualPressure[0] = n->Pressure;
    }
    // Removes the non-sprinkler flow at inflow nodes from the rows, while NodeTable keeps it. It
    // has to follow the loop that fills the rows, which would put the flow back.
    for (int j = 1; j <= pipes; ++j) {
        PipeDataRow& row = p.PipeDataRows[static_cast<std::size_t>(j)];
        const std::int16_t beg = NodeNumberOf(row.BegNode);
        const std::int16_t end = NodeNumberOf(row.EndNode);
        for (std::int16_t in : c.InflowNodes) {
            // 0 is an unused place in the list. Without this test, pipe ends with node number 0
            // would lose their flow.
            if (in == 0) continue;
            if (beg == in) row.BegNonSprinklerFlow = 0;
            if (end == in) row.EndNonSprinklerFlow = 0;
        }
    }
    c.InflowResidualPressure[1] = c.InflowResidualPressure[2] = 0;
    // Widening a Single shows its error: 0.01 becomes about 0.0099999998. Rounding to two decimals
    // gives 0.01 again.
    c.MaxNodePressureImbalance = RoundToDecimals(r.Sng(12, 14), 2);
    c.UseMaxImbalance = -1;
    c.AverageNodePressureImbalance = 0;
    c.UseAverageImbalance = 0;
    c.InitialDampingFactor = r.Int(12, 18);
    c.MinimumDampingFactor = r.Int(12, 20);
    c.MaxAllowableWaterVelocity = r.Sng(1, 34);
    c.MaxAllowableFrictionLoss = r.Sng(1, 38);
    // Eleven groups of four bytes: the largest diameters fill offsets 30 to 73 of record 12, the
    // smallest 0 to 43 of record 18.
    for (std::size_t g = 0; g < 11; ++g) {
        c.MaxDiameterForTypeGroup[g] = r.Sng(12, 30 + 4 * g);
        c.MinDiameterForTypeGroup[g] = r.Sng(18, 4 * g);
    }
    // Twelve node numbers lie at offsets 2 to 25 and their twelve pressures at 30 to 77, matched
    // by position.
    for (std::size_t i = 0; i < 12; ++i) {
        c.InflowNodeList[i] = r.Int(15, 2 + 2 * i);
        c.InflowPressureList[i] = r.Sng(15, 30 + 4 * i);
    }
    return FileResult{true, 0, {}};
}

// Returns the complete file as bytes and leaves the writing to the caller. The node list comes
// first, because its length sets both the size of the file and the record at which the pipes
// begin.
std::string ExportDosProjectFile(const Project& p, const ProgramState& state)
{
    // The node list of the pipe rows, built here so that the stored results of
    // the project stay as they are.
    const SystemDataRecord& s = p.SystemData;
    // Turns the K-factor text of a row into a number: "dflt" in upper or lower case gives the
    // default, while an empty text, "NONE" and "INACT" give 0. The rest is read with the user's
    // decimal character, so "5,6" gives 5.6 where that is a comma; a text that is no number gives
    // 0.
    auto kOf = [&](const FixedText<6>& text) -> double {
        const std::string t = Upper(text.trimmed());
        if (t == "DFLT") return s.DefaultKFactor;
        if (t.empty() || t == "NONE" || t == "INACT") return 0;
        return TextToDouble(text.trimmed(), state.DecimalChar);
    };
    // Keyed by node number, which removes duplicates and puts the node records in ascending order.
    std::map<int, NodeRecord> nodeMap;
    const int pipes = std::clamp<int>(p.PipeCount, 0, MaxPipes);
    for (int j = 1; j <= pipes; ++j) {
        const PipeDataRow& row = p.PipeDataRows[static_cast<std::size_t>(j)];
        // A row without both nodes adds nothing to the node list. It still gets a pipe record
        // below, so the pipe count in the header stays right.
        if (Trim(row.BegNode).empty() || Trim(row.EndNode).empty()) continue;
        auto add = [&](const std::string& number, float elevation, const FixedText<6>& k, float pressure, float area,
                       const FixedText<6>& group, float nonSprinklerFlow) {
            const int n = NodeNumberOf(number);
            // The first row that names a node supplies its data; later rows with other values for
            // that node are ignored.
            if (nodeMap.count(n)) return;
            NodeRecord rec;
            rec.NodeNumber = static_cast<std::int16_t>(n);
            rec.Elevation = elevation;
            rec.KFactor = kOf(k);
            rec.Pressure = pressure;
            rec.Area = area;
            rec.AreaGroup = group;
            rec.NonSprinklerFlow = nonSprinklerFlow;
            nodeMap.emplace(n, rec);
        };
        add(row.BegNode, row.BegElevation, row.BegKFactor, row.BegPressureEstimate, row.BegSprinklerArea,
            row.BegAreaGroup, row.BegNonSprinklerFlow);
        add(row.EndNode, row.EndElevation, row.EndKFactor, row.EndPressureEstimate, row.EndSprinklerArea,
            row.EndAreaGroup, row.EndNonSprinklerFlow);
    }
    const int nodes = static_cast<int>(nodeMap.size());
    // For 3 nodes and 2 pipes this makes OlderFirstNodeRecord + 4 records. The lower limit keeps
    // room for the blank records written below when the project has no nodes or pipes.
    OlderWriter w(std::max(OlderFirstNodeRecord, OlderFirstNodeRecord - 1 + nodes + pipes));
    const CalculationRecord& c = p.CalculationData;
    const ProjectHeaderRecord& h = p.ProjectHeader;

    w.Int(1, 0, OlderFormatVersion);
    w.Int(1, 2, OlderFormatMark);
    w.Int(1, 8, static_cast<std::int16_t>(nodes));
    // Stored doubled, as the import halves it: 7 pipes are written as 14.
    w.Int(1, 10, static_cast<std::int16_t>(2 * pipes));
    w.Sng(1, 18, c.MinHMDPressure);
    w.Sng(1, 22, s.DefaultKFactor);
    w.Sng(1, 34, static_cast<float>(c.MaxAllowableWaterVelocity));
    w.Sng(1, 38, static_cast<float>(c.MaxAllowableFrictionLoss));
    w.Int(1, 50, s.DefaultPipeMaterial);

    // Two texts and 18 blanks fill 80 bytes, so no zero bytes remain in a text record.
    auto texts = [&](int record, const std::string& a, const std::string& b) {
        w.Text(record, 0, a, 31);
        w.Text(record, 31, b, 31);
        w.Text(record, 62, "", 18);
    };
    texts(2, Raw(h.Title), Raw(h.DesignedBy));
    texts(3, Raw(p.ClientInfo.Name), Raw(p.BuildingInfo.Name));
    texts(4, Raw(s.HazardDescription), Raw(p.BuildingInfo.Address));
    texts(5, Raw(h.CodeReference), Raw(h.ApprovingAgency));
    texts(6, Raw(s.HydrantID), Raw(s.SourceOfInformation));
    texts(7, Raw(s.HydrantTestDate), "");
    texts(8, Raw(s.SprinklerMake), Raw(s.SprinklerModel));
    texts(9, Raw(s.SprinklerSize), Raw(p.BuildingInfo.Owner));
    texts(10, "", "");

    // The fields written with RoundToInteger hold whole numbers in this format, so fractions are
    // lost: 250.5 is written as 250. Values too large for two bytes are limited, not wrapped.
    w.Int(11, 20, RoundToInteger(s.InRackSprinklerAllowance));
    w.Int(11, 22, RoundToInteger(s.InsideHoseStreamAllowance));
    w.Sng(11, 24, s.AreaOfSprinklerOperation);
    w.Sng(11, 28, c.MinDesiredDensity);
    w.Int(11, 32, RoundToInteger(s.OutsideHoseStreamAllowance));
    w.Sng(11, 34, s.MaximumAreaPerSprinkler);
    w.Int(11, 38, RoundToInteger(s.TestStaticPressure[0]));

    w.Int(12, 0, RoundToInteger(s.TestResidualPressure[0]));
    w.Int(12, 2, RoundToInteger(s.TestFlowRate[0]));
    w.Int(12, 4, RoundToInteger(s.HydrantElevation));
    w.Int(12, 6, s.TemperatureRating);
    w.Sng(12, 14, static_cast<float>(c.MaxNodePressureImbalance));
    w.Int(12, 18, c.InitialDampingFactor);
    w.Int(12, 20, c.MinimumDampingFactor);
    const std::string type = Upper(s.SprinklerSystemType.trimmed());
    w.Int(12, 22, type == "DRY" ? std::int16_t{1} : type == "WET" ? std::int16_t{2} : std::int16_t{0});
    w.Int(12, 24, RoundToInteger(s.CalculatedFlowRate));
    w.Int(12, 26, RoundToInteger(s.CalculatedResidualPressure));
    for (std::size_t g = 0; g < 11; ++g) {
        w.Sng(12, 30 + 4 * g, static_cast<float>(c.MaxDiameterForTypeGroup[g]));
        w.Sng(18, 4 * g, static_cast<float>(c.MinDiameterForTypeGroup[g]));
    }

    for (std::size_t i = 0; i < 3; ++i) w.Int(13, 2 * i, c.InflowNodes[i]);
    // Demand is tested first and wins if both flags are set. With neither set 0 is written, which
    // the import takes as no statement about the mode.
    w.Int(13, 6, c.DemandMode == -1 ? std::int16_t{1} : c.SupplyMode == -1 ? std::int16_t{2} : std::int16_t{0});
    w.Int(13, 8, c.UseResidualPressureEstimates == 1 ? std::int16_t{1} : std::int16_t{0});
    w.Text(13, 10, Raw(s.SystemComment), 52);
    w.Int(13, 62, c.AutomaticPeaking == 1 ? std::int16_t{1} : std::int16_t{0});
    w.Text(13, 64, Raw(c.CalculationComment), 10);

    // This is the character '0', not a zero byte. The import reads nothing from this record.
    w.Text(14, 26, "0", 1);

    for (std::size_t i = 0; i < 12; ++i) {
        w.Int(15, 2 + 2 * i, c.InflowNodeList[i]);
        w.Sng(15, 30 + 4 * i, static_cast<float>(c.InflowPressureList[i]));
    }

    // Must run before the node and pipe loops. The range includes the first node record, which
    // those loops then overwrite; in an empty project it stays blank.
    for (int rec = 21; rec <= OlderFirstNodeRecord; ++rec) w.Blanks(rec, 0, OlderRecordLength);

    int i = 0;
    for (const auto& [number, n] : nodeMap) {
        const int rec = OlderFirstNodeRecord + i++;
        w.Int(rec, 0, n.NodeNumber);
        // The scale factors mirror the import: K-factor and pressure a hundredfold, elevation and
        // flow tenfold, area as it is. A K-factor of 5.6 is written as 560.
        w.Sng(rec, 2, static_cast<float>(n.KFactor * 100));
        w.Sng(rec, 6, static_cast<float>(n.Elevation * 10));
        float flow = 0;
        // A flow is written just for a node with K-factor 0, where the import reads the field as
        // non-sprinkler flow. The list built above collects no sprinkler flow, so a node with a
        // K-factor gets 0.
        if (!(n.SprinklerFlow != 0 && n.KFactor > 0) && n.NonSprinklerFlow != 0 && n.KFactor == 0)
            flow = static_cast<float>(n.NonSprinklerFlow * 10);
        w.Sng(rec, 10, flow);
        w.Sng(rec, 14, static_cast<float>(n.Pressure * 100));
        w.Sng(rec, 18, static_cast<float>(n.Area));
        w.Text(rec, 22, n.AreaGroup.str().substr(0, 1), 1);
        w.Blanks(rec, 23, 57);
    }

    // Starts behind the last node record. The offset uses the size of the node list made here, not
    // p.NodeCount, which may differ.
    for (int j = 1; j <= pipes; ++j) {
        const int rec = OlderFirstNodeRecord - 1 + nodes + j;
        const PipeDataRow& row = p.PipeDataRows[static_cast<std::size_t>(j)];
        w.Int(rec, 0, NodeNumberOf(row.BegNode));
        w.Int(rec, 2, NodeNumberOf(row.EndNode));
        w.Sng(rec, 4, row.Diameter * 1000);
        w.Sng(rec, 8, row.TotalEquivLength * 10);
        // Pipe materials below 51 are written unchanged and 51 to 55 become 81 to 85. The format
        // has no code for higher materials, so these get code 0 and, further down, a length of 0.
        std::int16_t code = row.Material;
        if (row.Material >= MaterialMeter && row.Material <= LastOlderDeviceMaterial)
            code = static_cast<std::int16_t>(row.Material + OlderDeviceCodeOffset);
        if (row.Material > LastOlderDeviceMaterial) code = 0;
        w.Int(rec, 12, code);
        w.Int(rec, 14, row.Active == -1 ? std::int16_t{1} : std::int16_t{0});
        float lengthOrLoss = 0;
        if (row.Material < MaterialMeter)
            lengthOrLoss = row.Length * 10;
        else if (row.Material <= LastOlderDeviceMaterial)
            lengthOrLoss = row.MeterLoss * 10;
        w.Sng(rec, 16, lengthOrLoss);
        for (int f = 0; f < FittingKinds; ++f)
            w.Int(rec, 20 + 2 * static_cast<std::size_t>(f), row.FittingCounts[static_cast<std::size_t>(f)]);
        w.Sng(rec, 38, row.NonStdFittingLength);
        // One character, which the import turns back into a number by subtracting '0'.
        w.Text(rec, 42, std::to_string(row.PipeType).substr(0, 1), 1);
    }
    return w.Take();
}

// ---------------------------------------------------------------------------
// The two File menu commands

void FileCommands::ConvertOlderProject()
{
    RunCommand("mnuFileConvertDOSQUELLAProjectFile", [&] {
        windows_.UnloadProjectWindows();
        if (!session_.StartingUp && session_.ProjectOpen) {
            SavePrompt(true);
            // The flag is cleared here so that it does not carry the cancelled prompt into a later
            // command.
            if (session_.SaveCancelled) {
                session_.SaveCancelled = false;
                return;
            }
        }
        previousSettled_ = true;

        FileChoice open;
        open.title = "Open DOS QUELLA Project File...";
        open.filter = "DOS QUELLA File (*.qlr)|*.qlr;*.QLR";
        open.fileName = "*.qlr";
        open.defaultExt = "qlr";
        open.initialDir = session_.ProjectFolder;
        open.overwritePrompt = true;
        const auto chosen = windows_.ChooseFile(open);
        if (!chosen) return;  // the open project stays as it was

        BusyScope busy(windows_);
        std::string bytes;
        // The largest older project (1000 pipes, 1000 nodes) is about 160 KB;
        // anything past 1 MB, a folder or a FIFO is refused unread.
        // Judged and read as one, so no link renamed over it meanwhile is followed.
        ReadFacts facts;
        FileResult read = ReadFileNoForeignLinks(Trim(*chosen), bytes, 1024u * 1024u, &facts);
        const bool foreignLink = facts.linkRefused;
        Candidate candidate;
        candidate.state = state_;
        candidate.state.LoadingTemplate = 0;
        // Defaults come before the import, which leaves some fields alone and relies on them.
        // LoadingTemplate is cleared first because the defaults are made with this state.
        SetNewProjectDefaults(candidate.project, candidate.state);
        // The import's result replaces that of the read, so the one test below covers both. A
        // nonzero error number means the read failed; with 0 the result's own message is shown.
        if (read) read = ImportDosProjectFile(bytes, candidate.project);
        if (!read) {
            // A file that cannot be read at all, or one that the import refused.
            // Another user's link is named after the message, as the open does.
            windows_.Show({read.errorNumber != 0 ? std::string("An error occured while trying to open your project.  "
                                                               "The project that was open when you attempted this "
                                                               "operation is the current project.") +
                                                       (foreignLink ? "\n\n" + read.message : std::string())
                                                 : read.message,
                           "", MessageIcon::None});
            return;
        }
        // Has to follow the import, which writes its K-factor texts with a period whatever the
        // user's locale.
        RegionalSettingsAdjustment(candidate.project, state_.DecimalChar);
        candidate.state.InputsChanged = -1;

        const std::string base = GetFileBaseName(Trim(*chosen));
        const auto target =
            AskProjectSaveName("Save DOS QUELLA Project file as Windows QUELLA Project File...", base + ".qlw");

        // The name is judged as Save As judges it, before anything is written:
        // a project open elsewhere or one the user may not write is not saved
        // over, and a copy left beside it is kept aside or left to its maker.
        CopyPlan plan = target ? PlanWorkingCopy(*target, false) : CopyPlan{};
        FileResult r = plan.refused;
        // The converted project replaces the open one from here on.
        const std::string targetPath = target && r ? *target : UntitledPath(UntitledProjectName);
        // The candidate is moved from and must not be used after this. From here on project_ and
        // state_ hold the converted project.
        Adopt(std::move(candidate), targetPath);
        bool saved = false;
        if (target && r) {
            CollectingMessageSink quiet;
            if (!plan.noCopy.empty()) {
                // Written from memory: no working copy is made under that name.
                session_.WorkingFilePath.clear();
                std::string reason;
                const auto bytes = EncodeProjectFile(project_, state_, &reason);
                // Encoding can fail before a byte is written. Its reason then becomes the message
                // of the failed result.
                r = bytes ? WriteThroughWriter(session_.ProjectFilePath, *bytes) : FileResult{false, 0, reason};
            } else {
                // Two steps: the working copy is written first and then copied to the project
                // file. If the first fails the second is skipped, and r holds the error.
                r = WriteWorkingCopy(quiet);
                if (r) r = CopyThroughWriter(session_.WorkingFilePath, session_.ProjectFilePath);
            }
            saved = r.ok;
            // KillTempFile runs while the session still has the names of the failed target.
            // MakeFileExtensions comes after the path has been changed to the untitled one.
            if (!saved) {
                KillTempFile();
                session_.ProjectFilePath = UntitledPath(UntitledProjectName);
                MakeFileExtensions();
            }
        }
        if (target && !saved) windows_.Show({NoFileSavedText(r), "Save Project File Error", MessageIcon::Information});
        if (!saved) {
            // Only the working copy is written: a cancelled save leaves no file of
            // the user's behind, and the untitled project counts as changed.
            // Untitled.tmp is judged as File New judges it.
            plan = PlanWorkingCopy(session_.ProjectFilePath, true);
            if (!plan.noCopy.empty())
                session_.WorkingFilePath.clear();
            else
                WriteWorkingCopy();
        } else {
            // What this session wrote is the version it knows, not the file it replaced.
            knownVersion_ = wroteVersion_;
            MarkSaved();
        }
        if (!plan.told.empty()) windows_.Show({plan.told, ProjectFileErrorTitle, MessageIcon::Information});
        if (!plan.noCopy.empty())
            windows_.Show({plan.noCopy + ".\n" + NoWorkingCopyText, ProjectFileErrorTitle, MessageIcon::Information});

        windows_.ShowProgress("Converting...", "Converting DOS QUELLA Project File to Windows QUELLA Project File", 10);
        if (!IsUntitledPath(session_.ProjectFilePath)) recent_.AddToRecentFiles(session_.ProjectFilePath);
        session_.ProjectReloaded = true;
        UpdateMainWindowCaption();
        windows_.EnableProjectTools(true);
        windows_.SetProgress(20);
        windows_.RefreshExplorer();
        windows_.SetProgress(100);
        windows_.CloseProgress();
        // What the project data window fills in as it loads is no edit of the
        // user's: a project saved under its new name counts as saved after it.
        const std::int16_t inputsChanged = state_.InputsChanged;
        windows_.ShowWindow(DataWindow::ProjectData);
        // An unsaved conversion keeps its changed mark. For a saved one the mark goes back to its
        // value from before the window opened, and the baseline is taken anew with what the window
        // filled in.
        if (saved) {
            state_.InputsChanged = inputsChanged;
            TakeBaseline();
        }
    });
}

// Writes the open project as a separate DOS file. The session's own project path is not changed,
// so a later save still goes to the Windows file.
void FileCommands::SaveToOlderProject()
{
    RunCommand("mnuFileSaveToDOSQUELLAProjectFile", [&] {
        if (!session_.ProjectOpen) return;
        FileChoice save;
        save.save = true;
        save.title = "Save Windows QUELLA Project File as DOS QUELLA Project file...";
        save.filter = "QUELLA for DOS File (*.qlr)|*.qlr";
        save.fileName = GetFileBaseName(session_.ProjectFilePath) + ".qlr";
        save.defaultExt = "qlr";
        save.initialDir = session_.ProjectFolder;
        save.overwritePrompt = true;
        const auto chosen = windows_.ChooseFile(save);
        if (!chosen) return;
        std::string path = Trim(*chosen);
        // Looks at the name part alone, so a dot in a folder name does not count: "plant" becomes
        // "plant.qlr", "plant.old" stays.
        if (GetFileNamePart(path).find('.') == std::string::npos) path += ".qlr";

        BusyScope busy(windows_);
        // Comes before the export, which reads project_ and state_ as they are at that moment.
        CommitForSave();
        // Through the command's writer and the link rule of every save.
        const FileResult r = WriteThroughWriter(path, ExportDosProjectFile(project_, state_));
        if (!r) {
            // Error 61 is the full disk and has a text of its own. Other failures are worded by
            // NoFileSavedText from the result.
            if (r.errorNumber == 61)
                windows_.Show(
                    {"An error occured while updating your project.  The disk or directory that you are "
                     "using is full or corrupted, so you must change directories or free up disk space in "
                     "order to access this file.",
                     ProjectFileErrorTitle, MessageIcon::Information});
            else
                windows_.Show({NoFileSavedText(r), "Save Project File Error", MessageIcon::Information});
        }
    });
}

}  // namespace quella
