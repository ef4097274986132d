#pragma once
// The in-memory model of the one open project: its records, the pipe network and
// the engine's tables. Everything is stored in US units (psi, gpm, ft, inch, ft²,
// gpm/ft², fps); the unit system only changes what the windows show.
//
// Kinds: Integer = int16_t, Long = int32_t, Single = float, Double = double,
// Text(n) = FixedText<n>, Text = std::string (UTF-8). Flags are -1 true / 0 false,
// check-box states 1 checked / 0 unchecked; each field says which it holds.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/fixedtext.h"

namespace quella {

// Capacity of every network array: the one capacity rule of the program.
inline constexpr int MaxPipes = 1000;

// Node number that the engine's tables use for the system inflow node.
inline constexpr int InflowNodeNumber = 10000;

inline constexpr const char* VersionText = "6.0.300";

// The version text with its dots removed, read as a number (6.0.300 gives 60300).
std::int32_t ProgramVersionNumber(const std::string& versionText = VersionText);

struct ProjectHeaderRecord {
    std::int16_t OldProgramVersion = 0;
    FixedText<40> Title;
    FixedText<40> DesignedBy;
    FixedText<40> Date;
    FixedText<40> CodeReference;
    FixedText<40> ApprovingAgency;
    FixedText<200> Comment;
    std::int16_t PrintComment = 0;  // Check
    std::int32_t ProgramVersion = 0;
};

struct ClientRecord {
    FixedText<40> Name;
    FixedText<40> Address;
    FixedText<40> CityStateZip;
    FixedText<40> Phone;
    FixedText<40> Fax;
    FixedText<200> Comment;
    std::int16_t PrintComment = 0;  // Check
};

struct CompanyRecord {
    FixedText<40> Name;
    FixedText<40> Representative;
    FixedText<40> Address;
    FixedText<40> CityStateZip;
    FixedText<40> Phone;
    FixedText<40> Fax;
    FixedText<200> Comment;
    std::int16_t PrintComment = 0;  // Check
};

struct BuildingRecord {
    FixedText<40> Name;
    FixedText<40> Owner;
    FixedText<40> Contact;
    FixedText<40> Address;
    FixedText<40> CityStateZip;
    FixedText<40> Phone;
    FixedText<40> Fax;
    FixedText<200> Comment;
    std::int16_t PrintComment = 0;  // Check
};

struct SystemDataRecord {
    float InRackSprinklerAllowance = 0;    // gpm
    float InsideHoseStreamAllowance = 0;   // gpm
    float OutsideHoseStreamAllowance = 0;  // gpm
    std::int16_t DefaultPipeMaterial = 0;  // 1..50
    float DefaultKFactor = 0;              // what "Dflt" stands for
    FixedText<40> SprinklerMake;
    std::int16_t TemperatureRating = 0;
    FixedText<40> SprinklerModel;
    FixedText<40> SprinklerSize;
    float LaborRate = 0;
    float OtherLaborHours = 0;
    float OtherMaterialCosts = 0;
    FixedText<200> SystemComment;
    std::int16_t SystemPrintComment = 0;  // Check
    FixedText<40> HazardDescription;
    float AreaOfSprinklerOperation = 0;  // ft²
    FixedText<10> SprinklerSystemType;   // "WET", "Wet", "Dry"
    float MinimumDesiredDensity = 0;     // gpm/ft²
    float MaximumAreaPerSprinkler = 0;   // ft²
    FixedText<40> HydrantTestDate;
    FixedText<40> SourceOfInformation;
    FixedText<40> HydrantID;
    float HydrantElevation = 0;  // ft
    // Two hydrant test sets in file order: 0 without, 1 with an exterior hose
    // flowing. In the file the calculated pair lies between set 0 and set 1.
    std::array<float, 2> TestStaticPressure{};    // psi
    std::array<float, 2> TestResidualPressure{};  // psi
    std::array<float, 2> TestFlowRate{};          // gpm
    float CalculatedResidualPressure = 0;         // psi, written by the engine
    float CalculatedFlowRate = 0;                 // gpm, written by the engine
    std::int16_t ExteriorHoseFlow = 0;            // gpm
    FixedText<9> PrimaryTypeOfDischarge;          // "Sprinkler" or "Hose"
};

struct CalculationRecord {
    FixedText<100> CalculationComment;
    float MinHMDPressure = 0;     // psi
    float MinDesiredDensity = 0;  // gpm/ft²
    std::array<std::int16_t, 3> InflowNodes{};
    std::array<double, 3> InflowResidualPressure{};    // psi
    double MaxNodePressureImbalance = 0;               // psi
    std::int16_t UseMaxImbalance = 0;                  // Flag
    double AverageNodePressureImbalance = 0;           // psi
    std::int16_t UseAverageImbalance = 0;              // Flag
    std::int16_t InitialDampingFactor = 0;             // 1..100
    std::int16_t MinimumDampingFactor = 0;             // 1..100
    std::int16_t DemandMode = 0;                       // Flag
    std::int16_t SupplyMode = 0;                       // Flag
    std::int16_t AutomaticPeaking = 0;                 // Check
    std::int16_t UseResidualPressureEstimates = 0;     // Check
    double MaxAllowableWaterVelocity = 0;              // fps
    double MaxAllowableFrictionLoss = 0;               // psi per 100 ft
    std::array<double, 11> MinDiameterForTypeGroup{};  // inch, groups 0..10
    std::array<double, 11> MaxDiameterForTypeGroup{};  // inch, groups 0..10
    std::array<std::int16_t, 12> InflowNodeList{};     // further inflow nodes 1..12
    std::array<double, 12> InflowPressureList{};       // psi
    std::int16_t UniquePipeSectionCount = 0;
    std::int16_t FlowingSprinklers = 0;
    double MaxVelocity = 0;  // fps
    std::int16_t MaxVelocityPipe = 0;
    double SprinklerFlow = 0;     // gpm
    double NonSprinklerFlow = 0;  // gpm
    std::int16_t MatrixElementCount = 0;
    std::int16_t HMDNode = 0;
    double HMDResidualPressure = 0;            // psi
    double HMDFlow = 0;                        // gpm
    double RequiredResidualPressure = 0;       // psi, at the inflow
    double DemandFlow = 0;                     // gpm, at the inflow
    std::array<float, 5> PumpFlows{};          // gpm, curve points 1..5
    std::array<float, 5> PumpPressures{};      // psi
    std::array<double, 5> PumpCoefficients{};  // c0..c4 of P = c0 + c1 Q + ... + c4 Q⁴
    std::int16_t PumpHeadUnits = 0;
    std::int16_t PumpListIndex = 0;
    std::int16_t PumpDataChanged = 0;               // Flag
    std::int16_t ConvergeToFlowImbalance = 0;       // Check
    std::int16_t WarnNonAutosizedFrictionLoss = 0;  // Check
    std::int16_t NoDiameterIncreaseDownstream = 0;  // Check
};

struct TreeBuilderRecord {
    float CrossDiameter = 0;
    std::int16_t CrossMaterial = 0;
    std::int16_t CrossTypeGroup = 0;
    float BranchDiameter = 0;
    std::int16_t BranchMaterial = 0;
    std::int16_t BranchTypeGroup = 0;
    float Elevation = 0;
    float KFactor = 0;
    FixedText<6> AreaGroup;
    std::int16_t NumberingIncrement = 0;
    float MaxSpaceBetBranches = 0;
    float MaxSpaceBetSprinklers = 0;
    std::int16_t SourceNode = 0;
    std::int16_t ExitNode = 0;
    float CrossMainLength = 0;
    float BranchLineSpacing = 0;
    float LeftBranchLength = 0;
    float RightBranchLength = 0;
    float LeftFirstSprinklerDistance = 0;
    float RightFirstSprinklerDistance = 0;
    float LeftSprinklerSpacing = 0;
    float RightSprinklerSpacing = 0;
    std::int16_t TreeSpare = 0;
    double SprinklerArea = 0;
};

struct GridBuilderRecord {
    float PerimeterDiameter = 0;
    std::int16_t PerimeterMaterial = 0;
    std::int16_t PerimeterTypeGroup = 0;
    float BranchDiameter = 0;
    std::int16_t BranchMaterial = 0;
    std::int16_t BranchTypeGroup = 0;
    float Elevation = 0;
    float KFactor = 0;
    FixedText<6> AreaGroup;
    std::int16_t NumberingIncrement = 0;
    std::int16_t SourceNode = 0;
    float SourceEntryPoint = 0;
    float FirstBranchDistance = 0;
    float BranchLineSpacing = 0;
    std::int16_t BranchLineCount = 0;
    float PerimeterToFirstSprinkler = 0;
    float SprinklerSpacing = 0;
    std::int16_t SprinklersPerBranch = 0;
    float LastSprinklerToPerimeter = 0;
    float SprinklerArea = 0;
};

// Fitting letters in the order of FittingCounts: F 45° elbow, E 90° elbow,
// L long turn elbow, T tee or cross, B butterfly valve, G gate valve, C check valve.
inline constexpr int FittingKinds = 7;

// Device materials of a pipe row (1..50 are pipe library materials).
inline constexpr std::int16_t MaterialMeter = 51;
inline constexpr std::int16_t MaterialBackflowPreventer = 52;
inline constexpr std::int16_t MaterialNamedDevice = 53;
inline constexpr std::int16_t MaterialFirePump = 54;
// The loss of a fire pump that works on its curve (a row's MeterLoss, shown
// "Curve", and the calculation pipe's DeviceLoss); a new row starts with it.
inline constexpr float PumpCurveMarker = -4.0f;
// The diameter of a new row before one is chosen (shown as 0).
inline constexpr float NewRowDiameter = -4.0f;

// One pipe section with the node data of both its ends, as entered.
struct PipeDataRow {
    std::string BegNode;  // node number 1..9999 as text; empty in a slot not in use
    std::string EndNode;
    FixedText<6> BegKFactor;  // a number, "Dflt", "None" or "Inact"
    FixedText<6> EndKFactor;
    float BegElevation = 0;  // ft
    float EndElevation = 0;
    float BegPressureEstimate = 0;  // psi; a calculation writes the solved pressure here
    float EndPressureEstimate = 0;
    float BegSprinklerArea = 0;  // ft²
    float EndSprinklerArea = 0;
    FixedText<6> BegAreaGroup;
    FixedText<6> EndAreaGroup;
    float BegNonSprinklerFlow = 0;  // gpm
    float EndNonSprinklerFlow = 0;
    std::int16_t Active = 0;         // Flag
    std::int16_t Material = 0;       // 1..50 library, 51..54 devices
    float MeterLoss = 0;             // psi; PumpCurveMarker = "Curve"
    float Diameter = 0;              // inch
    std::int16_t DiameterGiven = 0;  // Flag: -1 fixed, 0 sized by the program
    float Length = 0;                // ft
    std::int16_t NonStdFittingLengthWhole = 0;
    std::array<std::int16_t, FittingKinds> FittingCounts{};
    std::string StdFittings;  // such as "2E3TL"
    float TotalEquivLength = 0;
    std::int16_t PipeType = 0;     // type group 0..10
    std::int16_t BegIsInflow = 0;  // 1: the beginning node is the first inflow node
    std::int16_t EndIsInflow = 0;
    float NonStdFittingLength = 0;
    FixedText<6> AbsHandle;

    bool operator==(const PipeDataRow&) const = default;
};

// The engine's copy of one pipe row, with the K-factor texts turned into numbers.
// Element i always stands for pipe row i; an inactive row keeps its place with
// empty node texts and Active 0.
struct CalcPipeRow {
    std::string BegNode;
    std::string EndNode;
    float BegKFactor = 0;
    float EndKFactor = 0;
    float BegElevation = 0;
    float EndElevation = 0;
    float BegPressureEstimate = 0;
    float EndPressureEstimate = 0;
    float BegSprinklerArea = 0;
    float EndSprinklerArea = 0;
    FixedText<6> BegAreaGroup;
    FixedText<6> EndAreaGroup;
    float BegNonSprinklerFlow = 0;
    float EndNonSprinklerFlow = 0;
    std::int16_t Active = 0;
    std::int16_t Material = 0;
    float MeterLoss = 0;
    float Diameter = 0;
    std::int16_t DiameterGiven = 0;
    float Length = 0;
    std::int16_t NonStdFittingLengthWhole = 0;
    std::array<std::int16_t, FittingKinds> FittingCounts{};
    std::string StdFittings;
    float TotalEquivLength = 0;
    std::int16_t PipeType = 0;
    std::int16_t BegIsInflow = 0;
    std::int16_t EndIsInflow = 0;
    float NonStdFittingLength = 0;
    FixedText<6> AbsHandle;
};

// A node of the solved network. 88 bytes in the project file.
struct NodeRecord {
    double HeadPressure = 0;       // psi on the common datum (pressure + 0.433 psi/ft)
    std::int16_t NodeNumber = 0;   // 1..9999; 10000 the system inflow node; 0 unused
    double Elevation = 0;          // ft
    double KFactor = 0;            // 0 = no outlet
    std::int16_t IsSprinkler = 0;  // -1 = has flowed as a sprinkler
    double Area = 0;               // ft²
    double NonSprinklerFlow = 0;   // gpm
    double Pressure = 0;           // psi
    double SprinklerFlow = 0;      // gpm
    FixedText<6> AreaGroup;
    double Density = 0;        // gpm/ft²
    double FlowImbalance = 0;  // gpm
    FixedText<6> AbsHandle;
};

// A pipe element (pipe section or device) of the solved network.
struct CalcPipeRecord {
    FixedText<6> BegNode;  // lower-numbered end ("10000" for the inflow node)
    FixedText<6> EndNode;
    double Length = 0;
    double TotalLength = 0;
    std::int16_t PipeType = 0;
    std::int16_t Material = 0;
    std::string MaterialDescription;
    double DeviceLoss = 0;  // psi; PumpCurveMarker marks a pump on its curve
    double NominalDiameter = 0;
    double InsideDiameter = 0;
    double FlowRate = 0;  // gpm
    double Velocity = 0;  // ft/s
    std::int16_t DiameterGiven = 0;
    double CValue = 0;
    double NonStdFittingLength = 0;
    std::array<std::int16_t, FittingKinds> FittingCounts{};
    double FrictionLossPerFoot = 0;
    std::string StdFittings;
    double FittingLength = 0;
    double ElevationPressure = 0;
    double VelocityPressure = 0;
};

// The result line of one unique pipe section. Carries the real inflow node
// number, never 10000.
struct PipeResultRecord {
    std::int16_t ResultBegNode = 0;
    std::int16_t ResultEndNode = 0;
    double ResultBegKFactor = 0;
    double ResultEndKFactor = 0;
    double ResultBegElevation = 0;
    double ResultEndElevation = 0;
    double ResultBegSprinklerFlow = 0;
    double ResultEndSprinklerFlow = 0;
    double ResultBegPressure = 0;
    double ResultEndPressure = 0;
    double ResultNominalDiameter = 0;
    double ResultInsideDiameter = 0;
    double ResultCValue = 0;
    double ResultFlowRate = 0;
    double ResultVelocity = 0;
    double ResultFrictionLossPerFoot = 0;
    std::string ResultStdFittings;
    std::int16_t ResultPipeType = 0;
    double ResultLength = 0;
    double ResultFittingLength = 0;
    double ResultTotalLength = 0;
    double ResultFrictionLoss = 0;
    double ResultElevationPressure = 0;
    double ResultVelocityPressure = 0;
    double ResultDeviceLoss = 0;
    std::int16_t ResultKind = 0;  // 1 pipe section, 2 device
    double ResultBegNonSprinklerFlow = 0;
    double ResultEndNonSprinklerFlow = 0;
};

// What the report counts in the pipe rows beside a run's answers.
struct PipeRowFigures {
    std::int16_t InactivePipes = 0;       // rows with both node numbers that are not active
    std::int16_t InactiveDischarges = 0;  // nodes whose K-factor reads "Inact"
    bool PumpRow = false;                 // an active fire pump row
    bool PumpOnCurve = false;             // that row works on the pump's curve
    float PumpRowLoss = 0;                // psi, its constant boost; 0 on its curve
};

// What a run read of the records that General Project Data and the
// calculation window keep, and what the report counts in the rows, as the
// run ended. Kept with its answers, so that what is printed beside them stays
// the run's whatever is edited since.
struct RunInputs {
    SystemDataRecord SystemData;
    CalculationRecord CalculationData;
    PipeRowFigures Rows;
};

// The one open project: records, network and the engine's stored tables.
// The program owns one and passes it by reference; every test makes a fresh one.
struct Project {
    ProjectHeaderRecord ProjectHeader;
    ClientRecord ClientInfo;
    CompanyRecord CompanyInfo;
    BuildingRecord BuildingInfo;
    SystemDataRecord SystemData;
    CalculationRecord CalculationData;
    TreeBuilderRecord TreeBuilder;
    GridBuilderRecord GridBuilder;

    // Index ranges 0..MaxPipes+1; slot 0 holds no data.
    std::vector<PipeDataRow> PipeDataRows;
    std::vector<CalcPipeRow> CalcPipeRows;
    std::vector<NodeRecord> NodeTable;
    std::vector<CalcPipeRecord> CalcPipes;
    std::vector<PipeResultRecord> PipeResults;

    std::int16_t PipeCount = 0;
    std::int16_t CalcPipeCount = 0;
    std::int16_t NodeCount = 0;
    std::int16_t RealFirstInflowNodeNumber = 0;
    std::array<double, 4> FinalImbalances{};

    // The inputs of the run whose answers the tables hold; none when they are
    // not known (no answers, or answers read from a file saved after its
    // inputs changed). Not stored: the project file holds one copy of them.
    std::optional<RunInputs> Run;

    // The device of material 53.
    std::string CpldName = "Alarm Check Valve";
    std::string CpldLongAbbreviation = "Alarm CV";
    std::string CpldShortAbbreviation = "ACV";

    // Units last shown by the units controls of the data windows.
    std::array<std::string, 10> PipeRowUnitNames;
    std::array<std::string, 8> CalculationUnitNames;
    std::array<std::string, 13> ProjectDataUnitNames;

    Project() { ResizeProjectArrays(); }

    // Allocates every network array to 0..MaxPipes+1, cleared. Records and counts
    // are not touched.
    void ResizeProjectArrays();
};

// Program-wide flags, owned next to the project and passed by reference.
struct ProgramState {
    std::int16_t InputsChanged = 0;          // Flag: inputs changed since the last calculation
    std::int16_t UnitSystem = 0;             // 0 US units, 1 SI
    std::string DecimalChar = ".";           // the locale's decimal character, "." or ","
    std::int16_t LoadingTemplate = 0;        // Flag: a new project is being filled from the template
    std::int16_t CalculationError = 0;       // 1 = the last calculation failed or must not run
    std::int16_t CalculationCancelled = 0;   // 1 after Cancel
    std::int16_t PumpCurveActive = 0;        // -1 = a fire pump works on its curve
    std::int16_t CalculationInProgress = 0;  // -1 during a run
    std::int16_t AutoSizeRequested = 0;      // -1 = pipes without a diameter are sized
};

// Puts the project into the state of a new, empty project; with
// state.LoadingTemplate set, clears only the network of a project just read from
// the template. A new project carries nothing over from the one before it.
void SetNewProjectDefaults(Project& project, const ProgramState& state);

// Drops what the calculations of the network worked out: the engine's tables
// and their counts, the results, the solver's carried state and the solution
// figures of the calculation record. The inputs stay.
void ClearNetworkResults(Project& project);

// The run flags belong to the calculations of one project: another project
// (File New, Open, Close) starts with none failed, cancelled, on a pump curve,
// under way or sizing.
void ResetRunFlags(ProgramState& state);

}  // namespace quella

namespace quella {
// After a project file was read: the K-factor texts of the pipe rows into the
// regional decimal convention, up to the first row without node numbers.
void RegionalSettingsAdjustment(Project& project, std::string_view decimalChar);
}  // namespace quella
