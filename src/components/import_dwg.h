#pragma once
// What every drawing import library implements. The main window creates the
// edition the user chose and calls it only through this interface; the library
// answers only through the events of the shared EventPasser.
//
// Every argument is the caller's own variable. Arrays have lower bound 0 and
// carry their upper bound as size() - 1.

#include <cstdint>
#include <string>
#include <vector>

namespace quella {

class IImportDwg {
public:
    virtual ~IImportDwg() = default;

    // Reads the drawing, writes the exchange file into argProjectsDirectory, raises
    // FileImportFromAutocad with the drawing's unit factor and the exchange file's
    // path, and deletes the exchange file when that event returns.
    // argPipeLibraryDataDescrip: element k (1..50) is the 30-character description
    // of pipe library entry k; element 0 is empty.
    virtual void FileImportFromDWG(std::string& argFilename, float& argUnitFactor, std::string& argAutoCADFileToOpen,
                                   bool& argImportChangeColors, bool& argExcludeDiametersFromABSImport,
                                   bool& argIncludeNSFromABSImport, bool& argExcludeFittingsFromABSImport,
                                   float& argTagSizingFactor, bool& argTagReposition, std::string& argProjectsDirectory,
                                   std::vector<std::string>& argPipeLibraryDataDescrip, std::string& argDeciChar) = 0;

    // Writes calculated sizes, flows and pressures into the open drawing; raises
    // ExportError when no drawing is open in the drawing program.
    virtual void AssignCalculatedPipeSizesToDWG(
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
        std::vector<std::string>& argArrayPipeEndNode, std::vector<double>& argArrayPipeFlowRate) = 0;
};

}  // namespace quella
