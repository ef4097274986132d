/*
 * Looks up text help topics in a parsed help file and keeps the fixed key lists that tell text
 * topics from list topics. Each section of the file names the keys it serves in one "keys" entry,
 * so a lookup scans the sections for the key and then builds the title, width and text from the
 * section found, with the text possibly borrowed from another section. The key lists and the focus
 * rule are plain tables, independent of the loaded file: a key added to a table gets no topic
 * until a section names it as well. Keys are compared exactly, including case.
 */
#include "help/core/help_topics.h"

#include <algorithm>
#include <sstream>

namespace quella::help {

namespace {

// Splits at any run of whitespace, so a key list may span several lines or use tabs: "A  B\nC"
// gives A, B and C. Empty or blank text gives no keys, and an empty string is never produced as a
// key.
std::vector<std::string> SplitKeys(const std::string& text)
{
    std::vector<std::string> keys;
    std::istringstream in(text);
    for (std::string k; in >> k;) keys.push_back(k);
    return keys;
}

}  // namespace

// Returns a pointer into file_.sections, not a copy, so it holds only while that container stays
// unchanged. An empty key matches nothing, because splitting never yields one.
const HelpSection* TopicCatalogue::SectionOf(std::string_view key) const
{
    // The first section in file order wins when two sections name the same key, so the order of
    // sections matters for duplicates. Whole keys are compared: "NodeNumber" is not found through
    // a longer key that contains it.
    for (const HelpSection& s : file_.sections) {
        for (const std::string& k : SplitKeys(s.Get("keys").value_or("")))
            if (k == key) return &s;
    }
    return nullptr;
}

// Returns nullopt only when no section names the key. A section without a title or text still
// gives a topic, with the missing part taken as empty, and a missing width is read as "third". The
// hose and si flags of the wording choose the variant of title and text, and its decimal character
// is passed on when the markers are resolved.
std::optional<TextTopic> TopicCatalogue::Find(std::string_view key, const HelpWording& w) const
{
    const HelpSection* s = SectionOf(key);
    if (!s) return std::nullopt;
    TextTopic t;
    t.title = ResolveMarkers(s->Variant("title", w.hose, w.si).value_or(""), w.decimalChar);
    t.width = ParseWidthClass(s->Get("width").value_or("third"));
    // A "like" entry holds a topic key, not a section name, and replaces only the text. If section
    // 1 serves X with like = Z and section 2 serves Z, Find("X") gives the title and width of
    // section 1 with the text of section 2. The link is followed once: a "like" in section 2 is
    // ignored. When Z is unknown the section's own text is used, but when section 2 exists without
    // a text the result is empty, with no return to section 1.
    const HelpSection* textFrom = s;
    if (auto like = s->Get("like")) {
        if (const HelpSection* other = SectionOf(*like)) textFrom = other;
    }
    t.text = ResolveMarkers(textFrom->Variant("text", w.hose, w.si).value_or(""), w.decimalChar);
    return t;
}

// Lists the keys the loaded file really serves, in file order and then in the order within each
// section. Duplicates are kept, although Find reaches only the first section for such a key.
std::vector<std::string> TopicCatalogue::Keys() const
{
    std::vector<std::string> keys;
    // The split result is a temporary that lives until the inner loop ends, so its strings can be
    // moved out instead of copied.
    for (const HelpSection& s : file_.sections)
        for (std::string& k : SplitKeys(s.Get("keys").value_or(""))) keys.push_back(std::move(k));
    return keys;
}

// Built once, on the first call, and returned by reference. The views point at string literals, so
// they stay valid after the call; a key built at run time must not be added here, as nothing would
// own its characters.
const std::vector<std::string_view>& TextWindowKeys()
{
    static const std::vector<std::string_view> keys{
        // Calculation window
        "CalculationDataAverageNodePressureImbalance", "CalculationDataCalculationMode",
        "CalculationDataNodalPressureImbalance", "CalculationDataResidualPressure",
        "CalculationDataInitialDampingFactor", "CalculationDataMaximumNodePressureImbalance",
        "CalculationDataMinimumDampingFactor", "CalculationDataMinHMDPressure", "CalculationDataOptions",
        "CalculationDataOscillationDampingFactor", "PipeSizingConstraintForTypeGroup",
        "CalculationDataMaximumAllowableFrictionalLoss", "CalculationDataMaximumAllowableWaterVelocity",
        // Pipe data window
        "EEPipeDataActive", "EEPipeDataNode", "EEPipeDataSprinklerElevation", "EEPipeDataNonSprinklerFlow",
        "EEPipeDataPressureEstimate", "EEPipeDataSprinklerArea", "EEPipeDataSprinklerGroup", "EEPipeDataEquivLength",
        "EEPipeDataMeterLoss", "EEPipeDataPipeLength", "EEPipeDataPipeType", "EEPipeDataGlobalNodeFrom",
        "EEPipeDataGlobalNodeTo", "GlobalNewSprkArea", "GlobalNodeCurrentValues", "GlobalPipeCurrentValues",
        "TreeNetworkData", "EEPipeDataTreeAreaGroup", "EEPipeDataTreeBranchPipeType", "EEPipeDataTreeCrossPipeType",
        "EEPipeDataTreeElevation", "EEPipeDataTreeMaxSpaceBetBranches", "EEPipeDataTreeMaxSpaceBetSprinklers",
        "EEPipeDataTreeSprinklerArea", "GridNetworkData", "EEPipeDataGridAreaGroup", "EEPipeDataGridBranchPipeType",
        "EEPipeDataGridElevation", "EEPipeDataGridPerimeterPipeType", "EEPipeDataGridSprinklerArea",
        // Project data form
        "GPDAreaOfSprinklerOperation", "GPDCalcDemandFlowRate", "GPDCalcDemandResPressure", "GPDHydrantElevation",
        "GPDHydrantID", "GPDHydrantTestDate", "GPDInRackSprinklerAllow", "GPDInsideHoseStreamAllowance", "GPDlaborRate",
        "GPDOtherLaborHours", "GPDOtherMaterialCost", "GPDOutsideHoseStreamAllow", "GPDSourceOfInformation",
        "GPDSprinklerMake", "GPDSprinklerModel", "GPDSprinklerSize", "GPDTemperatureRating", "GPDTestExteriorHose",
        "GPDTestFlowRate", "GPDTestResidualPressure", "GPDTestStaticPressure",
        // Node editor
        "NodeNumber", "NodeDataElevation", "NodeDataNonSprkFlow", "NodeDataPressEst", "NodeDataSprinklerArea",
        "AreaGroup",
        // Calculators
        "AddFitCValue", "AddFitDensity", "AddFitDiameter", "AddFitFlowRate", "AddFitHeadLoss", "AddFitViscosity",
        "KFactFlowRate", "KFactResidPress", "BranchLinePipeLength"};
    return keys;
}

// The counterpart of TextWindowKeys, and no key stands in both. IsListKey searches this table, so
// moving a key between the two changes its answer. The spelling must match what callers pass,
// character for character.
const std::vector<std::string_view>& ListWindowKeys()
{
    static const std::vector<std::string_view> keys{"GPDMinDesiredDensity",
                                                    "CalculationDataMaxPipeSizingConstraintForTypeGroup",
                                                    "CalculationDataMinPipeSizingConstraintForTypeGroup",
                                                    "EEPipeDataKFactorB",
                                                    "EEPipeDataKFactorE",
                                                    "EEPipeDataPipeDiameter",
                                                    "EEPipeDataPipeMaterial",
                                                    "EEPipeDataNonStandardFitting",
                                                    "EEPipeDataStandardFitting",
                                                    "GlobalCurrentMaterial",
                                                    "GlobalCurrentDiameter",
                                                    "GlobalCurrentElevation",
                                                    "GlobalCurrentKFactor",
                                                    "GlobalCurrentSprkArea",
                                                    "GlobalCurrentLength",
                                                    "GlobalCurrentStatus",
                                                    "EEPipeDataGlobalNodeAreaGroup",
                                                    "EEPipeDataGlobalPipeTypeGroup",
                                                    "GlobalNewKFactor",
                                                    "GlobalNewMaterial",
                                                    "GlobalNewStatus",
                                                    "EEPipeDataTreeCrossPipeDiameter",
                                                    "EEPipeDataTreeCrossPipeMaterial",
                                                    "EEPipeDataTreeBranchPipeDiameter",
                                                    "EEPipeDataTreeBranchPipeMaterial",
                                                    "EEPipeDataTreeKFactor",
                                                    "EEPipeDataGridPerimeterPipeDiameter",
                                                    "EEPipeDataGridPerimeterPipeMaterial",
                                                    "EEPipeDataGridBranchPipeDiameter",
                                                    "EEPipeDataGridBranchPipeMaterial",
                                                    "EEPipeDataGridKFactor",
                                                    "GPDDefaultKFactor",
                                                    "GPDDefaultPipeMaterial",
                                                    "GPDHazardDescription",
                                                    "GPDMaxAreaPerSpinkler",
                                                    "PrimaryTypeOfDischarge",
                                                    "GPDSprinklerSystemType",
                                                    "NodeDataKFactor",
                                                    "EEPipeLibraryCopyPipe",
                                                    "FirePumpCopyPump",
                                                    "AddFitRoughness",
                                                    "KFactKfactor",
                                                    "BranchLinePipeDiameter",
                                                    "BranchLineMaterial",
                                                    "BranchLineNonStandardFitting",
                                                    "BranchLineSprinkler",
                                                    "BranchLineStandardFitting"};
    return keys;
}

// False covers both text keys and unknown keys, so it does not prove that a text topic exists;
// Find answers that.
bool IsListKey(std::string_view key)
{
    const auto& keys = ListWindowKeys();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// True for ten of the pipe data keys in TextWindowKeys. The "EEPipeData" prefix is not enough:
// EEPipeDataActive and the Tree and Grid keys give false, as does an unknown key. A new text topic
// therefore gives no focus back until it is added here.
bool TextTopicGivesFocusBack(std::string_view key)
{
    static constexpr std::string_view keys[] = {"EEPipeDataNode",
                                                "EEPipeDataMeterLoss",
                                                "EEPipeDataPipeLength",
                                                "EEPipeDataSprinklerElevation",
                                                "EEPipeDataPressureEstimate",
                                                "EEPipeDataSprinklerArea",
                                                "EEPipeDataSprinklerGroup",
                                                "EEPipeDataNonSprinklerFlow",
                                                "EEPipeDataPipeType",
                                                "EEPipeDataEquivLength"};
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

}  // namespace quella::help
