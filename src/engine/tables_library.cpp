// The engine's copy of the pipe library: the fields a calculation uses, taken
// from the library file as the project reads it for every window.
#include <memory>

#include "engine/tables.h"
#include "project/pipelibrary.h"

namespace quella {

bool EngineLibraryDiameter::Usable() const
{
    if (NominalDiameter == 0 || InnerDiameter == 0) return false;
    for (float e : FittingEquivLength)
        if (e == 0) return false;
    return true;
}

EngineLibrary EngineLibraryFrom(const PipeLibrary& library)
{
    EngineLibrary lib;
    for (int m = 1; m <= LibraryMaterials; ++m) {
        const PipeMaterialRecord& from = library[m];
        EngineLibraryMaterial& to = lib.Materials[static_cast<std::size_t>(m)];
        to.Description = from.Description.str();
        // A record the file holds as zeros has a blank description.
        for (char& c : to.Description)
            if (c == '\0') c = ' ';
        to.CValue = from.CValue;
        // The library's slots 1..15 are the engine's 0..14.
        for (int d = 0; d < LibraryDiameterSlots; ++d) {
            const PipeDiameterEntry& slot = from.Diameters[static_cast<std::size_t>(d + 1)];
            EngineLibraryDiameter& dia = to.Diameters[static_cast<std::size_t>(d)];
            dia.NominalDiameter = slot.NominalDiameter;
            dia.InnerDiameter = slot.InnerDiameter;
            dia.FittingEquivLength = slot.FittingEquivLength;
        }
    }
    return lib;
}

std::optional<EngineLibrary> LoadEngineLibrary(const std::filesystem::path& programFolder)
{
    // Held off the stack: the whole library is over 100 KB.
    const auto library = std::make_unique<PipeLibrary>();
    if (!ReadPipeLibraryFile(*library, programFolder).ok) return std::nullopt;
    return EngineLibraryFrom(*library);
}

}  // namespace quella
