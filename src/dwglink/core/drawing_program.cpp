/*
 * Maps edition indexes to fixed display names and supplies the locator and factory that report
 * every edition as unavailable.
 */
#include "dwglink/core/drawing_program.h"

#include "components/import_dwg.h"

namespace quella {

std::string GetDrawingProgramEditionName(long editionIndex)
{
    switch (editionIndex) {
    case 0: return "2006";
    case 1: return "2007.1";
    case 2: return "2008";
    case 3: return "2009";
    default: return {};
    }
}

// Only indexes 0 and 1 heed shortForm: index 1 gives "ABS" when it is true, while index 2 gives
// "AutoCAD MEP" either way.
std::string GetDrawingProgramProductName(long editionIndex, bool shortForm)
{
    switch (editionIndex) {
    case 0:
    case 1: return shortForm ? "ABS" : "Autodesk Building Systems";
    case 2:
    case 3: return "AutoCAD MEP";
    default: return {};
    }
}

bool UnavailableDrawingProgramLocator::FindInstalledDrawingProgram(long, std::string& path) const
{
    path.clear();
    return false;
}

std::shared_ptr<IImportDwg> UnavailableImportDwgFactory::CreateImportDwg(long) const { return nullptr; }

}  // namespace quella
