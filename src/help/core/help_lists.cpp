/*
 * Builds the contents of a help list for a field key and works out what a closed list hands back.
 * BuildHelpList finds the section that names the key, takes title, description, columns and rows
 * from it, and lets the section's kind add or change rows, buttons and preselection. Once the list
 * closes, PickValue cuts the value out of the same row text and CalculatorFor names the calculator
 * to open. Row texts are therefore a contract: tabs part the columns and some picks also cut at
 * the first "-", so a change to a row's format must be matched in PickValue.
 */
#include "help/core/help_lists.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include "project/numbers.h"
#include "project/pipelibrary.h"
#include "project/records.h"

namespace quella::help {

namespace {

bool In(std::string_view key, std::initializer_list<std::string_view> keys)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Empty parts are kept, so positions stay fixed, and even an empty text gives one part; ColumnOf
// can therefore read the first part without a test.
std::vector<std::string> Split(std::string_view text, char sep)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(sep, start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

std::string FirstColumn(std::string_view row) { return std::string(row.substr(0, row.find('\t'))); }

// A row without the character comes back whole, so two cuts can be chained even when the first
// finds nothing.
std::string AfterFirst(std::string_view row, char c)
{
    const std::size_t at = row.find(c);
    return std::string(at == std::string_view::npos ? row : row.substr(at + 1));
}

const HelpSection* SectionForKey(const HelpDataFile& lists, std::string_view key)
{
    // One section can serve many fields: its "keys" value lists them with blanks between. The key
    // must equal a whole word of it, and the first section that has it wins.
    for (const HelpSection& s : lists.sections) {
        std::istringstream in(s.Get("keys").value_or(""));
        for (std::string k; in >> k;)
            if (k == key) return &s;
    }
    return nullptr;
}

// "header|2/8": the header and the fraction of the list width.
ListColumn ColumnOf(std::string_view spec, long listWidth, std::string_view dec)
{
    // The last bar is the separator, so a header may hold bars of its own. Without a bar the
    // column takes the whole list width.
    const std::size_t bar = spec.rfind('|');
    ListColumn c;
    c.header = ResolveMarkers(spec.substr(0, bar), dec);
    double num = 1, den = 1;
    if (bar != std::string_view::npos) {
        const std::vector<std::string> f = Split(spec.substr(bar + 1), '/');
        num = Val(f[0]);
        den = f.size() > 1 ? Val(f[1]) : 1;
    }
    // "Size|2/8" in a list 3000 twips wide gives 3000 * 2 / 8 = 750. A denominator that is not
    // above zero gives the full width instead of a division by zero.
    c.width = den > 0 ? static_cast<long>(RoundHalfEven(listWidth * num / den)) : listWidth;
    return c;
}

std::string Plain(double v, std::string_view dec) { return DoubleToText(v, dec); }

// The lower value formatted, the upper formatted, read back and written plain.
std::string Range(double lo, double hi, std::string_view mask, std::string_view dec)
{
    // Written and read back with "." on both sides, whatever the display uses, so that a decimal
    // comma cannot upset the reading; dec comes in only for the final text.
    const std::string upper = FormatNumber(hi, mask, ".");
    return FormatNumber(lo, mask, dec) + " - " + Plain(TextToDouble(upper, "."), dec);
}

double Si(const HelpListSources& s, std::string_view unit, double v) { return s.toSi ? s.toSi(unit, v) : v; }

// The quantities of the units file that list values belong to, with the unit
// each unit system shows them in.
struct ListQuantity {
    std::string_view us, quantity, si;
};
// The first name is the one callers pass to InBoxUnit and is compared exactly. A value whose unit
// has no line here cannot follow the asking box and is shown in the unit system's unit.
constexpr ListQuantity kListQuantities[] = {{"inch", "Fine_Length", "mm"},
                                            {"gpm", "Volumetric_Flow", "L/min"},
                                            {"K", "K_Factor", "Km"},
                                            {"gpm/ft²", "Flow_Density", "L/min/m²"},
                                            {"ft²", "Area", "m²"}};

// A US value in the unit the asking box shows, when that is a unit of the
// value's quantity; else in the unit system's unit (UsToSi in SI).
struct ShownNumber {
    double value = 0;
    bool usUnit = false;   // in the quantity's US unit: written as a plain number
    bool ownUnit = false;  // in a unit the unit system does not show by default
    std::string unit;      // the asking box's unit, empty where it has none
};
ShownNumber InBoxUnit(const HelpListSources& s, std::string_view usUnit, double v)
{
    if (!s.shownUnit.empty() && s.convert) {
        for (const ListQuantity& q : kListQuantities) {
            if (q.us != usUnit) continue;
            // No result means that the box's unit does not fit this quantity; the loop then runs
            // out and the fallback below applies. With US units and a box in "mm", an "inch" value
            // comes back converted, with usUnit false and ownUnit true.
            if (const auto shown = s.convert(q.quantity, q.us, s.shownUnit, v))
                return {*shown, s.shownUnit == q.us, s.shownUnit != (s.wording.si ? q.si : q.us), s.shownUnit};
        }
    }
    // The empty unit tells the caller that the box's unit was not used; the density list then
    // keeps the header from the data file.
    return {s.wording.si ? Si(s, usUnit, v) : v, !s.wording.si, false, {}};
}

// A US value as a list row shows it: in the asking box's own unit (with the
// decimals a small unit needs: 1 in is 0.0254 m, when that is not the unit
// system's), else with the list's own mask.
std::string ShownValue(const HelpListSources& s, std::string_view usUnit, double v, std::string_view mask)
{
    const ShownNumber n = InBoxUnit(s, usUnit, v);
    return FormatNumber(n.value, n.ownUnit ? "##0.0####" : mask, s.wording.decimalChar);
}

// A range of the asking box's quantity: plain numbers in a US unit, else the
// lower formatted and the upper formatted, read back and written plain.
std::string ShownRange(const HelpListSources& s, std::string_view usUnit, double lo, double hi, std::string_view mask)
{
    const ShownNumber l = InBoxUnit(s, usUnit, lo), h = InBoxUnit(s, usUnit, hi);
    const std::string& dec = s.wording.decimalChar;
    // The flag of the lower value decides for both ends, so that a range is never written half
    // plain and half masked.
    if (l.usUnit) return Plain(l.value, dec) + " - " + Plain(h.value, dec);
    return Range(l.value, h.value, mask, dec);
}

void AddLibraryRows(HelpList& list, const HelpListSources& s)
{
    // A slot without a description still gets its row, and without a library the numbers alone are
    // listed. The number in the first column is what ExactRow compares and PickValue returns.
    for (int m = 1; m <= PipeLibraryMaterials; ++m) {
        const std::string desc = s.library ? Trim((*s.library)[m].Description.trimmed()) : std::string();
        list.rows.push_back(std::to_string(m) + "\t" + desc);
    }
}

void AddDiameterRows(HelpList& list, int material, bool withCosts, const HelpListSources& s)
{
    // Tested before the library is indexed with the material; otherwise a number typed by the user
    // could reach outside it. The list then simply gets no diameter rows.
    if (!s.library || !PipeLibrary::IsMaterial(material)) return;
    const std::string& dec = s.wording.decimalChar;
    for (int slot = 1; slot <= PipeLibraryDiameterSlots; ++slot) {
        const PipeDiameterEntry& d = (*s.library)[material].Diameters[static_cast<std::size_t>(slot)];
        // Slots with a nominal diameter of zero are passed over, not taken as the end, so
        // diameters after a gap are still listed.
        if (d.NominalDiameter == 0) continue;
        // The three diameters follow the unit of the asking box.
        auto dia = [&](float inch) { return ShownValue(s, "inch", inch, "##0.000"); };
        std::string row = dia(d.NominalDiameter);
        if (withCosts) {
            row += "\t" + dia(d.InnerDiameter) + "\t" + dia(d.OuterDiameter) + "\t" +
                   FormatNumber(d.MaterialCost, "$##0.00", dec) + "\t" + FormatNumber(d.LaborHours, "$##0.00", dec);
        }
        list.rows.push_back(row);
    }
}

// The material of a pipe type group: the first active pipe of the group; none
// when no active pipe has it.
int GroupMaterial(const Project* project, int typeGroup)
{
    if (!project) return 0;
    for (const PipeDataRow& r : project->PipeDataRows)
        if (r.PipeType == typeGroup && r.Active != 0) return r.Material;
    return 0;
}

// Keys whose field holds a complete row. PickValue returns the row uncut for them, so the
// preselection must compare the whole row too; a key added here needs the matching branch there.
bool WholeRowKey(std::string_view key)
{
    return In(key, {"EEPipeDataGlobalPipeTypeGroup", "EEPipeDataGlobalNodeAreaGroup", "GlobalCurrentElevation",
                    "GlobalCurrentKFactor", "GlobalCurrentDiameter", "GlobalCurrentLength", "GlobalCurrentStatus",
                    "GlobalNewStatus", "GlobalCurrentSprkArea", "CalculationDataMinPipeSizingConstraintForTypeGroup",
                    "CalculationDataMaxPipeSizingConstraintForTypeGroup", "GPDSprinklerSystemType",
                    "GPDHazardDescription", "PrimaryTypeOfDischarge", "FirePumpCopyPump"});
}

bool DiameterKey(std::string_view key)
{
    return In(key,
              {"EEPipeDataPipeDiameter", "EEPipeDataTreeCrossPipeDiameter", "EEPipeDataTreeBranchPipeDiameter",
               "EEPipeDataGridPerimeterPipeDiameter", "EEPipeDataGridBranchPipeDiameter", "BranchLinePipeDiameter"});
}

// Turns a material code from the asker's rows into a list row. The letters stand for devices;
// other codes are read as a library number, and one that is no material gives the row "0" with an
// empty description.
std::string MaterialRow(const std::string& code, const HelpListSources& s)
{
    if (code == "M") return "M\tMeter";
    if (code == "B") return "B\tBack Flow Preventer";
    if (code == "A") return "A\t" + (s.project ? s.project->CpldName : std::string());
    if (code == "P") return "P\tFire Pump";
    const int m = static_cast<int>(TextToDouble(code, "."));
    if (!PipeLibrary::IsMaterial(m)) return "0\t";
    return std::to_string(m) + "\t" + (s.library ? Trim((*s.library)[m].Description.trimmed()) : std::string());
}

void AddGlobalEditRows(HelpList& list, const std::string& kind, const std::string& untrimmedInitial,
                       const HelpListSources& s)
{
    const std::string& dec = s.wording.decimalChar;
    bool exactOnly = false;
    for (const std::string& item : s.items) {
        const std::string value = Trim(item);
        const bool number = IsNumeric(value, dec);
        const double v = TextToDouble(value, dec);
        if (kind == "globalmaterials") {
            list.rows.push_back(MaterialRow(value, s));
        } else if (kind == "globalstatuses") {
            // "1" becomes "Active" and "0" becomes "Inactive", while a value that is not a number
            // stays as the word it is.
            list.rows.push_back(!number ? value : v != 0 ? "Active" : "Inactive");
        } else {
            // Values as the asker's rows show them (each once), groups and K-factor words as they are.
            list.rows.push_back(value);
            exactOnly = exactOnly || kind == "globaldiameters" || kind == "globallengths";
        }
    }
    // Diameters and lengths match the box's text exactly as it stands: "10" does not select "10.0".
    list.selected =
        exactOnly ? ExactRow(list.rows, untrimmedInitial, true) : ExactRow(list.rows, Trim(untrimmedInitial), false);
}

}  // namespace

// Plain factors, without rounding: 0.5 inch gives 12.7. A unit name that is not listed returns the
// value unchanged, so a misspelt one shows up as an unconverted number and not as an error.
double UsToSi(std::string_view usUnit, double v)
{
    if (usUnit == "inch") return v * 25.4;                       // mm
    if (usUnit == "gpm") return v * 3.785411784;                 // L/min
    if (usUnit == "K") return v * 14.4163;                       // (L/min)/bar^0.5
    if (usUnit == "gpm/ft²") return v * 0.2271247 / 0.09290304;  // (m³/h)/m²
    if (usUnit == "ft²") return v * 0.09290304;                  // m²
    return v;
}

// The first equal row wins, and case counts. By first column "1" selects the row numbered 1 and
// not the one numbered 10, as the cell is compared as a whole. An empty text selects nothing, even
// where a row has an empty cell.
int ExactRow(const std::vector<std::string>& rows, std::string_view text, bool wholeRow)
{
    if (text.empty()) return -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string cell = wholeRow ? rows[i] : FirstColumn(rows[i]);
        if (cell == text) return static_cast<int>(i);
    }
    return -1;
}

// The common part reads the section, then one branch per kind completes the list. Rows from the
// data file are in place before the branch runs, so a branch that adds rows puts them below. The
// preselection comes last in a branch, because ExactRow returns an index that later changes to the
// rows would make wrong.
std::optional<HelpList> BuildHelpList(const HelpDataFile& lists, const WidthClasses& widths, std::string_view key,
                                      std::string_view initialText, std::string_view materialText, int typeGroup,
                                      const HelpListSources& s)
{
    const HelpSection* sec = SectionForKey(lists, key);
    if (!sec) return std::nullopt;
    const HelpWording& w = s.wording;
    const std::string& dec = w.decimalChar;
    HelpList list;
    list.key = std::string(key);
    list.title = ResolveMarkers(sec->Variant("title", w.hose, w.si).value_or(""), dec);
    list.widthClass = ParseWidthClass(sec->Get("width").value_or("third"));
    // Must be set before the columns are built, as their widths are fractions of it.
    list.width = widths.Of(list.widthClass);
    std::string text = sec->Variant("lead", w.hose, w.si).value_or("");
    const std::string kind = sec->Get("kind").value_or("fixed");
    // The device and inactive-node sentences belong to the pipe rows, not to the calculators.
    const bool calculatorKey = In(key, {"BranchLineMaterial", "BranchLineSprinkler", "KFactKfactor"});
    if (calculatorKey) text.clear();
    text += sec->Variant("text", w.hose, w.si).value_or("");
    // This key is not among the calculator keys above, so it loses the tail but keeps the lead and
    // the extra text.
    if (!In(key, {"BranchLinePipeDiameter"})) text += sec->Variant("tail", w.hose, w.si).value_or("");
    if (!calculatorKey) text += sec->Variant("extra", w.hose, w.si).value_or("");
    list.description = ResolveMarkers(text, dec);
    for (const std::string& c : sec->AllVariant("column", w.hose, w.si))
        list.columns.push_back(ColumnOf(c, list.width, dec));
    // Markers are resolved here, so "{tab}" is a real tab by the time the branches below compare
    // or cut the rows.
    for (const std::string& r : sec->AllVariant("row", w.hose, w.si)) list.rows.push_back(ResolveMarkers(r, dec));
    const std::string initial = Trim(initialText);

    if (kind == "material") {
        // For a calculator the device rows of the data file go, and only the library's materials
        // are offered.
        if (calculatorKey) list.rows.clear();
        // The user-named pressure-loss device.
        for (std::string& r : list.rows)
            if (r == "A\t") r += s.project ? s.project->CpldName : std::string();
        AddLibraryRows(list, s);
        list.selected = ExactRow(list.rows, initial, false);
    } else if (kind == "kfactor") {
        // These two rows hold a word where the others hold a K-factor, so the calculators do not
        // get them.
        if (calculatorKey)
            std::erase_if(list.rows, [](const std::string& r) {
                const std::string f = FirstColumn(r);
                return f == "None" || f == "Inact";
            });
        list.showButtons = true;
        // CalculatorFor has no calculator for this key on OK, so the button would open nothing.
        list.okShown = key != "KFactKfactor";
        list.okCaption = "&Open Sprinkler K-Factor Calculator";
        list.branchLineShown = In(key, {"EEPipeDataKFactorB", "EEPipeDataKFactorE", "GlobalNewKFactor",
                                        "EEPipeDataTreeKFactor", "EEPipeDataGridKFactor", "NodeDataKFactor"});
        list.selected = ExactRow(list.rows, initial, false);
    } else if (kind == "diameter") {
        // The zero row stands above the library's diameters and is there even when no material is
        // given, so a diameter can always be set back to zero.
        const std::string zero = FormatNumber(0, "0.000", dec);
        list.rows.push_back(zero + "\t" + zero + "\t" + zero + "\t" + zero + "\t" + zero);
        // Rounded to a whole material number before the test, so a text such as "0.4" counts as no
        // material and brings the message.
        const double m = RoundHalfEven(TextToDouble(Trim(materialText), dec));
        if (m == 0) {
            list.message = sec->Get("nomaterial").value_or("");
        } else {
            AddDiameterRows(list, static_cast<int>(m), true, s);
        }
        // The box's number is put into the format of the rows first: "2.5" becomes "2.500" and can
        // then equal a first column.
        if (!initial.empty())
            list.selected = ExactRow(list.rows, FormatNumber(TextToDouble(initial, dec), "##0.000", dec), false);
        // A box in a unit of its own holds the number as its row shows it.
        if (list.selected < 0 && !initial.empty()) list.selected = ExactRow(list.rows, initial, false);
    } else if (kind == "defaultmaterial") {
        AddLibraryRows(list, s);
        list.selected = ExactRow(list.rows, initial, false);
    } else if (kind == "orifice") {
        for (const std::string& d : sec->All("data")) {
            const std::vector<std::string> f = Split(d, '|');
            // A data line with too few parts is left out, which also keeps the reads of f[4] below
            // within the vector.
            if (f.size() < 5) continue;
            double ori = Val(f[0]), pct = Val(f[2]), lo = Val(f[3]), hi = Val(f[4]);
            // The percentage is a share of the 12.7 mm discharge, the same in both unit systems.
            if (w.si) ori = Si(s, "inch", ori);
            // The K-factors in the unit of the asking box, which stores the pick in it.
            const std::string kf = ShownRange(s, "K", lo, hi, "0.0#");
            list.rows.push_back(Plain(ori, dec) + "\t" + f[1] + "\t" + Plain(pct, dec) + "\t" + kf);
        }
        list.showButtons = true;
        list.okShown = true;
        list.okCaption = "&Open Sprinkler K-Factor Calculator";
        list.branchLineShown = true;
    } else if (kind == "density") {
        for (const std::string& d : sec->All("data")) {
            const std::vector<std::string> f = Split(d, '|');
            if (f.size() < 5) continue;
            const double dl = Val(f[1]), dh = Val(f[2]), al = Val(f[3]), ah = Val(f[4]);
            // The densities in the unit of the asking box, which stores the pick in it;
            // the areas in the unit system's.
            std::string row = f[0] + "\t" + ShownRange(s, "gpm/ft²", dl, dh, "0.00") + "\t";
            if (w.si)
                row += Range(Si(s, "ft²", al), Si(s, "ft²", ah), "0.00", dec);
            else
                row += Plain(al, dec) + " - " + Plain(ah, dec);
            list.rows.push_back(row);
        }
        // Its header names that unit.
        if (const ShownNumber n = InBoxUnit(s, "gpm/ft²", 0); !n.unit.empty() && list.columns.size() > 1)
            list.columns[1].header = "Density " + n.unit;
        list.selected = ExactRow(list.rows, initial, false);
    } else if (kind == "maxarea") {
        // The table's areas are in the unit system's unit; a box on another unit
        // is offered them in its own, so a pick stores the area the row names.
        const std::string tableUnit = w.si ? "m²" : "ft²";
        if (!s.shownUnit.empty() && s.shownUnit != tableUnit && s.convert) {
            for (std::string& r : list.rows) {
                const std::size_t tab = r.find('\t');
                // A row without a second column has no area to convert and stays as it is.
                if (tab == std::string::npos) continue;
                // The number is read from the row's own text, so it must be written with the
                // decimal character in use; the "{dec}" marker sees to that.
                if (const auto v = s.convert("Area", tableUnit, s.shownUnit, TextToDouble(r.substr(tab + 1), dec)))
                    r = r.substr(0, tab + 1) + FormatNumber(*v, "##0.0####", dec);
            }
            if (list.columns.size() > 1) list.columns[1].header = "Protection Area (" + s.shownUnit + ")";
        }
        list.selected = ExactRow(list.rows, initial, false);
    } else if (kind == "roughness") {
        for (const std::string& d : sec->All("data")) {
            const std::vector<std::string> f = Split(d, '|');
            if (f.size() < 2) continue;
            list.rows.push_back(f[0] + "\t" + ShownValue(s, "inch", Val(f[1]), "0.000"));
        }
        list.selected = ExactRow(list.rows, initial, false);
    } else if (kind == "copypipe") {
        // Slot 1 always, the other slots where a pipe type is defined.
        for (int m = 1; m <= PipeLibraryMaterials; ++m) {
            const std::string desc = s.library ? Trim((*s.library)[m].Description.trimmed()) : std::string();
            if (m == 1 || !desc.empty()) list.rows.push_back(std::to_string(m) + "\t" + desc);
        }
        list.modal = true;
    } else if (kind == "copypump") {
        // The names stand alone in their rows, without tabs, and the box takes the name of the new
        // pump; PickValue hands back both.
        list.rows = s.pumpNames;
        list.showButtons = true;
        list.cancelShown = true;
        list.defaultBoxShown = true;
        list.defaultBoxWidth = 2000;
        list.defaultLabel = "New Pump:";
        list.upperCaseKeys = false;
    } else if (kind == "sizes") {
        // The caller names a pipe type group and not a material, so the material is looked up
        // first. The rows have one column, the nominal diameter, and are compared whole.
        AddDiameterRows(list, GroupMaterial(s.project, typeGroup), false, s);
        list.selected = ExactRow(list.rows, initial, true);
    } else if (kind == "nonstandard") {
        // There is nothing to choose here: the window shows its description and the button, which
        // CalculatorFor turns into the fitting length calculator.
        list.listShown = false;
        list.showButtons = true;
        list.okShown = true;
        list.okCaption = "&Open Additional Fitting Length Calculator";
    } else if (kind == "fittings") {
        // The fitting can be typed in the box or taken from a row; PickValue prefers the box.
        list.showButtons = true;
        list.okShown = true;
        list.cancelShown = true;
        list.defaultBoxShown = true;
        list.defaultLabel = "Standard Fitting:";
    } else if (kind.rfind("global", 0) == 0) {
        // The initial text goes in untrimmed because diameters and lengths are compared exactly as
        // the box holds them.
        AddGlobalEditRows(list, kind, std::string(initialText), s);
    } else {
        // Reached by "fixed" and by any kind not named above: the rows of the data file are used
        // as they are.
        list.selected = ExactRow(list.rows, initial, WholeRowKey(key));
    }
    return list;
}

// Works out what goes back to the field once the list has closed. The key decides which part of
// the row is the value and whether a close without a selection still returns something. A key
// named in none of the branches gets the default pick.
HelpPick PickValue(const HelpList& list, std::string_view initialText, const HelpClose& close,
                   std::string_view decimalChar)
{
    const std::string_view key = list.key;
    // An index outside the rows counts as no selection, so the row is read only when it exists.
    const bool selected = close.selected >= 0 && close.selected < static_cast<int>(list.rows.size());
    const std::string row = selected ? list.rows[static_cast<std::size_t>(close.selected)] : std::string();
    HelpPick p;
    auto whenSelected = [&](std::string v) {
        if (selected) p = {true, std::move(v), {}};
    };
    // A click outside the material list returns nothing, even the preselected row.
    if (key == "EEPipeDataPipeMaterial" && close.clickedOutside) return p;
    if (In(key,
           {"EEPipeDataPipeMaterial", "EEPipeDataTreeCrossPipeMaterial", "EEPipeDataTreeBranchPipeMaterial",
            "EEPipeDataGridPerimeterPipeMaterial", "EEPipeDataGridBranchPipeMaterial", "GlobalCurrentMaterial",
            "GlobalNewMaterial", "EEPipeDataKFactorB", "EEPipeDataKFactorE", "GlobalNewKFactor",
            "EEPipeDataTreeKFactor", "EEPipeDataGridKFactor", "GPDDefaultPipeMaterial", "EEPipeLibraryCopyPipe"})) {
        whenSelected(FirstColumn(row));
    } else if (DiameterKey(key) && key != "BranchLinePipeDiameter") {
        const std::string v = FirstColumn(row);
        // Compared as numbers: picking "2.500" where the box holds "2.5" returns nothing, so the
        // field is not rewritten for a mere change of format.
        if (selected && TextToDouble(v, decimalChar) != TextToDouble(Trim(initialText), decimalChar)) p = {true, v, {}};
    } else if (key == "EEPipeDataStandardFitting") {
        // Typed text wins over the selected row, and Cancel drops both.
        std::string v = close.boxText;
        if (v.empty() && selected) v = FirstColumn(row);
        if (!close.cancelPressed && !v.empty()) p = {true, v, {}};
    } else if (In(key, {"EEPipeDataGlobalPipeTypeGroup", "EEPipeDataGlobalNodeAreaGroup", "GlobalCurrentElevation",
                        "GlobalCurrentKFactor", "GlobalCurrentDiameter", "GlobalCurrentLength", "GlobalCurrentStatus",
                        "GlobalNewStatus", "GlobalCurrentSprkArea"})) {
        // These return a value in either case; without a selection it is the initial text,
        // untrimmed, so the field keeps what it had.
        p = {true, selected ? row : std::string(initialText), {}};
    } else if (key == "AddFitRoughness") {
        // The name may hold a "-", which is cut first: "Steel - new", a tab and "0.002" becomes "
        // new", the tab and "0.002", and then "0.002". Without a "-" the first cut changes
        // nothing.
        whenSelected(AfterFirst(AfterFirst(row, '-'), '\t'));
    } else if (In(key, {"CalculationDataMinPipeSizingConstraintForTypeGroup",
                        "CalculationDataMaxPipeSizingConstraintForTypeGroup", "GPDSprinklerSystemType",
                        "GPDHazardDescription", "PrimaryTypeOfDischarge"})) {
        whenSelected(row);
    } else if (key == "GPDMinDesiredDensity") {
        const std::string after = AfterFirst(row, '-');
        // For a row with "0.10 - 0.15" in its second column the cut starts after the "-" and ends
        // at the tab, which leaves the upper density with the blank before it.
        whenSelected(after.substr(0, after.find('\t')));
    } else if (key == "GPDDefaultKFactor") {
        // Takes the upper end of the K-factor range in the last column. An earlier "-" in the row
        // would move the cut, so the other columns must not hold one.
        whenSelected(AfterFirst(row, '-'));
    } else if (key == "GPDMaxAreaPerSpinkler") {
        whenSelected(AfterFirst(row, '\t'));
    } else if (key == "NodeDataKFactor") {
        p = {true, selected ? FirstColumn(row) : std::string(initialText), {}};
    } else if (key == "FirePumpCopyPump") {
        // The third value carries the typed name of the new pump beside the name of the pump to
        // copy. Without a selected row the typed name is dropped too.
        if (selected) p = {true, row, close.boxText};
    } else if (In(key, {"BranchLineMaterial", "BranchLinePipeDiameter", "BranchLineSprinkler",
                        "BranchLineStandardFitting", "KFactKfactor"})) {
        // The calculators get an answer even when nothing is selected: an empty text, not the
        // initial one.
        p = {true, selected ? FirstColumn(row) : std::string(), {}};
    }
    return p;
}

bool ListGivesFocusBack(std::string_view key)
{
    return In(key, {"EEPipeDataPipeMaterial", "EEPipeDataKFactorB", "EEPipeDataKFactorE", "EEPipeDataPipeDiameter",
                    "EEPipeDataStandardFitting", "EEPipeDataNonStandardFitting"});
}

bool AcceptFittingKey(std::string_view boxText, char key, std::size_t maxLength)
{
    // 8 is the backspace, let through before the length test so that a full box can still be
    // corrected.
    if (key == 8) return true;
    if (boxText.size() >= maxLength) return false;
    const bool digit = key >= '0' && key <= '9';
    const bool letter = key >= 'A' && key <= 'Z';
    if (!digit && !letter) return false;
    const bool afterDigit = !boxText.empty() && boxText.back() >= '0' && boxText.back() <= '9';
    // A letter must be one of the listed ones, and so must whatever follows a digit, which rules
    // out two digits in a row: "2E" and "E2E" can be typed, "12" cannot. Lower-case letters have
    // already been refused, so the caller must raise them first.
    if (letter || afterDigit) return std::string_view("FELTBGC").find(key) != std::string_view::npos;
    return true;
}

HelpCalculator CalculatorFor(std::string_view key, const HelpClose& close)
{
    // OK is looked at before the branch line button. An OK on a key in neither group falls through
    // and, unless that button was pressed too, opens nothing.
    if (close.okPressed) {
        if (In(key, {"EEPipeDataNonStandardFitting", "BranchLineNonStandardFitting"}))
            return HelpCalculator::FittingLength;
        if (In(key, {"EEPipeDataKFactorB", "EEPipeDataKFactorE", "EEPipeDataTreeKFactor", "EEPipeDataGridKFactor",
                     "GPDDefaultKFactor", "GlobalNewKFactor", "NodeDataKFactor", "BranchLineSprinkler"}))
            return HelpCalculator::SprinklerKFactor;
    }
    if (close.branchLinePressed) return HelpCalculator::BranchLineKFactor;
    return HelpCalculator::None;
}

}  // namespace quella::help
