// The editions' names, and this system's locator and factory, which find and
// create nothing.
#include <gtest/gtest.h>

#include "components/import_dwg.h"
#include "dwglink/core/drawing_program.h"

namespace quella {
namespace {

// Looks up edition and product names by index, then asks the unavailable locator and factory for
// each edition and expects nothing found or created.
TEST(DrawingProgramTest, EditionAndProductNamesByIndex)
{
    struct Row {
        long index;
        const char *edition, *longName, *shortName;
    };
    // Indexes -1 and 4 lie just outside the known editions on either side, and must give empty
    // names.
    const Row rows[] = {{0, "2006", "Autodesk Building Systems", "ABS"},
                        {1, "2007.1", "Autodesk Building Systems", "ABS"},
                        {2, "2008", "AutoCAD MEP", "AutoCAD MEP"},
                        {3, "2009", "AutoCAD MEP", "AutoCAD MEP"},
                        {-1, "", "", ""},
                        {4, "", "", ""}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(GetDrawingProgramEditionName(r.index), r.edition);
        EXPECT_EQ(GetDrawingProgramProductName(r.index, false), r.longName);
        EXPECT_EQ(GetDrawingProgramProductName(r.index, true), r.shortName);
    }
}

TEST(DrawingProgramTest, OnThisSystemNoEditionIsInstalledOrCreated)
{
    const UnavailableDrawingProgramLocator locator;
    const UnavailableImportDwgFactory factory;
    for (long i = 0; i < DrawingEditionCount; ++i) {
        // Starts non-empty so that the check below shows a failed search clearing the path, not
        // merely leaving it alone.
        std::string path = "left over";
        EXPECT_FALSE(locator.FindInstalledDrawingProgram(i, path));
        EXPECT_TRUE(path.empty());
        EXPECT_EQ(factory.CreateImportDwg(i), nullptr);
    }
}

}  // namespace
}  // namespace quella
