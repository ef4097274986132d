#pragma once
// A stand-in for a drawing import library, for tests of the hand-off: it
// "reads" a drawing by writing a fixture exchange file into the projects
// folder, reports progress through the status events, hands the file over
// with FileImportFromAutocad and deletes it when that event returns. Cancel
// in the progress window (CalculationCancelled 1) is looked at between its
// status events and ends the import without the hand-over.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "components/event_passer.h"
#include "components/import_dwg.h"
#include "project/records.h"

namespace quella {

class TestImportDwg final : public IImportDwg {
public:
    // fixture: the exchange file's bytes; unitFactor: the drawing's factor.
    TestImportDwg(EventPasserRef passer, const ProgramState& state, std::string fixture, float unitFactor);

    // The arguments of the last FileImportFromDWG, as received.
    struct ImportCall {
        std::string filename, exchangeFileIn, projectsDirectory, deciChar;
        float unitFactorIn = 0, tagSizingFactor = 0;
        bool changeColors = false, excludeDiameters = false, includeNS = false, excludeFittings = false,
             tagReposition = false;
        std::vector<std::string> descriptions;
    };
    struct AssignCall {
        float unitFactor = 0;
        std::string drawingFile;
        std::vector<std::int16_t> scalars;  // MaxPipes, Units, NodeNum, PipeNum, first inflow, unique sections
        std::size_t arrayLength = 0;        // every array's size (they are checked to agree)
        bool arraysAgree = true;
    };

    int importCalls = 0, assignCalls = 0;
    ImportCall lastImport;
    AssignCall lastAssign;
    std::string writtenFile;  // the exchange file of the last import
    bool handedOver = false;  // FileImportFromAutocad was raised
    bool drawingOpen = true;  // false: the assignment raises ExportError
    // Run after every status event, so that a test can press Cancel meanwhile.
    std::function<void()> afterStatusEvent;

    void FileImportFromDWG(std::string& argFilename, float& argUnitFactor, std::string& argAutoCADFileToOpen,
                           bool& argImportChangeColors, bool& argExcludeDiametersFromABSImport,
                           bool& argIncludeNSFromABSImport, bool& argExcludeFittingsFromABSImport,
                           float& argTagSizingFactor, bool& argTagReposition, std::string& argProjectsDirectory,
                           std::vector<std::string>& argPipeLibraryDataDescrip, std::string& argDeciChar) override;

    void AssignCalculatedPipeSizesToDWG(
        float& argUnitFactor, std::string& argAutoCADFileToOpen, std::int16_t& argMaxPipes, std::int16_t& argUnits,
        std::int16_t& argNodeNum, std::int16_t& argPipeNum, std::int16_t& argRealFirstInflowNodeNumber,
        std::int16_t& argNumberOfUniquePipeSections, std::vector<std::string>& argPipeBegNode,
        std::vector<std::string>& argPipeEndNode, std::vector<std::string>& argPipeAbsHandle,
        std::vector<float>& argPipeNominalDiameter, std::vector<std::string>& argPipeBegKfact,
        std::vector<std::string>& argPipeEndKfact, std::vector<std::int16_t>& argResultBegNode,
        std::vector<std::int16_t>& argResultEndNode, std::vector<double>& argResultBegPressure,
        std::vector<double>& argResultEndPressure, std::vector<std::string>& argNodeAbsHandle,
        std::vector<bool>& argNodeIsSprinkler, std::vector<double>& argNodeSprinklerFlow,
        std::vector<std::int16_t>& argArrayNodeNum, std::vector<double>& argNodeArea,
        std::vector<double>& argNodePressure, std::vector<std::string>& argArrayPipeBegNode,
        std::vector<std::string>& argArrayPipeEndNode, std::vector<double>& argArrayPipeFlowRate) override;

private:
    // Raises one status event and then tells whether the user cancelled.
    bool Cancelled();

    EventPasserRef passer_;
    const ProgramState& state_;
    std::string fixture_;
    float unitFactor_;
};

}  // namespace quella
