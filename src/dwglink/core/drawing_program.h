#pragma once
// The editions of the drawing program the import supports, how to find one
// that is installed, and how to create the import object of an edition. The
// drawing program does not run on this system: the locator answers "not
// installed" and the factory creates nothing.
#include <memory>
#include <string>

namespace quella {

class IImportDwg;

inline constexpr long DrawingEditionCount = 4;  // edition indexes 0 to 3

// "2006", "2007.1", "2008", "2009"; empty for any other index.
std::string GetDrawingProgramEditionName(long editionIndex);
// The long or short product name; empty for any other index.
std::string GetDrawingProgramProductName(long editionIndex, bool shortForm);

// Whether an edition is installed, and where its program file is.
class DrawingProgramLocator {
public:
    virtual ~DrawingProgramLocator() = default;
    // True, with the program file's path, when the edition is installed.
    virtual bool FindInstalledDrawingProgram(long editionIndex, std::string& path) const = 0;
};

// This system's locator: no edition is ever installed.
class UnavailableDrawingProgramLocator final : public DrawingProgramLocator {
public:
    bool FindInstalledDrawingProgram(long editionIndex, std::string& path) const override;
};

// Creates the import object of an edition.
class ImportDwgFactory {
public:
    virtual ~ImportDwgFactory() = default;
    // Null when the edition's library is not installed or not registered.
    virtual std::shared_ptr<IImportDwg> CreateImportDwg(long editionIndex) const = 0;
};

// This system's factory: no edition's library exists, so it always fails.
class UnavailableImportDwgFactory final : public ImportDwgFactory {
public:
    std::shared_ptr<IImportDwg> CreateImportDwg(long editionIndex) const override;
};

}  // namespace quella
