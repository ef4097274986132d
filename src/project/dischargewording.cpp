/*
 * Keeps the fixed table that pairs each label's sprinkler wording with its hose wording, and the
 * exact test for the two discharge type names. A window walks the table, takes the entries that
 * carry its own DischargeWindow value and picks one of the two texts; nothing here touches a
 * control.
 */
#include "project/dischargewording.h"

namespace quella {

const std::array<DischargeCaption, 21>& DischargeCaptions()
{
    using W = DischargeWindow;
    // Built on the first call and shared by reference afterwards, so the entries stay valid while
    // the program runs. The count is part of the type: with fewer than 21 rows the rest would be
    // filled with null text pointers, so a change in the rows needs the same change in the count
    // here and in the header.
    static const std::array<DischargeCaption, 21> t{{
        {W::ProjectData, "lblSprinklerModel", -1, "Sprinkler Model:", "Hose Model:"},
        {W::ProjectData, "lblSprinklerMake", -1, "Sprinkler Make:", "Hose Make:"},
        {W::ProjectData, "lblSprinklerSize", -1, "Sprinkler Size:", "Hose Size:"},
        {W::ProjectData, "lblSprinklerSystemType", -1, "Sprinkler System Type:", "Hose System Type:"},
        {W::ProjectData, "lblAreaOfSprinklerOperation", -1, "Area of Sprinkler Operation", "Area of Flowing Operation"},
        {W::ProjectData, "lblMaximumAreaPerSprinkler", -1, "Max Area Per Sprinkler", "Max Area Per Hose"},
        {W::PipeData, "lblColHeadings", 6, "Sprk", "Node"},
        {W::PipeData, "lblColHeadings", 7, "Sprk", "Flow"},
        {W::PipeData, "lblColHeadings", 11, "NSprk", "Fixed"},
        {W::PipeData, "chkGlobalNewSprkArea", -1, "Sprk Area", "Flow Area"},
        {W::PipeData, "lblGlobalNewSprkArea", -1, "Sprk Area", "Flow Area"},
        {W::PipeData, "lblTotalSprkArea", -1, "Total Sprk Area = ", "Total Flow Area = "},
        {W::PipeData, "Label13", -1, "Sprinkler Area", "Hose Flow Area"},
        {W::PipeData, "Label7", -1,
         "Calculated Number Of Sprinklers Per Row:", "Calculated Number Of Hose Outlets Per Row:"},
        {W::PipeData, "Label16", -1, "Maximum Space Between Sprinklers", "Maximum Space Between Hoses"},
        {W::PipeData, "Label59", -1, "Sprinkler Area", "Hose Flow Area"},
        {W::Calculation, "Label2", -1, "Minimum Residual Pressure At HMD Sprinkler Node",
         "Minimum Residual Pressure At HMD Hose Node"},
        {W::Calculation, "Label17", -1, "Number Of Flowing Sprinklers:", "Number Of Flowing Hoses:"},
        {W::Calculation, "Label45", -1, "Sprinkler Flow", "Hose Flow"},
        {W::Calculation, "Label44", -1, "Non - Sprinkler Flow", "Fixed Flow"},
        {W::Calculation, "Label47", -1, "HMD Sprinkler Node Number:", "HMD Hose Node Number:"},
    }};
    return t;
}

// "hose", " Hose" and an empty text all fail, so the caller must trim first.
bool IsDischargeType(std::string_view trimmed) { return trimmed == "Sprinkler" || trimmed == "Hose"; }

}  // namespace quella
