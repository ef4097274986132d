/*
 * Plays a drawing import and a write-back of results without a drawing program, and records what
 * it was given for a test to inspect. An import stores its arguments, raises progress events with
 * a cancel check between them, writes the fixture to disk, and raises the hand-over event while
 * that file exists. The write-back stores its scalars and array sizes and can raise the export
 * error. Both talk to the program only through the passer, and cancelling is seen through the
 * shared program state.
 */
#include "dwglink/testlib/test_import_dwg.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace quella {

// The state is kept by reference and read afresh at each check, so it must outlive this object.
TestImportDwg::TestImportDwg(EventPasserRef passer, const ProgramState& state, std::string fixture, float unitFactor)
    : passer_(std::move(passer)), state_(state), fixture_(std::move(fixture)), unitFactor_(unitFactor)
{}

bool TestImportDwg::Cancelled()
{
    // The hook runs before the flag is read, so a cancel it sets takes effect at this same check.
    if (afterStatusEvent) afterStatusEvent();
    return state_.CalculationCancelled == 1;
}

void TestImportDwg::FileImportFromDWG(std::string& argFilename, float& argUnitFactor, std::string& argAutoCADFileToOpen,
                                      bool& argImportChangeColors, bool& argExcludeDiametersFromABSImport,
                                      bool& argIncludeNSFromABSImport, bool& argExcludeFittingsFromABSImport,
                                      float& argTagSizingFactor, bool& argTagReposition,
                                      std::string& argProjectsDirectory,
                                      std::vector<std::string>& argPipeLibraryDataDescrip, std::string& argDeciChar)
{
    ++importCalls;
    // Reset before any early return, so a cancelled import leaves it false even after an earlier
    // successful one.
    handedOver = false;
    // Filled by position: the order must match ImportCall's members, since swapping two neighbours
    // of the same type would still compile.
    lastImport = {argFilename,
                  argAutoCADFileToOpen,
                  argProjectsDirectory,
                  argDeciChar,
                  argUnitFactor,
                  argTagSizingFactor,
                  argImportChangeColors,
                  argExcludeDiametersFromABSImport,
                  argIncludeNSFromABSImport,
                  argExcludeFittingsFromABSImport,
                  argTagReposition,
                  argPipeLibraryDataDescrip};

    std::string text = "Importing " + argFilename;
    bool cancelVisible = true;
    passer_.TriggerStatusShow();
    if (Cancelled()) return passer_.TriggerStatusUnload();
    passer_.TriggerStatusCaption(text);
    passer_.TriggerStatusCancelVisible(cancelVisible);
    if (Cancelled()) return passer_.TriggerStatusUnload();
    // An uncancelled import makes five checks: two above and one for each value here. A hook that
    // cancels on its third call therefore stops the import at 25, before any file is written.
    for (float value : {25.0f, 50.0f, 100.0f}) {
        std::string label = "Reading piping objects";
        passer_.TriggerStatusLabel(label);
        passer_.TriggerStatusProgressBar(value);
        passer_.TriggerStatusRefresh();
        if (Cancelled()) return passer_.TriggerStatusUnload();
    }

    // An existing file of the name is replaced.
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::path(argProjectsDirectory) / "QuellaImport1.qta";
    std::filesystem::remove(file, ec);
    {
        // The inner block closes the stream, so the bytes are flushed before the receiver opens
        // the file; binary mode keeps the fixture's line endings unchanged.
        std::ofstream out(file, std::ios::binary);
        out << fixture_;
    }
    writtenFile = file.string();
    passer_.TriggerStatusUnload();

    float factor = unitFactor_;
    std::string path = writtenFile;
    // Set before the event, so code run by the event already sees it as true.
    handedOver = true;
    passer_.TriggerFileImportFromAutocad(factor, path);
    // The receiver must finish reading during the event; afterwards writtenFile is only a path.
    std::filesystem::remove(file, ec);  // errors ignored
}

void TestImportDwg::AssignCalculatedPipeSizesToDWG(
    float& argUnitFactor, std::string& argAutoCADFileToOpen, std::int16_t& argMaxPipes, std::int16_t& argUnits,
    std::int16_t& argNodeNum, std::int16_t& argPipeNum, std::int16_t& argRealFirstInflowNodeNumber,
    std::int16_t& argNumberOfUniquePipeSections, std::vector<std::string>& argPipeBegNode,
    std::vector<std::string>& argPipeEndNode, std::vector<std::string>& argPipeAbsHandle,
    std::vector<float>& argPipeNominalDiameter, std::vector<std::string>& argPipeBegKfact,
    std::vector<std::string>& argPipeEndKfact, std::vector<std::int16_t>& argResultBegNode,
    std::vector<std::int16_t>& argResultEndNode, std::vector<double>& argResultBegPressure,
    std::vector<double>& argResultEndPressure, std::vector<std::string>& argNodeAbsHandle,
    std::vector<bool>& argNodeIsSprinkler, std::vector<double>& argNodeSprinklerFlow,
    std::vector<std::int16_t>& argArrayNodeNum, std::vector<double>& argNodeArea, std::vector<double>& argNodePressure,
    std::vector<std::string>& argArrayPipeBegNode, std::vector<std::string>& argArrayPipeEndNode,
    std::vector<double>& argArrayPipeFlowRate)
{
    ++assignCalls;
    // Restores arraysAgree to true, so a mismatch in an earlier call does not carry over.
    lastAssign = {};
    lastAssign.unitFactor = argUnitFactor;
    lastAssign.drawingFile = argAutoCADFileToOpen;
    lastAssign.scalars = {
        argMaxPipes, argUnits, argNodeNum, argPipeNum, argRealFirstInflowNodeNumber, argNumberOfUniquePipeSections};
    // The first array sets the expected length. With 12 entries here and 11 in another array,
    // arrayLength is 12 and arraysAgree becomes false.
    const std::size_t n = argPipeBegNode.size();
    lastAssign.arrayLength = n;
    for (std::size_t size :
         {argPipeEndNode.size(), argPipeAbsHandle.size(), argPipeNominalDiameter.size(), argPipeBegKfact.size(),
          argPipeEndKfact.size(), argResultBegNode.size(), argResultEndNode.size(), argResultBegPressure.size(),
          argResultEndPressure.size(), argNodeAbsHandle.size(), argNodeIsSprinkler.size(), argNodeSprinklerFlow.size(),
          argArrayNodeNum.size(), argNodeArea.size(), argNodePressure.size(), argArrayPipeBegNode.size(),
          argArrayPipeEndNode.size(), argArrayPipeFlowRate.size()})
        if (size != n) lastAssign.arraysAgree = false;
    // Raised last, so lastAssign is complete even when the export fails.
    if (!drawingOpen) passer_.TriggerExportError();
}

}  // namespace quella
