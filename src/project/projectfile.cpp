/*
 * Turns a project into a chain of 1000-byte records and back, and compares two such files. One set
 * of field templates serves both directions: a RecordWriter or a RecordReader is passed over the
 * same list of fields. Saving goes from WriteProjectFile through EncodeProjectFile to the writer
 * passed in. Loading decodes one image twice, first into a ScratchProject to check it and then
 * into the real project, after which ReadProjectFileBytes adjusts materials, units, device names
 * and run inputs. The place of later records depends on counts read earlier, so the order of the
 * steps is the file format.
 */
#include "project/projectfile.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "project/calculation_results.h"
#include "project/numbers.h"

namespace quella {
namespace {

// ---- Record layouts: fields in file order, shared by writer and reader ----------

template <typename IO, typename H>
void HeaderFields(IO& io, H& h)
{
    // The io object moves on through the record as each field passes, so the order of these calls
    // is the layout. Moving, dropping or retyping a field here changes writer and reader together,
    // but files already saved would then be read from the wrong bytes. The same holds for every
    // layout below.
    io(h.OldProgramVersion);
    io(h.Title);
    io(h.DesignedBy);
    io(h.Date);
    io(h.CodeReference);
    io(h.ApprovingAgency);
    io(h.Comment);
    io(h.PrintComment);
    // Must stay the last field: DecodeProjectHeaderRecord takes the reader's position after this
    // call as the end of the version, and clears the version when the given record is shorter.
    io(h.ProgramVersion);
}

// H, C and the other record types are template parameters so that one body takes a const record
// when writing and a mutable one when reading.
template <typename IO, typename C>
void ClientFields(IO& io, C& c)
{
    io(c.Name);
    io(c.Address);
    io(c.CityStateZip);
    io(c.Phone);
    io(c.Fax);
    io(c.Comment);
    io(c.PrintComment);
}

template <typename IO, typename C>
void CompanyFields(IO& io, C& c)
{
    io(c.Name);
    io(c.Representative);
    io(c.Address);
    io(c.CityStateZip);
    io(c.Phone);
    io(c.Fax);
    io(c.Comment);
    io(c.PrintComment);
}

template <typename IO, typename B>
void BuildingFields(IO& io, B& b)
{
    io(b.Name);
    io(b.Owner);
    io(b.Contact);
    io(b.Address);
    io(b.CityStateZip);
    io(b.Phone);
    io(b.Fax);
    io(b.Comment);
    io(b.PrintComment);
}

// Record 5. It is the last one ReadProjectHeaderRecords needs, and its DefaultPipeMaterial later
// fills the unused pipe rows after a load.
template <typename IO, typename S>
void SystemFields(IO& io, S& s)
{
    io(s.InRackSprinklerAllowance);
    io(s.InsideHoseStreamAllowance);
    io(s.OutsideHoseStreamAllowance);
    io(s.DefaultPipeMaterial);
    io(s.DefaultKFactor);
    io(s.SprinklerMake);
    io(s.TemperatureRating);
    io(s.SprinklerModel);
    io(s.SprinklerSize);
    io(s.LaborRate);
    io(s.OtherLaborHours);
    io(s.OtherMaterialCosts);
    io(s.SystemComment);
    io(s.SystemPrintComment);
    io(s.HazardDescription);
    io(s.AreaOfSprinklerOperation);
    io(s.SprinklerSystemType);
    io(s.MinimumDesiredDensity);
    io(s.MaximumAreaPerSprinkler);
    io(s.HydrantTestDate);
    io(s.SourceOfInformation);
    io(s.HydrantID);
    io(s.HydrantElevation);
    // Test set 0, the two engine results, then test set 1.
    io(s.TestStaticPressure[0]);
    io(s.TestResidualPressure[0]);
    io(s.TestFlowRate[0]);
    io(s.CalculatedResidualPressure);
    io(s.CalculatedFlowRate);
    io(s.TestStaticPressure[1]);
    io(s.TestResidualPressure[1]);
    io(s.TestFlowRate[1]);
    // Bytes in this place count only from version number 60121 on. Decode reads them from any file
    // and then sets the field to 0 for lower versions, which keeps PrimaryTypeOfDischarge behind
    // it at the same offset in both cases.
    io(s.ExteriorHoseFlow);
    io(s.PrimaryTypeOfDischarge);
}

// One record per pipe, for rows 1 to PipeCount. ReadProjectFileBytes may still change Material
// after the read, so the loaded row can differ from the bytes in the file.
template <typename IO, typename R>
void PipeRowFields(IO& io, R& r)
{
    io(r.BegNode);
    io(r.EndNode);
    io(r.BegKFactor);
    io(r.EndKFactor);
    io(r.BegElevation);
    io(r.EndElevation);
    io(r.BegPressureEstimate);
    io(r.EndPressureEstimate);
    io(r.BegSprinklerArea);
    io(r.EndSprinklerArea);
    io(r.BegAreaGroup);
    io(r.EndAreaGroup);
    io(r.BegNonSprinklerFlow);
    io(r.EndNonSprinklerFlow);
    io(r.Active);
    io(r.Material);
    io(r.MeterLoss);
    io(r.Diameter);
    io(r.DiameterGiven);
    io(r.Length);
    io(r.NonStdFittingLengthWhole);
    io(r.FittingCounts);
    io(r.StdFittings);
    io(r.TotalEquivLength);
    io(r.PipeType);
    io(r.BegIsInflow);
    io(r.EndIsInflow);
    io(r.NonStdFittingLength);
    io(r.AbsHandle);
}

// The tree and grid records stand between the last pipe row and the calculation record, so their
// record numbers move with the pipe count: with 3 pipes they are records 10 and 11.
template <typename IO, typename T>
void TreeFields(IO& io, T& t)
{
    io(t.CrossDiameter);
    io(t.CrossMaterial);
    io(t.CrossTypeGroup);
    io(t.BranchDiameter);
    io(t.BranchMaterial);
    io(t.BranchTypeGroup);
    io(t.Elevation);
    io(t.KFactor);
    io(t.AreaGroup);
    io(t.NumberingIncrement);
    io(t.MaxSpaceBetBranches);
    io(t.MaxSpaceBetSprinklers);
    io(t.SourceNode);
    io(t.ExitNode);
    io(t.CrossMainLength);
    io(t.BranchLineSpacing);
    io(t.LeftBranchLength);
    io(t.RightBranchLength);
    io(t.LeftFirstSprinklerDistance);
    io(t.RightFirstSprinklerDistance);
    io(t.LeftSprinklerSpacing);
    io(t.RightSprinklerSpacing);
    // Has to pass through io like the rest, or SprinklerArea would be read from its bytes.
    io(t.TreeSpare);
    io(t.SprinklerArea);
}

template <typename IO, typename G>
void GridFields(IO& io, G& g)
{
    io(g.PerimeterDiameter);
    io(g.PerimeterMaterial);
    io(g.PerimeterTypeGroup);
    io(g.BranchDiameter);
    io(g.BranchMaterial);
    io(g.BranchTypeGroup);
    io(g.Elevation);
    io(g.KFactor);
    io(g.AreaGroup);
    io(g.NumberingIncrement);
    io(g.SourceNode);
    io(g.SourceEntryPoint);
    io(g.FirstBranchDistance);
    io(g.BranchLineSpacing);
    io(g.BranchLineCount);
    io(g.PerimeterToFirstSprinkler);
    io(g.SprinklerSpacing);
    io(g.SprinklersPerBranch);
    io(g.LastSprinklerToPerimeter);
    io(g.SprinklerArea);
}

// This record also carries a count that shapes the file: UniquePipeSectionCount says how many
// result records follow directly behind it.
template <typename IO, typename C>
void CalculationFields(IO& io, C& c)
{
    io(c.CalculationComment);
    io(c.MinHMDPressure);
    io(c.MinDesiredDensity);
    io(c.InflowNodes);
    io(c.InflowResidualPressure);
    io(c.MaxNodePressureImbalance);
    io(c.UseMaxImbalance);
    io(c.AverageNodePressureImbalance);
    io(c.UseAverageImbalance);
    io(c.InitialDampingFactor);
    io(c.MinimumDampingFactor);
    io(c.DemandMode);
    io(c.SupplyMode);
    io(c.AutomaticPeaking);
    io(c.UseResidualPressureEstimates);
    io(c.MaxAllowableWaterVelocity);
    io(c.MaxAllowableFrictionLoss);
    io(c.MinDiameterForTypeGroup);
    io(c.MaxDiameterForTypeGroup);
    io(c.InflowNodeList);
    io(c.InflowPressureList);
    io(c.UniquePipeSectionCount);
    io(c.FlowingSprinklers);
    io(c.MaxVelocity);
    io(c.MaxVelocityPipe);
    io(c.SprinklerFlow);
    io(c.NonSprinklerFlow);
    io(c.MatrixElementCount);
    io(c.HMDNode);
    io(c.HMDResidualPressure);
    io(c.HMDFlow);
    io(c.RequiredResidualPressure);
    io(c.DemandFlow);
    io(c.PumpFlows);
    io(c.PumpPressures);
    io(c.PumpCoefficients);
    io(c.PumpHeadUnits);
    io(c.PumpListIndex);
    io(c.PumpDataChanged);
    io(c.ConvergeToFlowImbalance);
    io(c.WarnNonAutosizedFrictionLoss);
    io(c.NoDiameterIncreaseDownstream);
}

// One record per pipe result. A template load steps over these records without decoding them, as
// it does with nodes and calculation pipes.
template <typename IO, typename R>
void ResultFields(IO& io, R& r)
{
    io(r.ResultBegNode);
    io(r.ResultEndNode);
    io(r.ResultBegKFactor);
    io(r.ResultEndKFactor);
    io(r.ResultBegElevation);
    io(r.ResultEndElevation);
    io(r.ResultBegSprinklerFlow);
    io(r.ResultEndSprinklerFlow);
    io(r.ResultBegPressure);
    io(r.ResultEndPressure);
    io(r.ResultNominalDiameter);
    io(r.ResultInsideDiameter);
    io(r.ResultCValue);
    io(r.ResultFlowRate);
    io(r.ResultVelocity);
    io(r.ResultFrictionLossPerFoot);
    io(r.ResultStdFittings);
    io(r.ResultPipeType);
    io(r.ResultLength);
    io(r.ResultFittingLength);
    io(r.ResultTotalLength);
    io(r.ResultFrictionLoss);
    io(r.ResultElevationPressure);
    io(r.ResultVelocityPressure);
    io(r.ResultDeviceLoss);
    io(r.ResultKind);
    io(r.ResultBegNonSprinklerFlow);
    io(r.ResultEndNonSprinklerFlow);
}

template <typename IO, typename N>
void NodeFields(IO& io, N& n)
{
    io(n.HeadPressure);
    io(n.NodeNumber);
    io(n.Elevation);
    io(n.KFactor);
    io(n.IsSprinkler);
    io(n.Area);
    io(n.NonSprinklerFlow);
    io(n.Pressure);
    io(n.SprinklerFlow);
    io(n.AreaGroup);
    io(n.Density);
    io(n.FlowImbalance);
    io(n.AbsHandle);
}

template <typename IO, typename P>
void CalcPipeFields(IO& io, P& p)
{
    io(p.BegNode);
    io(p.EndNode);
    io(p.Length);
    io(p.TotalLength);
    io(p.PipeType);
    io(p.Material);
    io(p.MaterialDescription);
    io(p.DeviceLoss);
    io(p.NominalDiameter);
    io(p.InsideDiameter);
    io(p.FlowRate);
    io(p.Velocity);
    io(p.DiameterGiven);
    io(p.CValue);
    io(p.NonStdFittingLength);
    io(p.FittingCounts);
    io(p.FrictionLossPerFoot);
    io(p.StdFittings);
    io(p.FittingLength);
    io(p.ElevationPressure);
    io(p.VelocityPressure);
}

// ---- Writer ------------------------------------------------------------------------

class FileBuilder {
public:
    // Appends one record; false when its data do not fit.
    template <typename F>
    bool Add(F&& fill)
    {
        // A new writer for each record keeps one record's overflow from touching the next. Nothing
        // is appended until Fits() has been asked, so a refused record leaves bytes_ and records_
        // as they were.
        RecordWriter w(ProjectRecordLength);
        fill(w);
        if (!w.Fits()) return false;
        bytes_ += w.Bytes();
        ++records_;
        return true;
    }
    int Records() const { return records_; }
    // Moves the bytes out, so it is the last call to make on a builder.
    std::string Take() { return std::move(bytes_); }

private:
    std::string bytes_;
    int records_ = 0;
};

// Both ends are allowed: 0 is an empty table and MaxPipes a full one. Writer and reader share this
// test, so a count that can be saved can also be loaded.
bool CountFits(int count) { return count >= 0 && count <= MaxPipes; }

std::string FileName(const std::filesystem::path& p) { return p.filename().string(); }

}  // namespace

// The order of the Add calls must match Decode step by step. With 3 pipes, 2 results, 4 nodes and
// 3 calculation pipes, the pipe rows are records 7 to 9, the calculation record is 12, the results
// are 13 and 14, the two counts 15 and 16, the nodes 17 to 20, the calculation pipes 21 to 23, and
// InputsChanged is record 33.
std::optional<std::string> EncodeProjectFile(const Project& p, const ProgramState& state, std::string* reason)
{
    // Lets each failure be one return statement. The reason pointer may be null, in which case the
    // text is dropped and the caller sees just nullopt.
    auto refuse = [&](std::string why) -> std::optional<std::string> {
        if (reason) *reason = std::move(why);
        return std::nullopt;
    };
    const int n = p.PipeCount;
    // The result count has no record of its own; it is taken from the calculation record, where
    // the reader will look for it too.
    const int r = p.CalculationData.UniquePipeSectionCount;
    const int a = p.NodeCount;
    const int b = p.CalcPipeCount;
    struct Count {
        int value;
        const char* name;
    };
    // Checked before any table is indexed, and the first count out of range is the one reported.
    for (const Count& c :
         {Count{n, "pipes"}, Count{r, "pipe results"}, Count{a, "nodes"}, Count{b, "calculation pipes"}})
        if (!CountFits(c.value))
            return refuse("The project has " + std::to_string(c.value) + " " + c.name + "; a project holds 0 to " +
                          std::to_string(MaxPipes) + ".");
    // The tables must hold the records the counts name.
    if (p.PipeDataRows.size() <= static_cast<std::size_t>(n) || p.PipeResults.size() <= static_cast<std::size_t>(r) ||
        p.NodeTable.size() <= static_cast<std::size_t>(a) || p.CalcPipes.size() <= static_cast<std::size_t>(b))
        return refuse("The project's tables are smaller than its counts.");

    // Rows are numbered from 1 and slot 0 is not written, which is why the test above wants a size
    // greater than the count: 3 pipes need a table of at least 4 slots.
    FileBuilder f;
    f.Add([&](RecordWriter& w) { HeaderFields(w, p.ProjectHeader); });
    f.Add([&](RecordWriter& w) { ClientFields(w, p.ClientInfo); });
    f.Add([&](RecordWriter& w) { CompanyFields(w, p.CompanyInfo); });
    f.Add([&](RecordWriter& w) { BuildingFields(w, p.BuildingInfo); });
    f.Add([&](RecordWriter& w) { SystemFields(w, p.SystemData); });
    // Record 6 in every file: five fixed records come before it. The reader needs this number to
    // find anything after the pipe rows.
    f.Add([&](RecordWriter& w) { w(p.PipeCount); });
    for (int i = 1; i <= n; ++i)
        if (!f.Add([&](RecordWriter& w) { PipeRowFields(w, p.PipeDataRows[i]); }))
            return refuse("Pipe " + std::to_string(i) +
                          " does not fit its record of the project file: its texts are too long.");
    f.Add([&](RecordWriter& w) { TreeFields(w, p.TreeBuilder); });
    f.Add([&](RecordWriter& w) { GridFields(w, p.GridBuilder); });
    f.Add([&](RecordWriter& w) { CalculationFields(w, p.CalculationData); });
    for (int i = 1; i <= r; ++i)
        if (!f.Add([&](RecordWriter& w) { ResultFields(w, p.PipeResults[i]); }))
            return refuse("Pipe result " + std::to_string(i) + " does not fit its record of the project file.");
    // Both counts come before both tables, so the reader can work out the length of the rest of
    // the file before it decodes a single node.
    f.Add([&](RecordWriter& w) { w(p.NodeCount); });
    f.Add([&](RecordWriter& w) { w(p.CalcPipeCount); });
    for (int i = 1; i <= a; ++i) f.Add([&](RecordWriter& w) { NodeFields(w, p.NodeTable[i]); });
    for (int i = 1; i <= b; ++i)
        if (!f.Add([&](RecordWriter& w) { CalcPipeFields(w, p.CalcPipes[i]); }))
            return refuse("Calculation pipe " + std::to_string(i) + " does not fit its record of the project file.");
    // Each imbalance takes a whole record to itself, four in a row.
    for (double v : p.FinalImbalances) f.Add([&](RecordWriter& w) { w(v); });
    f.Add([&](RecordWriter& w) { w(p.RealFirstInflowNodeNumber); });
    f.Add([&](RecordWriter& w) { w(state.UnitSystem); });
    // These three names and the flag after them are written whatever version the header gives. The
    // reader takes the names only above version number 60115 and the flag only above 60117.
    for (const std::string* name : {&p.CpldName, &p.CpldLongAbbreviation, &p.CpldShortAbbreviation})
        if (!f.Add([&](RecordWriter& w) { w(*name); }))
            return refuse("The device name \"" + *name + "\" is too long for the project file.");
    f.Add([&](RecordWriter& w) { w(state.InputsChanged); });
    return f.Take();
}

FileResult WriteProjectFile(const Project& project, const ProgramState& state,
                            const std::filesystem::path& workingFilePath, MessageSink& messages,
                            const FileWriter& writer)
{
    // Refusals up to the encoding return errorNumber 0 with a text and show nothing, so it is for
    // the caller to tell the user. Failures of the writer itself are shown here.
    if (Trim(workingFilePath.string()).empty())
        return FileResult{false, 0, "No working copy is named for the project."};
    std::string reason;
    std::optional<std::string> bytes = EncodeProjectFile(project, state, &reason);
    if (!bytes) return FileResult{false, 0, reason};

    // The message shown keeps its words; the result keeps the writer's reason.
    FileResult r = writer(workingFilePath, *bytes);
    // From here on the encoding was good and the file operation failed. The result goes back
    // unchanged after the message, so the caller can still tell number 61 from other errors.
    if (r.ok) return r;
    if (r.errorNumber == 61)
        messages.Show(
            {"An error occured while updating your project.  The disk or directory that you are using is "
             "full or corrupted, so you must change directories or free up disk space in order to access "
             "this file.",
             ProjectFileErrorTitle, MessageIcon::Information});
    else
        messages.Show(
            {"An error occured while updating your project.  Your latest changes could not be written to "
             "its working copy." +
                 (r.message.empty() ? std::string() : "\n" + r.message),
             ProjectFileErrorTitle, MessageIcon::Information});
    return r;
}

// ProgramVersion 60118 gives text "60118" and number 60118: device names and InputsChanged are
// then read, while ExteriorHoseFlow is set to 0 because 60118 is below 60121. A value such as
// 50300 leaves text empty and number 0, and all three Has tests answer false.
ProjectFileVersion ProjectFileVersion::Of(const ProjectHeaderRecord& header)
{
    ProjectFileVersion v;
    const std::int64_t raw = header.ProgramVersion != 0 ? header.ProgramVersion : header.OldProgramVersion;
    std::string text = std::to_string(raw);
    if (!text.empty() && text[0] == '6') {
        v.text = text;
        v.number = raw;
    }
    return v;
}

// ---- Reader ------------------------------------------------------------------------

namespace {

// The records of a file image; a record counts only when all its 1000 bytes are there.
class ProjectFileImage {
public:
    // Keeps a view and copies nothing, so the bytes must outlive the image and each Record taken
    // from it.
    explicit ProjectFileImage(std::string_view bytes) : bytes_(bytes) {}

    // The division drops an incomplete tail: 2,500 bytes count as 2 records.
    int Records() const { return static_cast<int>(bytes_.size() / ProjectRecordLength); }
    bool Has(int k) const { return k >= 1 && k <= Records(); }
    // Records are numbered from 1, so record 3 is bytes 2000 to 2999. Ask Has(k) first: k is not
    // checked here, and 0 would wrap round to a huge offset.
    std::string_view Record(int k) const { return bytes_.substr((k - 1) * ProjectRecordLength, ProjectRecordLength); }

private:
    std::string_view bytes_;
};

// A stand-in for the project while a file is checked: the same field names,
// but each table is one slot that every record of it passes through.
template <typename T>
struct OneSlot {
    T item;
    // The index is ignored and every row overwrites the one before. That is enough for checking,
    // since Decode does not go back to an earlier row.
    T& operator[](std::size_t) { return item; }
};

// Decode is compiled against this type as well as against Project, so each member Decode names
// must exist here under the same name. The counts are 16-bit because ReadCount fills them through
// a std::int16_t reference.
struct ScratchProject {
    ProjectHeaderRecord ProjectHeader;
    ClientRecord ClientInfo;
    CompanyRecord CompanyInfo;
    BuildingRecord BuildingInfo;
    SystemDataRecord SystemData;
    CalculationRecord CalculationData;
    TreeBuilderRecord TreeBuilder;
    GridBuilderRecord GridBuilder;
    OneSlot<PipeDataRow> PipeDataRows;
    OneSlot<PipeResultRecord> PipeResults;
    OneSlot<NodeRecord> NodeTable;
    OneSlot<CalcPipeRecord> CalcPipes;
    std::int16_t PipeCount = 0;
    std::int16_t CalcPipeCount = 0;
    std::int16_t NodeCount = 0;
    std::int16_t RealFirstInflowNodeNumber = 0;
    std::array<double, 4> FinalImbalances{};
    std::string CpldName;
    std::string CpldLongAbbreviation;
    std::string CpldShortAbbreviation;
};

// Reads a file image into a project (or a scratch project), checking each
// record as it goes. The first fault ends it with a description in error.
template <typename Model>
class ProjectFileDecoder {
public:
    // Holds references to the image and the model, so both must live as long as the decoder.
    ProjectFileDecoder(const ProjectFileImage& image, Model& p) : img_(image), p_(p) {}

    std::string error;
    // These two belong to ProgramState and not to the project, so they wait here until the caller
    // has a fully decoded file and copies them over.
    std::int16_t unitSystem = 0;
    std::int16_t inputsChanged = 0;

    // Walks the records in file order with k as the number of the next one to read. A false return
    // leaves the model partly filled, which is why the real project is decoded only after a
    // scratch pass over the same image. The scratch pass must get the same loadingTemplate value,
    // because that decides which records are looked at.
    bool Decode(bool loadingTemplate)
    {
        if (img_.Records() < 6) return Fail("it is too short to hold the records of a project");
        if (!Read(
                1, [&](RecordReader& io) { HeaderFields(io, p_.ProjectHeader); }, "the project header"))
            return false;
        if (!Read(
                2, [&](RecordReader& io) { ClientFields(io, p_.ClientInfo); }, "the client record"))
            return false;
        if (!Read(
                3, [&](RecordReader& io) { CompanyFields(io, p_.CompanyInfo); }, "the company record"))
            return false;
        if (!Read(
                4, [&](RecordReader& io) { BuildingFields(io, p_.BuildingInfo); }, "the building record"))
            return false;
        if (!Read(
                5, [&](RecordReader& io) { SystemFields(io, p_.SystemData); }, "the system data"))
            return false;

        // Example: with 3 pipes k is 7 after the count, rows are 7 to 9, tree 10, grid 11 and
        // calculation 12, so the length test below asks for record 7 + 3 + 2 = 12.
        int k = 6;
        std::int16_t n = 0;
        if (!ReadCount(k++, n, "pipes")) return false;
        p_.PipeCount = n;
        // Check that the whole sequence is there before reading the rows, so that
        // a short file is reported as such and not as a damaged row.
        if (!img_.Has(k + n + 2)) return Ends(k + n + 2);
        for (int i = 1; i <= n; ++i, ++k)
            if (!Read(
                    k, [&](RecordReader& io) { PipeRowFields(io, p_.PipeDataRows[i]); }, "pipe " + std::to_string(i)))
                return false;

        if (!Read(
                k++, [&](RecordReader& io) { TreeFields(io, p_.TreeBuilder); }, "the tree builder record"))
            return false;
        if (!Read(
                k++, [&](RecordReader& io) { GridFields(io, p_.GridBuilder); }, "the grid builder record"))
            return false;
        if (!Read(
                k++, [&](RecordReader& io) { CalculationFields(io, p_.CalculationData); }, "the calculation record"))
            return false;

        // The count must be tested before it is used as a loop bound and as an index into
        // PipeResults. It came from the record just read, hence k - 1 in the message.
        const int r = p_.CalculationData.UniquePipeSectionCount;
        if (!CountFits(r)) return BadCount(k - 1, r, "pipe results");
        // Covers the results and the two count records behind them: with k at 13 and 2 results,
        // the counts are records 15 and 16, and 13 + 2 + 1 = 16.
        if (!img_.Has(k + r + 1)) return Ends(k + r + 1);
        for (int i = 1; i <= r; ++i, ++k) {
            // The loop still advances k, so the records behind the results are found in their
            // right places. Since the rows are not decoded, a faulty text in one of them does not
            // refuse a template.
            if (loadingTemplate) continue;
            if (!Read(
                    k, [&](RecordReader& io) { ResultFields(io, p_.PipeResults[i]); },
                    "pipe result " + std::to_string(i)))
                return false;
        }

        if (!ReadCount(k++, p_.NodeCount, "nodes")) return false;
        if (!ReadCount(k++, p_.CalcPipeCount, "calculation pipes")) return false;
        const int a = p_.NodeCount;
        const int b = p_.CalcPipeCount;
        // Counts what every version must hold after the two tables: four imbalances, the first
        // inflow node and the unit system. With k at 17, 4 nodes and 3 calculation pipes, the unit
        // system is record 29 = 17 + 4 + 3 + 5. Device names and the flag are left out because
        // older files may end here.
        if (!img_.Has(k + a + b + 5)) return Ends(k + a + b + 5);
        for (int i = 1; i <= a; ++i, ++k) {
            if (loadingTemplate) continue;
            if (!Read(
                    k, [&](RecordReader& io) { NodeFields(io, p_.NodeTable[i]); }, "node " + std::to_string(i)))
                return false;
        }
        for (int i = 1; i <= b; ++i, ++k) {
            if (loadingTemplate) continue;
            if (!Read(
                    k, [&](RecordReader& io) { CalcPipeFields(io, p_.CalcPipes[i]); },
                    "calculation pipe " + std::to_string(i)))
                return false;
        }

        for (double& v : p_.FinalImbalances)
            if (!Read(
                    k++, [&](RecordReader& io) { io(v); }, "the final imbalances"))
                return false;
        if (!Read(
                k++, [&](RecordReader& io) { io(p_.RealFirstInflowNodeNumber); }, "the first inflow node"))
            return false;
        if (!Read(
                k++, [&](RecordReader& io) { io(unitSystem); }, "the unit system"))
            return false;

        const ProjectFileVersion version = ProjectFileVersion::Of(p_.ProjectHeader);
        // Cleared first so that a file without device names does not keep those of the project
        // loaded before; the caller then puts in the defaults.
        p_.CpldName.clear();
        p_.CpldLongAbbreviation.clear();
        p_.CpldShortAbbreviation.clear();
        inputsChanged = 0;
        if (version.HasDeviceNames()) {
            // These records lie beyond the length test above, so Read's own check for a missing
            // record is what catches a file that ends among them.
            for (std::string* name : {&p_.CpldName, &p_.CpldLongAbbreviation, &p_.CpldShortAbbreviation})
                if (!Read(
                        k++, [&](RecordReader& io) { io(*name); }, "the device names"))
                    return false;
            if (version.HasInputsChanged())
                if (!Read(
                        k++, [&](RecordReader& io) { io(inputsChanged); }, "the changed-inputs flag"))
                    return false;
        }
        // Older files may hold anything in this field's bytes, so the value read with the system
        // data is replaced once the version is known.
        if (!version.HasExteriorHoseFlow()) p_.SystemData.ExteriorHoseFlow = 0;
        return true;
    }

private:
    // Returns false so that a check can end with "return Fail(...)". The text is a clause without
    // capital or full stop, because DamagedMessage puts it in the middle of a sentence.
    bool Fail(std::string why)
    {
        error = std::move(why);
        return false;
    }
    bool Ends(int k) { return Fail("the file ends before record " + std::to_string(k)); }
    bool BadCount(int k, int value, const char* what)
    {
        return Fail("record " + std::to_string(k) + " gives " + std::to_string(value) + " " + what +
                    ", where a project holds 0 to " + std::to_string(MaxPipes));
    }

    // Tests that the record exists before taking it, and asks Ok() after all fields have passed,
    // so one test covers the whole record. By then the fields have been assigned, even when the
    // answer is false.
    bool Read(int k, const std::function<void(RecordReader&)>& fields, const std::string& what)
    {
        if (!img_.Has(k)) return Ends(k);
        RecordReader io(img_.Record(k));
        fields(io);
        if (!io.Ok())
            return Fail("the texts of " + what + " (record " + std::to_string(k) + ") run past the end of the record");
        return true;
    }

    // A count record holds its Integer and the blanks of an empty record.
    bool ReadCount(int k, std::int16_t& count, const char* what)
    {
        if (!Read(
                k, [&](RecordReader& io) { io(count); }, what))
            return false;
        const std::string_view rec = img_.Record(k);
        // The integer takes bytes 0 and 1, and the other 998 must be blanks. This catches a file
        // whose records are out of step, where some other record stands in the count's place and
        // its first two bytes could pass for a plausible number.
        if (rec.find_first_not_of(' ', 2) != std::string_view::npos)
            return Fail("record " + std::to_string(k) + " should hold the number of " + what + " and does not");
        if (!CountFits(count)) return BadCount(k, count, what);
        return true;
    }

    const ProjectFileImage& img_;
    Model& p_;
};

// Reads a whole file of at most 4100 x 1000 = 4,100,000 bytes and rewords a failure so that it
// names the path. The error number is kept, and showing the message is left to the caller.
FileResult ReadImage(const std::filesystem::path& path, std::string& bytes)
{
    const std::size_t cap = static_cast<std::size_t>(ProjectFileMaxRecords) * ProjectRecordLength;
    // The file judged is the file read: no link of another user's turns the read.
    ReadFacts facts;
    FileResult r = ReadFileNoForeignLinks(path, bytes, cap, &facts);
    if (r.ok) return r;
    const std::string named = "The project file \"" + path.string() + "\"";
    // Number 53 is the missing file. The next branch is for a file that was refused, the last for
    // one that failed during reading.
    if (r.errorNumber == 53)
        r.message = named + " was not found.";
    else if (facts.linkRefused || facts.judgedUnfit)
        r.message = named + " cannot be opened: " + r.message;
    else
        r.message = named + " could not be read: " + r.message;
    return r;
}

// Adds the full stop and the closing sentence itself, so the reason must come without one.
std::string DamagedMessage(const std::string& fileName, const std::string& why)
{
    return "The file \"" + fileName + "\" is damaged or is not a project file: " + why + "." + ProjectNotOpenedText;
}

}  // namespace

// A failure to get the bytes is shown here and a damaged content is shown by ReadProjectFileBytes,
// so the user sees one message in either case and the caller need not show another.
FileResult ReadProjectFile(Project& project, ProgramState& state, const std::filesystem::path& workingFilePath,
                           MessageSink& messages, const std::string& shownName)
{
    std::string bytes;
    FileResult r = ReadImage(workingFilePath, bytes);
    if (!r.ok) {
        messages.Show({r.message, ProjectFileErrorTitle, MessageIcon::Exclamation});
        return r;
    }
    return ReadProjectFileBytes(project, state, bytes, shownName.empty() ? FileName(workingFilePath) : shownName,
                                messages);
}

FileResult ReadProjectFileBytes(Project& project, ProgramState& state, std::string_view bytes,
                                const std::string& fileName, MessageSink& messages)
{
    // Bytes past the largest size are cut off rather than refused; the count tests in Decode work
    // on what remains.
    if (bytes.size() > static_cast<std::size_t>(ProjectFileMaxRecords) * ProjectRecordLength)
        bytes = bytes.substr(0, static_cast<std::size_t>(ProjectFileMaxRecords) * ProjectRecordLength);
    const ProjectFileImage image(bytes);
    const bool loadingTemplate = state.LoadingTemplate != 0;

    // First the whole file is checked against a scratch project; only a file
    // that passes is read into the project, so a refused file touches nothing.
    ScratchProject scratch;
    ProjectFileDecoder<ScratchProject> check(image, scratch);
    if (!check.Decode(loadingTemplate)) {
        FileResult r{false, 0, DamagedMessage(fileName, check.error)};
        messages.Show({r.message, ProjectFileErrorTitle, MessageIcon::Exclamation});
        return r;
    }

    // The project is changed from here on, and there is no failing return after this point.
    Project& next = project;
    // The decoder writes to rows 1 up to the file's counts without testing the table size, and
    // those counts may be as high as MaxPipes, so the room must be there before it runs.
    if (next.PipeDataRows.size() < MaxPipes + 2 || next.PipeResults.size() < MaxPipes + 2 ||
        next.NodeTable.size() < MaxPipes + 2 || next.CalcPipes.size() < MaxPipes + 2)
        next.ResizeProjectArrays();
    ProjectFileDecoder<Project> decoder(image, next);
    decoder.Decode(loadingTemplate);  // cannot fail: the same bytes passed the check

    // Material codes above MaterialFirePump are replaced by 4, so later code does not meet a code
    // beyond that range.
    for (int i = 1; i <= next.PipeCount; ++i)
        if (next.PipeDataRows[i].Material > MaterialFirePump) next.PipeDataRows[i].Material = 4;
    // Must follow the decoding: both the first unused row and the default material come from the
    // file just read.
    for (int i = next.PipeCount + 1; i <= MaxPipes; ++i)
        next.PipeDataRows[i].Material = next.SystemData.DefaultPipeMaterial;

    std::int16_t unitSystem = decoder.unitSystem;
    // Values 0 to 2 are kept; -1 or 3, for example, becomes 0 instead of refusing the file.
    if (unitSystem < 0 || unitSystem > 2) unitSystem = 0;
    // Applies both to older files, whose names Decode left empty, and to newer files that hold
    // blanks.
    if (Trim(next.CpldName).empty()) next.CpldName = DefaultCpldName;
    if (Trim(next.CpldLongAbbreviation).empty()) next.CpldLongAbbreviation = DefaultCpldLongAbbreviation;
    if (Trim(next.CpldShortAbbreviation).empty()) next.CpldShortAbbreviation = DefaultCpldShortAbbreviation;
    RegionalSettingsAdjustment(next, state.DecimalChar);

    // The state is left alone until here, so a refused file leaves its unit system and flag as
    // they were. The flag must be set before the test below reads it.
    state.UnitSystem = unitSystem;
    state.InputsChanged = decoder.inputsChanged;
    // The file holds one copy of the inputs: they are its answers' own only
    // while no input changed since the run.
    if (state.InputsChanged == 0 && HasCalculationResults(next))
        KeepRunInputs(next);
    else
        next.Run.reset();
    return FileResult{true, 0, {}};
}

// Needs just five whole records, where a full load asks for at least six. It shows no message,
// unlike ReadProjectFile.
FileResult ReadProjectHeaderRecords(Project& project, const std::filesystem::path& path)
{
    std::string bytes;
    FileResult r = ReadImage(path, bytes);
    if (!r.ok) return r;
    ProjectFileImage image(bytes);
    if (!image.Has(5)) return FileResult{false, 0, DamagedMessage(FileName(path), "the file ends before record 5")};
    // The records are decoded into copies and assigned together at the end. The copies start from
    // the project's present values, so a member that the layouts do not mention keeps its value.
    ProjectHeaderRecord header = project.ProjectHeader;
    ClientRecord client = project.ClientInfo;
    CompanyRecord company = project.CompanyInfo;
    BuildingRecord building = project.BuildingInfo;
    SystemDataRecord system = project.SystemData;
    RecordReader r1(image.Record(1)), r2(image.Record(2)), r3(image.Record(3)), r4(image.Record(4)),
        r5(image.Record(5));
    HeaderFields(r1, header);
    ClientFields(r2, client);
    CompanyFields(r3, company);
    BuildingFields(r4, building);
    SystemFields(r5, system);
    project.ProjectHeader = header;
    project.ClientInfo = client;
    project.CompanyInfo = company;
    project.BuildingInfo = building;
    project.SystemData = system;
    return FileResult{true, 0, {}};
}

std::optional<ProjectHeaderRecord> DecodeProjectHeaderRecord(std::string_view record)
{
    if (record.size() > ProjectRecordLength) record = record.substr(0, ProjectRecordLength);
    // 41 bytes give nullopt, while 42 are enough to go on with blanks for the rest.
    if (record.size() < 2 + 40) return std::nullopt;
    // Blanks stand for what a short record lacks, as the writer fills records.
    std::string full(record);
    full.resize(ProjectRecordLength, ' ');
    ProjectHeaderRecord h;
    RecordReader r(full);
    // The reader works on the padded copy, so full has to stay alive until this is done.
    HeaderFields(r, h);
    // A record that ends before the version carries none.
    if (record.size() < r.Position()) h.ProgramVersion = 0;
    return h;
}

// Compares contents only, so dates and sizes play no part. A doubt about either file counts as a
// change, while a project without a path yet has nothing to differ from.
bool HasProjectFileChanged(const std::filesystem::path& workingFilePath, const std::filesystem::path& projectFilePath)
{
    if (Trim(projectFilePath.string()).empty()) return false;
    const std::size_t cap = static_cast<std::size_t>(ProjectFileMaxRecords) * ProjectRecordLength;
    std::string a, b;
    if (!CheckFileToRead(workingFilePath, cap).ok || !CheckFileToRead(projectFilePath, cap).ok) return true;
    if (!ReadWholeFile(workingFilePath, a, cap).ok || !ReadWholeFile(projectFilePath, b, cap).ok) return true;

    // Only the first 640 bytes of a record are compared: the largest record ends there.
    constexpr std::size_t compared = 640;
    // A record past the end of its file comes back as zero bytes, and a cut-off one is filled up
    // with them: for a file of 2,500 bytes, i = 2 starts at 2000 and copies 500. Files of
    // different length can therefore be compared without a separate test.
    auto recordOf = [](const std::string& file, int i) {
        std::string rec(ProjectRecordLength, '\0');
        const std::size_t start = static_cast<std::size_t>(i) * ProjectRecordLength;
        if (start < file.size()) {
            const std::size_t n = std::min(ProjectRecordLength, file.size() - start);
            rec.replace(0, n, file, start, n);
        }
        return rec;
    };
    auto allZero = [](const std::string& rec) { return rec.find_first_not_of('\0') == std::string::npos; };
    for (int i = 0; i < ProjectFileMaxRecords; ++i) {
        const std::string ra = recordOf(a, i);
        const std::string rb = recordOf(b, i);
        // If one file has 25 records and the other 26, index 25 sets zero bytes against a real
        // record, whose unused bytes are blanks, and the answer is true.
        if (ra.compare(0, compared, rb, 0, compared) != 0) return true;
        // Zero bytes on both sides mean that both files have ended, since written records are
        // filled with blanks. Two equal files of 25 records stop at index 25 instead of running to
        // 4100.
        if (allZero(ra) && allZero(rb)) break;
    }
    return false;
}

}  // namespace quella
