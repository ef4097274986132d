/*
 * Checks the field help from its data files to the value a closed list sends back. The files are
 * parsed into sections; TopicCatalogue answers a key with a title and text, and BuildHelpList
 * turns a section plus the sources (pipe library, project, wording, units) into a HelpList.
 * PickValue and CalculatorFor then take that list or its key, with a HelpClose saying how the
 * window was closed, and decide what the asking box gets. Many expected texts come from the data
 * files under DataDir, so editing those files can fail tests here without any change to the code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "help/core/help_data.h"
#include "help/core/help_layout.h"
#include "help/core/help_lists.h"
#include "help/core/help_topics.h"
#include "project/pipelibrary.h"
#include "project/records.h"

namespace quella::help {
namespace {

const std::string DataDir = QUELLA_SOURCE_DATA_DIR;

// Reads the topic file from the source tree and hands the parsed data over to the catalogue. The
// check on badLines makes a malformed line in that file fail the tests that use topics.
TopicCatalogue Topics()
{
    auto f = ReadHelpDataFile(DataDir + "/" + FieldHelpFileName);
    EXPECT_TRUE(f.has_value());
    EXPECT_TRUE(f->badLines.empty());
    return TopicCatalogue(std::move(*f));
}

// Returns the parsed file itself, not a catalogue, because BuildHelpList takes the whole file and
// finds the key's section in it.
HelpDataFile Lists()
{
    auto f = ReadHelpDataFile(DataDir + "/" + HelpListsFileName);
    EXPECT_TRUE(f.has_value());
    EXPECT_TRUE(f->badLines.empty());
    return *f;
}

// Counts occurrences, overlapping ones included, since the search resumes one character after the
// last hit: "aa" is found twice in "aaa".
int Count(const std::string& s, const std::string& part)
{
    int n = 0;
    for (std::size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
    return n;
}

TEST(HelpData, SectionsFieldsVariantsAndMarkers)
{
    // Line ends are mixed on purpose: both "\r\n" and "\n" have to end a line without leaving a
    // "\r" in the value.
    const HelpDataFile f =
        ParseHelpData("# c\r\n[a]\r\ntext: one  \r\ntext.hose: two\nrow: x{tab}y\nrow: z\nbroken line\n");
    ASSERT_EQ(f.sections.size(), 1u);
    // Line numbers start at 1 and count the comment and the section header, so the line without a
    // colon is number 7.
    EXPECT_EQ(f.badLines, std::vector<int>{7});
    const HelpSection& s = f.sections[0];
    // The second flag asks for a variant this section lacks, so the plain field answers.
    EXPECT_EQ(s.Variant("text", false, true), "one  ");  // trailing blanks kept
    EXPECT_EQ(s.Variant("text", true, false), "two");
    // A repeated name adds a value and does not replace the earlier one; lists get their rows this
    // way.
    EXPECT_EQ(s.All("row").size(), 2u);
    // The decimal character comes from the caller, while {br} and {tab} have fixed replacements.
    EXPECT_EQ(ResolveMarkers("0{dec}5{br}a{tab}b", ","), "0,5\r\na\tb");
}

TEST(HelpLayout, WidthClassesAndDischargeWord)
{
    const WidthClasses w = WidthClassesFor(9600);
    EXPECT_EQ(w.sixth, 1600);
    EXPECT_EQ(w.third, 3200);
    // Half of 9600 plus 1000.
    EXPECT_EQ(w.Of(WidthClass::HalfPlus1000), 5800);
    EXPECT_EQ(WidthClassesFor(15).half, 8);  // 7.5 to even
    // Trailing blanks are ignored but case counts, so a padded record text still matches.
    EXPECT_TRUE(IsHoseDischarge("Hose     "));
    EXPECT_FALSE(IsHoseDischarge("hose"));
    EXPECT_FALSE(IsHoseDischarge(""));
}

TEST(HelpLayout, Placement)
{
    const Rect screen{0, 0, 1000, 800};
    const Rect anchor{100, 100, 80, 20};
    struct Case {
        Rect anchor;
        int w, h;
        Point expected;
    } cases[] = {
        {anchor, 200, 100, {100, 120}},                          // below the field
        {{800, 100, 80, 20}, 200, 100, {1000 - 200 - 13, 120}},  // touches the right edge: moved in
        {{799, 100, 80, 20}, 200, 100, {799, 120}},              // ends one short of it: stays
        {{100, 680, 80, 20}, 200, 100, {100, 580}},              // touches the bottom: above the field
        {{900, 700, 80, 20}, 200, 100, {787, 600}},              // both
    };
    for (const Case& c : cases) {
        // Touching an edge already counts as crossing it: 800 + 200 = 1000 moves the window to
        // 787, while 799 + 200 = 999 stays. The margin of 13 applies at the right edge only; a
        // window put above its field ends exactly at the field's top, 680 - 100 = 580.
        const Point p = PlaceBelow(c.anchor, c.w, c.h, screen, screen, 13);
        EXPECT_EQ(p.x, c.expected.x) << c.anchor.left << "," << c.anchor.top;
        EXPECT_EQ(p.y, c.expected.y) << c.anchor.left << "," << c.anchor.top;
    }
    // A second screen to the right: the rules apply on the anchor's screen.
    const Rect second{1000, 0, 800, 600};
    // The right edge of this screen is 1000 + 800 = 1800, and 1700 + 200 passes it. Measuring from
    // the width of 800 alone would put the window on the first screen.
    const Point p = PlaceBelow({1700, 100, 50, 20}, 200, 100, second, second, 13);
    EXPECT_EQ(p.x, 1800 - 200 - 13);
    // Kept inside the available area (a panel at the top).
    const Point q = PlaceBelow({100, 5, 50, 20}, 200, 790, screen, {0, 30, 1000, 770}, 13);
    // Below the field the window would end at 25 + 790 = 815, past the screen, and above it would
    // start at 5 - 790 = -785. The available area then decides, and its top wins although 790 is
    // more than its height of 770.
    EXPECT_EQ(q.y, 30);
}

TEST(HelpTopics, EveryTextKeyHasATopic)
{
    const TopicCatalogue t = Topics();
    // Collected first so that a failure can name a missing key.
    std::vector<std::string> missing;
    for (std::string_view k : TextWindowKeys())
        if (!t.Find(k, {})) missing.emplace_back(k);
    EXPECT_TRUE(missing.empty()) << "no topic: " << (missing.empty() ? "" : missing.front());
    // Each key belongs to one topic.
    std::vector<std::string> keys = t.Keys();
    // adjacent_find sees neighbours only, so equal keys must be brought together by sorting first.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    // Adding or removing a key in the topic file means changing this number too.
    EXPECT_EQ(keys.size(), 79u);
    EXPECT_FALSE(t.Find("NoSuchKey", {}));
}

TEST(HelpTopics, DecimalCharInText15)
{
    const TopicCatalogue t = Topics();
    const auto topic = t.Find("CalculationDataNodalPressureImbalance", {false, false, ","});
    ASSERT_TRUE(topic);
    // The psi figures follow the decimal character and the kPa figures keep their point; both are
    // expected, so the counts cover the two kinds separately.
    EXPECT_EQ(Count(topic->text, "0,5 psi"), 3);
    EXPECT_EQ(Count(topic->text, "0,01 to 0,1 psi"), 1);
    EXPECT_EQ(Count(topic->text, "3.45 kPa"), 3);
    EXPECT_EQ(Count(topic->text, "0.07 - 0.7 kPa"), 1);
    EXPECT_NE(topic->text.find("ensure good accuracy"), std::string::npos);
    const auto calcMode = t.Find("CalculationDataCalculationMode", {});
    // The empty line is two "\r\n" in a row; a plain "\n" would not match.
    EXPECT_NE(calcMode->text.find("below:\r\n\r\n1) Demand"), std::string::npos);
}

TEST(HelpTopics, HoseAndSiVariants)
{
    const TopicCatalogue t = Topics();
    const HelpWording hose{true, false, "."};
    struct Case {
        const char* key;
        const char* hoseTitle;
    } cases[] = {{"EEPipeDataSprinklerArea", "Hose Area"},
                 {"EEPipeDataSprinklerGroup", "Hose Group"},
                 {"GPDAreaOfSprinklerOperation", "Area Of Hose Operation"},
                 {"GlobalNewSprkArea", "Flow Area"},
                 {"EEPipeDataTreeMaxSpaceBetSprinklers", "Maximum Space Between Hoses"},
                 {"NodeDataNonSprkFlow", "Fixed Flow"}};
    for (const Case& c : cases) EXPECT_EQ(t.Find(c.key, hose)->title, c.hoseTitle);
    // Without the hose wording a title that speaks of hoses by itself stays as it is.
    EXPECT_EQ(t.Find("GPDOutsideHoseStreamAllow", {})->title, "Outside Hose Stream Allowance");
    // "AreaGroup" has its own title and the group topic's texts.
    EXPECT_EQ(t.Find("AreaGroup", hose)->title, "Area Group");
    EXPECT_EQ(t.Find("AreaGroup", hose)->text, t.Find("EEPipeDataTreeAreaGroup", hose)->text);
    EXPECT_EQ(t.Find("EEPipeDataEquivLength", {})->width, WidthClass::Sixth);
    // SI changes topics 57 to 61 only.
    const HelpWording si{false, true, "."};
    // The prefix check says which keys may differ under SI, and the count catches a variant that
    // got lost. Neither is enough alone: with no variants left the prefix check would never run.
    int changed = 0;
    for (const std::string& k : t.Keys()) {
        if (t.Find(k, si)->text != t.Find(k, {})->text) {
            ++changed;
            EXPECT_EQ(k.rfind("AddFit", 0), 0u) << k;
        }
    }
    EXPECT_EQ(changed, 5);
}

// Sources for a list without hose wording. The library and the project are passed by address, so
// they must outlive the result. The converter handles inches alone and returns other units
// unchanged, which keeps the expected SI numbers easy to work out.
HelpListSources Sources(const PipeLibrary* lib, const Project* project, bool si = false, std::string dec = ".")
{
    HelpListSources s;
    s.wording = {false, si, dec};
    s.library = lib;
    s.project = project;
    s.toSi = [](std::string_view unit, double v) { return unit == "inch" ? v * 25.4 : v; };
    return s;
}

// A small pipe library and an empty project around the shipped list file. GoogleTest makes a new
// fixture object for each test, so a test may change lib or project without affecting the others.
class HelpListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lists = Lists();
        lib[1].Description = "Schedule 40";
        // Diameters 1 and 3 are filled and 2 is left at its defaults, so the lists have a gap to
        // skip.
        lib[1].Diameters[1].NominalDiameter = 1;
        lib[1].Diameters[1].InnerDiameter = 1.049f;
        lib[1].Diameters[1].OuterDiameter = 1.315f;
        lib[1].Diameters[1].MaterialCost = 2.5f;
        lib[1].Diameters[1].LaborHours = 0.1f;
        lib[1].Diameters[3].NominalDiameter = 2;
        // A material with a description and no diameters set; its number leaves a gap after 1 for
        // the copy list.
        lib[7].Description = "Copper";
    }
    // Builds a list for a key with the box's text and, for diameters, the material. Without s it
    // uses US units and a decimal point. The type group is fixed at 0, so tests that need another
    // one call BuildHelpList themselves.
    std::optional<HelpList> Build(std::string_view key, std::string_view text, std::string_view material = "",
                                  const HelpListSources* s = nullptr)
    {
        const HelpListSources d = Sources(&lib, &project);
        return BuildHelpList(lists, WidthClassesFor(9600), key, text, material, 0, s ? *s : d);
    }
    HelpDataFile lists;
    PipeLibrary lib;
    Project project;
};

TEST_F(HelpListsTest, MaterialLists)
{
    auto l = Build("EEPipeDataPipeMaterial", "4");
    ASSERT_TRUE(l);
    // Four lettered rows come before the 50 library materials, so material n stands on row n + 3
    // and "4" selects row 7.
    ASSERT_EQ(l->rows.size(), 54u);
    EXPECT_EQ(l->rows[2], "A\t" + project.CpldName);
    EXPECT_EQ(l->rows[4], "1\tSchedule 40");
    // Materials without a description keep their row, unlike in the copy list, so that the row
    // arithmetic holds.
    EXPECT_EQ(l->rows[5], "2\t");
    EXPECT_EQ(l->selected, 7);  // row "4"
    EXPECT_EQ(l->columns[0].width, 800);
    EXPECT_EQ(Build("EEPipeDataPipeMaterial", "M")->selected, 0);
    EXPECT_EQ(Build("EEPipeDataPipeMaterial", "")->selected, -1);
    auto b = Build("BranchLineMaterial", "");
    // The branch line list has no lettered rows, and its description must not speak of them.
    EXPECT_EQ(b->rows.size(), 50u);
    EXPECT_EQ(b->description.find("CPLD"), std::string::npos);
}

TEST_F(HelpListsTest, DiameterList)
{
    auto l = Build("EEPipeDataPipeDiameter", "2", "1");
    // A row of zeros, then 1 and 2; the unset entry between them gives no row.
    ASSERT_EQ(l->rows.size(), 3u);
    EXPECT_EQ(l->rows[0], "0.000\t0.000\t0.000\t0.000\t0.000");
    EXPECT_EQ(l->rows[1], "1.000\t1.049\t1.315\t$2.50\t$0.10");
    // The box is compared as a number here, so "2" finds "2.000".
    EXPECT_EQ(l->selected, 2);
    EXPECT_EQ(Build("EEPipeDataPipeDiameter", "0", "1")->selected, 0);
    auto none = Build("EEPipeDataPipeDiameter", "2", "");
    // Without a material the zero row remains and the message explains why nothing else is listed.
    EXPECT_EQ(none->rows.size(), 1u);
    EXPECT_EQ(none->message, "Please choose a pipe material to see a list of available pipe diameters.");
    const HelpListSources comma = Sources(&lib, &project, true, ",");
    auto si = Build("EEPipeDataPipeDiameter", "", "1", &comma);
    EXPECT_EQ(si->rows[0], "0,000\t0,000\t0,000\t0,000\t0,000");
    // Sizes are converted, 1.049 * 25.4 = 26.6446 shown as 26.645; the two dollar columns take the
    // decimal comma but keep their amounts.
    EXPECT_EQ(si->rows[1], "25,400\t26,645\t33,401\t$2,50\t$0,10");
    // A material number past the 50 of the library gives the zero row alone.
    EXPECT_EQ(Build("EEPipeDataPipeDiameter", "", "60")->rows.size(), 1u);
}

// The asking box's own selector decides the unit of a list of its quantity;
// a unit of another quantity, or the unit system's own, leaves the list as it was.
TEST_F(HelpListsTest, RowsInTheAskingBoxsUnit)
{
    auto sources = [&](bool si, std::string shown) {
        HelpListSources s = Sources(&lib, &project, si);
        s.shownUnit = std::move(shown);
        // Stands in for the unit conversion: an empty result means the quantity and the units do
        // not belong together, and the list must then stay in the unit system's own form.
        s.convert = [](std::string_view q, std::string_view from, std::string_view to,
                       double v) -> std::optional<double> {
            if (q == "Flow_Density" && from == "gpm/ft²") {
                // 0.07 / 0.02454 is about 2.85 and 0.1 / 0.02454 about 4.07, the density range
                // expected below.
                if (to == "L/min/m²") return v / 0.0245423867471112;
                if (to == "gpm/ft²") return v;
            }
            if (q == "K_Factor" && from == "K") {
                if (to == "Km") return v / 0.0693659537012176;
                if (to == "K") return v;
            }
            if (q == "Area" && (from == "ft²" || from == "m²")) {
                // Areas arrive in either unit because the SI list has texts of its own in m²;
                // going through ft² serves both starting points.
                const double ft2 = from == "m²" ? v / 0.09290304 : v;
                if (to == "m²") return ft2 * 0.09290304;
                if (to == "ft²") return ft2;
            }
            if (q != "Fine_Length" || from != "inch") return std::nullopt;
            if (to == "m") return v * 0.0254;
            if (to == "mm") return v * 25.4;
            if (to == "inch") return v;
            return std::nullopt;
        };
        return s;
    };
    // si is the unit system and shown the unit of the asking box; the two may disagree. The same
    // size reads "25.400" when mm belongs to the system and "25.4" when the box alone asks for it.
    struct Case {
        const char* key;
        bool si;
        const char* shown;
        int row;
        const char* expected;
    } cases[] = {
        {"BranchLinePipeDiameter", true, "m", 1, "0.0254\t0.02664\t0.0334\t$2.50\t$0.10"},
        {"BranchLinePipeDiameter", true, "mm", 1, "25.400\t26.645\t33.401\t$2.50\t$0.10"},
        {"BranchLinePipeDiameter", false, "mm", 1, "25.4\t26.6446\t33.401\t$2.50\t$0.10"},
        {"BranchLinePipeDiameter", false, "gpm", 1, "1.000\t1.049\t1.315\t$2.50\t$0.10"},
        {"AddFitRoughness", false, "mm", 1, "Old\t0.1016"},
        {"AddFitRoughness", false, "inch", 1, "Old\t0.004"},
        {"AddFitRoughness", true, "", 1, "Old\t0.102"},
        // The densities and K-factors in the box's unit, the areas and orifices in the unit system's.
        {"GPDMinDesiredDensity", true, "L/min/m²", 0, "Light\t2.85 - 4.07\t1500.00 - 3000"},
        {"GPDMinDesiredDensity", true, "gpm/ft²", 0, "Light\t0.07 - 0.1\t1500.00 - 3000"},
        {"GPDMinDesiredDensity", false, "L/min/m²", 0, "Light\t2.85 - 4.07\t1500 - 3000"},
        {"GPDMinDesiredDensity", false, "gpm/ft²", 0, "Light\t0.07 - 0.1\t1500 - 3000"},
        {"GPDDefaultKFactor", true, "K", 4, "12.7\tStandard\t100\t5.3 - 5.8"},
        {"GPDDefaultKFactor", true, "Km", 4, "12.7\tStandard\t100\t76.41 - 83.61"},
        {"GPDDefaultKFactor", false, "Km", 4, "0.5\tStandard\t100\t76.41 - 83.61"},
        // The protection areas are the table's texts in the unit system's unit, else converted.
        {"GPDMaxAreaPerSpinkler", false, "m²", 0, "Light Hazard\t20.90318"},
        {"GPDMaxAreaPerSpinkler", false, "ft²", 0, "Light Hazard\t225"},
        {"GPDMaxAreaPerSpinkler", true, "ft²", 2, "Extra Hazard\t100.10437"},
        {"GPDMaxAreaPerSpinkler", true, "m²", 2, "Extra Hazard\t9.3"},
    };
    for (const Case& c : cases) {
        const HelpListSources s = sources(c.si, c.shown);
        // The material "1" is there for the pipe diameter cases.
        auto l = Build(c.key, "", "1", &s);
        ASSERT_TRUE(l) << c.key;
        // at() reports a row that is not there instead of reading past the end.
        EXPECT_EQ(l->rows.at(static_cast<std::size_t>(c.row)), c.expected) << c.key << " " << c.shown;
    }
    // The pick is the row as shown, so the box gets the number in its own unit,
    // and a box holding that number finds its row again.
    const HelpListSources m = sources(true, "m");
    auto l = Build("BranchLinePipeDiameter", "0.0254", "1", &m);
    EXPECT_EQ(l->selected, 1);
    HelpClose pick;
    pick.selected = 1;
    EXPECT_EQ(PickValue(*l, "", pick, ".").value, "0.0254");
    // The density column says which unit its numbers are in.
    const HelpListSources lpm = sources(true, "L/min/m²");
    EXPECT_EQ(Build("GPDMinDesiredDensity", "", "", &lpm)->columns.at(1).header, "Density L/min/m²");
    const HelpListSources gpm = sources(true, "gpm/ft²");
    auto light = Build("GPDMinDesiredDensity", "", "", &gpm);
    EXPECT_EQ(light->columns.at(1).header, "Density gpm/ft²");
    pick.selected = 0;
    // The value is what follows the hyphen up to the next tab, with its leading blank.
    EXPECT_EQ(PickValue(*light, "", pick, ".").value, " 0.1");
    // The protection area column too, and its pick is the area in the box's unit.
    const HelpListSources feet = sources(true, "ft²");
    auto areas = Build("GPDMaxAreaPerSpinkler", "", "", &feet);
    EXPECT_EQ(areas->columns.at(1).header, "Protection Area (ft²)");
    // The pick still points at row 0. Its area starts from the SI text 21, and 21 / 0.09290304 =
    // 226.04212, not the 225 of the US table.
    EXPECT_EQ(PickValue(*areas, "", pick, ".").value, "226.04212");
}

TEST_F(HelpListsTest, FixedTablesAndSi)
{
    auto k = Build("GPDDefaultKFactor", "");
    EXPECT_EQ(k->rows[0], "0.25\tSmall\t25\t1.3 - 1.5");
    EXPECT_EQ(k->rows[6], "0.625\tLarge\t200\t11 - 11.5");
    EXPECT_EQ(k->selected, -1);
    EXPECT_TRUE(k->branchLineShown);
    HelpClose pick;
    pick.selected = 4;
    // The upper end of "5.3 - 5.8"; here the text after the hyphen runs to the end of the row.
    EXPECT_EQ(PickValue(*k, "", pick, ".").value, " 5.8");
    EXPECT_EQ(Build("GPDHazardDescription", "")->rows[3], "Ex. Haz. Gp. 1 ");
    const HelpListSources si = Sources(&lib, &project, true);
    auto area = Build("GPDMaxAreaPerSpinkler", "", "", &si);
    // These are the table's own SI texts, not conversions: 225 ft² would come out as 20.90318, not
    // 21.
    EXPECT_EQ(area->rows, (std::vector<std::string>{"Light Hazard\t21", "Ordinary Hazard\t12", "Extra Hazard\t9.3",
                                                    "High-Piled Storage\t9.3"}));
    // The half inch in the header is converted too.
    EXPECT_EQ(Build("GPDDefaultKFactor", "", "", &si)->columns[2].header, "% of 12.7 mm Discharge");
    EXPECT_EQ(Build("GPDMinDesiredDensity", "")->rows[0], "Light\t0.07 - 0.1\t1500 - 3000");
    const HelpListSources comma = Sources(&lib, &project, false, ",");
    EXPECT_NE(Build("GPDSprinklerSystemType", "", "", &comma)->description.find("by 1,3 in"), std::string::npos);
    // Rows 25 and 20 with a box holding "2": nothing selected, Escape leaves "2".
    HelpList rows;
    rows.key = "GlobalCurrentLength";
    rows.rows = {"25", "20"};
    // Both rows begin with "2", so a match on the beginning would select a length the box does not
    // hold.
    EXPECT_EQ(ExactRow(rows.rows, "2", true), -1);
    EXPECT_EQ(PickValue(rows, "2", {}, ".").value, "2");
}

TEST_F(HelpListsTest, KFactorCopyPipeAndSizes)
{
    auto k = Build("EEPipeDataKFactorB", "5.6");
    // A K-factor typed by hand need not be a row; nothing is selected then.
    EXPECT_EQ(k->selected, -1);
    EXPECT_TRUE(k->okShown && k->branchLineShown);
    EXPECT_EQ(Build("EEPipeDataKFactorB", "Dflt")->selected, 0);
    EXPECT_EQ(Build("KFactKfactor", "")->rows.size(), 2u);
    EXPECT_FALSE(Build("KFactKfactor", "")->okShown);
    auto copy = Build("EEPipeLibraryCopyPipe", "");
    // Materials without a description are left out, so the library number has to be in the row:
    // the second row is material 7.
    EXPECT_EQ(copy->rows, (std::vector<std::string>{"1\tSchedule 40", "7\tCopper"}));
    EXPECT_TRUE(copy->modal);
    // The type group's diameters: none when no active pipe has the group.
    PipeDataRow r;
    r.PipeType = 3;
    r.Active = -1;
    r.Material = 1;
    project.PipeDataRows.push_back(r);
    const HelpListSources s = Sources(&lib, &project);
    auto sizes =
        BuildHelpList(lists, WidthClassesFor(9600), "CalculationDataMinPipeSizingConstraintForTypeGroup", "", "", 3, s);
    EXPECT_EQ(sizes->rows, (std::vector<std::string>{"1.000", "2.000"}));
    EXPECT_TRUE(
        BuildHelpList(lists, WidthClassesFor(9600), "CalculationDataMaxPipeSizingConstraintForTypeGroup", "", "", 4, s)
            ->rows.empty());
}

TEST_F(HelpListsTest, PickRules)
{
    auto d = Build("EEPipeDataPipeDiameter", "2", "1");
    HelpClose c;
    c.selected = 2;  // 2.000, the current one
    // "2" and "2.000" are the same number, so choosing the current row sends nothing and the box
    // keeps its text.
    EXPECT_FALSE(PickValue(*d, "2", c, ".").send);
    c.selected = 1;
    EXPECT_EQ(PickValue(*d, "2", c, ".").value, "1.000");
    // Standard fittings: the box wins, else the row's letter; Cancel sends nothing.
    auto f = Build("EEPipeDataStandardFitting", "");
    HelpClose fc;
    fc.selected = 3;
    fc.boxText = "2E";
    // The text in the box wins over the selected row; once it is cleared, the letter of row 3 is
    // sent.
    EXPECT_EQ(PickValue(*f, "", fc, ".").value, "2E");
    fc.boxText.clear();
    EXPECT_EQ(PickValue(*f, "", fc, ".").value, "T");
    // The row is still selected, so this shows that Cancel goes before the pick.
    fc.cancelPressed = true;
    EXPECT_FALSE(PickValue(*f, "", fc, ".").send);
    // The material list closed by a click outside returns nothing.
    auto m = Build("EEPipeDataPipeMaterial", "4");
    HelpClose mc;
    mc.selected = m->selected;
    // Unlike the diameter list, this one sends the row even when it equals the box's text.
    EXPECT_EQ(PickValue(*m, "4", mc, ".").value, "4");
    mc.clickedOutside = true;
    EXPECT_FALSE(PickValue(*m, "4", mc, ".").send);
    // Density: between the hyphen and the next tab.
    auto den = Build("GPDMinDesiredDensity", "");
    HelpClose dc;
    dc.selected = 0;
    EXPECT_EQ(PickValue(*den, "", dc, ".").value, " 0.1");
    // Calculators.
    HelpClose ok;
    ok.okPressed = true;
    // The same OK button leads to a different calculator depending on the list's key.
    EXPECT_EQ(CalculatorFor("EEPipeDataKFactorB", ok), HelpCalculator::SprinklerKFactor);
    EXPECT_EQ(CalculatorFor("EEPipeDataNonStandardFitting", ok), HelpCalculator::FittingLength);
    HelpClose br;
    br.branchLinePressed = true;
    EXPECT_EQ(CalculatorFor("GPDDefaultKFactor", br), HelpCalculator::BranchLineKFactor);
}

TEST(HelpFittings, KeyFilter)
{
    // Plays the keys into a box one by one, so each key is judged against the text accepted so
    // far, and a refused key leaves no trace.
    auto type = [](const std::string& keys) {
        std::string box;
        for (char k : keys)
            if (AcceptFittingKey(box, k)) box += k;
        return box;
    };
    // A digit directly after a digit is refused.
    EXPECT_EQ(type("23"), "2");
    EXPECT_EQ(type("2E3T"), "2E3T");
    EXPECT_EQ(type("A"), "");   // a typed "a" arrives as "A"
    EXPECT_EQ(type("E"), "E");  // and "e" as "E"
    // Six pairs are typed and five stay: ten characters fill the box.
    EXPECT_EQ(type("1E1E1E1E1E1E"), "1E1E1E1E1E");
    // Character 8 is the backspace; it must pass even where a letter is due, or a wrong digit
    // could not be removed.
    EXPECT_TRUE(AcceptFittingKey("2", 8));
}

}  // namespace
}  // namespace quella::help

namespace quella::help {
namespace {

TEST(HelpGlobalEditLists, ValuesOfTheScope)
{
    auto f = ReadHelpDataFile(DataDir + "/" + HelpListsFileName);
    ASSERT_TRUE(f);
    PipeLibrary lib;
    lib[2].Description = "Steel";
    Project project;
    HelpListSources s;
    s.library = &lib;
    s.project = &project;
    s.toSi = UsToSi;
    // Sets the items and the unit system on the shared sources before building, so no case depends
    // on the one before it.
    auto build = [&](const char* key, const char* text, std::vector<std::string> values, bool si = false) {
        s.items = std::move(values);
        s.wording.si = si;
        return *BuildHelpList(*f, WidthClassesFor(9600), key, text, "", 0, s);
    };
    // The asker writes each value as its rows show it, in its box's unit; the
    // list shows it so, never to fewer decimals ("4.267" and "4.298" m stay two rows).
    EXPECT_EQ(build("GlobalCurrentLength", "", {"10.0", "12.25"}).rows, (std::vector<std::string>{"10.0", "12.25"}));
    // With SI set the values still come out unchanged: the converter must not touch numbers that
    // are already in the box's unit.
    EXPECT_EQ(build("GlobalCurrentElevation", "", {"4.267", "4.298"}, true).rows,
              (std::vector<std::string>{"4.267", "4.298"}));
    // A box holding "10" is not the row "10.0".
    EXPECT_EQ(build("GlobalCurrentLength", "10", {"10.0"}).selected, -1);
    EXPECT_EQ(build("GlobalCurrentLength", "10.0", {"10.0"}).selected, 0);
    // Trailing blanks of a value are dropped, so a padded "Dflt" shows without them.
    EXPECT_EQ(build("GlobalCurrentKFactor", "", {"5.6", "Dflt  "}).rows, (std::vector<std::string>{"5.6", "Dflt"}));
    EXPECT_EQ(build("GlobalCurrentDiameter", "", {"1.5"}).rows, std::vector<std::string>{"1.5"});
    // A letter gets its fixed name, a number its library description, and "0" an empty one; the
    // rows keep the order of the values given.
    EXPECT_EQ(build("GlobalCurrentMaterial", "2", {"B", "2", "0"}).rows,
              (std::vector<std::string>{"B\tBack Flow Preventer", "2\tSteel", "0\t"}));
    EXPECT_EQ(build("GlobalCurrentMaterial", "2", {"B", "2", "0"}).selected, 1);
    // A status of "0" is shown as the word Inactive.
    EXPECT_EQ(build("GlobalCurrentStatus", "", {"Active", "0"}).rows, (std::vector<std::string>{"Active", "Inactive"}));
    // The lists for a new value have fixed rows and need no items.
    EXPECT_EQ(build("GlobalNewStatus", "", {}).rows, (std::vector<std::string>{"Active", "Inactive"}));
    const HelpList k = build("GlobalNewKFactor", "Inact", {});
    EXPECT_EQ(k.selected, 2);
    EXPECT_TRUE(k.branchLineShown);
    EXPECT_EQ(k.description.rfind("You can choose", 0), 0u);
    // Closed without a pick, a value list sends the box's text back.
    HelpList g = build("GlobalCurrentLength", "2", {"25.0", "20.0"});
    // "2" begins both rows but equals neither, so no row may replace it.
    EXPECT_EQ(PickValue(g, "2", {}, ".").value, "2");
}

}  // namespace
}  // namespace quella::help
