// The sections' edge cases, on small hand-built projects whose tables stand as
// a calculation left them.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/engine.h"
#include "engine/headless_run.h"
#include "engine/tables.h"
#include "reports/report_frame.h"
#include "reports/report_test_support.h"
#include "units/dimso.h"
#include "units/dimso_server.h"

namespace {

using namespace quella;
using namespace quella::testing;
using pagecanvas::Document;
using pagecanvas::Item;
using pagecanvas::TextItem;

// Gathers the top-level text items in page order and, within a page, in item order. The pointers
// lead into doc, so doc has to outlive the result. Texts held inside a group item are not reached,
// because the loop looks at page items alone.
std::vector<const TextItem*> AllTexts(const Document& doc)
{
    std::vector<const TextItem*> out;
    for (const auto& page : doc.pages)
        for (const Item& item : page.items)
            if (const auto* t = std::get_if<TextItem>(&item)) out.push_back(t);
    return out;
}

// Judges by characters alone and does not parse, which is enough to drop the heading that shares a
// column's x. An empty text is not a number.
bool IsNumber(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789.-,") == std::string::npos; }

// The texts of the table column whose cells start at x (left-aligned), in page order.
std::vector<std::string> ColumnAt(const Document& doc, double x)
{
    // The x values are compared exactly, so the caller has to pass the very position at which the
    // cells were composed. The strings are copied, so the result may outlive a temporary document.
    std::vector<std::string> out;
    for (const TextItem* t : AllTexts(doc))
        if (t->x == x && IsNumber(t->text)) out.push_back(t->text);
    return out;
}

// The cells of the row whose first cell is `first`, in display order.
std::vector<std::string> RowOf(const Document& doc, const std::string& first, int occurrence = 0)
{
    // A row is a run of neighbouring texts that share one baseline. When no row starts with the
    // text the result is empty, so a caller that may miss should check it before indexing.
    const auto texts = AllTexts(doc);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i]->text != first) continue;
        if (i > 0 && texts[i - 1]->baseline == texts[i]->baseline) continue;  // not the row's first cell
        // Counts down after the first-cell test above, so a match in the middle of some other row
        // does not use up an occurrence. With occurrence 1 the first matching row is passed over
        // and the second returned.
        if (occurrence-- > 0) continue;
        std::vector<std::string> row;
        for (std::size_t k = i; k < texts.size() && texts[k]->baseline == texts[i]->baseline; ++k)
            row.push_back(texts[k]->text);
        return row;
    }
    return {};
}

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    // The search resumes one character after the last hit, so overlapping matches count
    // separately.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A project whose node and pipe tables are filled in by the test.
struct Tables {
    // Node, Pipe and Result write straight into p, and Compose reads it afterwards, so the tables
    // have to be filled before Compose is called. They return references, which lets a test set
    // further fields of the same record.
    Project p;
    ProgramState state;
    ReportSession session;
    Tables()
    {
        // Marks the tables as the outcome of a calculation in this session, since these tests run
        // no engine of their own.
        session.CalculatedThisSession = true;
        session.ProjectFilePath = "/jobs/Plant.qlw";
    }
    NodeRecord& Node(int i, int number)
    {
        // The count rises to the highest index used and does not fall, so records may be added in
        // any order. Tests number from 1: Node(3, 12) alone would leave the count at 3.
        p.NodeCount = std::max<std::int16_t>(p.NodeCount, static_cast<std::int16_t>(i));
        NodeRecord& n = p.NodeTable[i];
        n.NodeNumber = static_cast<std::int16_t>(number);
        return n;
    }
    CalcPipeRecord& Pipe(int j, int beg, int end, double flow)
    {
        p.CalcPipeCount = std::max<std::int16_t>(p.CalcPipeCount, static_cast<std::int16_t>(j));
        CalcPipeRecord& r = p.CalcPipes[j];
        // The calculation record keeps its end nodes as text, while the result record filled by
        // Result keeps them as numbers. Both have to name the same nodes when a test uses the two
        // together.
        r.BegNode = std::to_string(beg);
        r.EndNode = std::to_string(end);
        r.FlowRate = flow;
        // An ordinary default. A test that wants a device overwrites it through the returned
        // reference, as the water volume test does with 51.
        r.Material = 4;
        return r;
    }
    PipeResultRecord& Result(int i, int beg, int end)
    {
        // Unlike Node and Pipe, this raises no count. The velocity test therefore adds a pipe at
        // the same index as its result.
        PipeResultRecord& r = p.PipeResults[i];
        r.ResultBegNode = static_cast<std::int16_t>(beg);
        r.ResultEndNode = static_cast<std::int16_t>(end);
        r.ResultKind = 1;
        return r;
    }
    // The member pointer names the one option that OnlySection switches on, so the composed text
    // and rows come from the section under test. Null units and host leave the choice to
    // ComposeForTest.
    Composed Compose(std::int16_t ReportOptions::*section, const ReportUnits* units = nullptr,
                     ReportHost* host = nullptr)
    {
        return ComposeForTest(p, state, OnlySection(section), session, units, host);
    }
};

const ReportUnits& SiUnits() { return ShippedReportUnits(); }

// Gives 780. ColumnAt compares positions with ==, so a change in the table's left edge or cell
// inset has to be followed here, or the column comes back empty.
constexpr double FirstColumn = 720 + 60;

// After a Demand run the pump's calculation record holds the boost its curve
// gave; the pipe input still prints a pump on its curve without a loss, and a
// pump of a fixed boost with it.
TEST(PipeInputSection, AFirePumpOnItsCurvePrintsNoLossAfterARun)
{
    // The row on the curve is one cell shorter because a loss left blank adds no text item, so
    // RowOf goes straight from the fitting's name to "Pump".
    const struct {
        bool onCurve;
        std::vector<std::string> row;
    } cases[] = {
        {false, {"1", "9", "Fire Pump", "20.000", "Pump"}},
        {true, {"1", "9", "Fire Pump", "Pump"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onCurve);
        ReportFolder folder;
        Project p;
        ProgramState state;
        ASSERT_TRUE(MakeCalculatedReportProject(p, state, folder.path, 2, 4));
        if (c.onCurve) {
            // The next lines overwrite this row by its index. If the project builder put another
            // pipe there, the test would be changing the wrong record.
            ASSERT_EQ(p.PipeDataRows[1].Material, MaterialFirePump);
            p.PipeDataRows[1].MeterLoss = PumpCurveMarker;
            p.CalculationData.PumpCoefficients = {45, -1.0 / 600, 0, 0, 0};
            HeadlessLinks links;
            Engine engine(p, state, links.links(), folder.path);
            // Running the calculation fills the DeviceLoss of the calculation record, which is the
            // state the section has to cope with. Composing without this run would not exercise
            // the case.
            RunCalculateCommand(engine, state, links.progress);
            ASSERT_EQ(state.CalculationError, 0);
            int pump = 0;
            // The calculation table is searched because the pump's place in it need not be its
            // place among the input rows. Index 0 is free to mean not found, as the records start
            // at 1.
            for (int j = 1; j <= p.CalcPipeCount; ++j)
                if (p.CalcPipes[j].Material == MaterialFirePump) pump = j;
            ASSERT_GT(pump, 0);
            // Without a boost in the record, a missing loss cell would prove nothing: the row
            // could look right simply because there was no figure to print.
            ASSERT_GT(p.CalcPipes[pump].DeviceLoss, 0) << "the run left the curve's boost in the record";
        }
        ReportSession session;
        session.CalculatedThisSession = true;
        session.ProgramFolder = folder.path;
        const Document doc = ComposeForTest(p, state, OnlySection(&ReportOptions::chkInputPipeData), session).doc;
        EXPECT_EQ(RowOf(doc, "1"), c.row);
    }
}

TEST(NodeInputSection, TheInflowNodeTakesItsPlaceByItsRealNumber)
{
    // Number 10000 marks the inflow node in the table, and real is what gets printed and sorted.
    // In the second case the table starts with 10000, yet its 15 prints between 10 and 20.
    struct Case {
        std::vector<int> numbers;  // table order; 10000 the inflow node
        int real;
        std::vector<std::string> printed;
    } cases[] = {
        {{10, 10000, 20, 30}, 15, {"10", "15", "20", "30"}},
        {{10000, 10, 20, 30}, 15, {"10", "15", "20", "30"}},
        {{10, 20, 10000}, 99, {"10", "20", "99"}},
    };
    for (const Case& c : cases) {
        Tables t;
        t.p.RealFirstInflowNodeNumber = static_cast<std::int16_t>(c.real);
        for (std::size_t i = 0; i < c.numbers.size(); ++i) t.Node(int(i) + 1, c.numbers[i]);
        EXPECT_EQ(ColumnAt(t.Compose(&ReportOptions::chkInputNodeData).doc, FirstColumn), c.printed);
    }
}

TEST(NodeInputSection, SprinklerAndOtherRows)
{
    Tables t;
    NodeRecord& s = t.Node(1, 10);
    // The two letters of "AB" name two area groups, so they print separated as "A, B".
    s.KFactor = 5.6, s.Pressure = 7, s.Elevation = 10, s.AreaGroup = "AB";
    t.Node(2, 11).NonSprinklerFlow = 0;
    t.Node(3, 12).NonSprinklerFlow = 25;
    const Document doc = t.Compose(&ReportOptions::chkInputNodeData).doc;
    // The sprinkler row has seven cells and the other two have six. For nodes without a K-factor
    // the discharge flow picks the wording: 0 gives "No Discharge", 25 gives "Non-Sprinkler".
    EXPECT_EQ(RowOf(doc, "10"), (std::vector<std::string>{"10", "Sprinkler", "A, B", "5.60", "7.00", "10.00", "0.00"}));
    EXPECT_EQ(RowOf(doc, "11"), (std::vector<std::string>{"11", "No Discharge", "N/A", "0.00", "0.00", "0.00"}));
    EXPECT_EQ(RowOf(doc, "12"), (std::vector<std::string>{"12", "Non-Sprinkler", "N/A", "0.00", "0.00", "25.00"}));
}

TEST(NodeGroupingsSection, TheSmallerOfTheSolverAndPipeFlowImbalancesPrints)
{
    // The smaller is chosen by magnitude and keeps its sign. First case: the pipe brings 100.0001
    // against 100 discharged, so 0.0001 beats the solver's 0.3. Second case: the pipes are off by
    // 0.5, so the solver's -0.0002 prints.
    struct Case {
        double solver;
        double pipeFlow;  // into node 2; its sprinkler takes 100 gpm
        const char* printed;
    } cases[] = {
        {0.3, 100.0001, "0.00010"},
        {-0.0002, 100.5, "-0.00020"},
    };
    for (const Case& c : cases) {
        Tables t;
        t.p.RealFirstInflowNodeNumber = 1;
        t.Node(1, 10000);
        NodeRecord& n = t.Node(2, 2);
        n.KFactor = 5.6, n.SprinklerFlow = 100, n.FlowImbalance = c.solver, n.Pressure = 20;
        // Node 2 is the pipe's end node, so a positive flow runs into it.
        t.Pipe(1, 10000, 2, c.pipeFlow);
        const Composed r = t.Compose(&ReportOptions::chkOutputNodeGroup);
        const auto row = RowOf(r.doc, "2");
        ASSERT_FALSE(row.empty());
        EXPECT_EQ(row.back(), c.printed);
        // Incoming: the flow prints negative.
        EXPECT_EQ(row[3], "-" + std::string(c.pipeFlow == 100.0001 ? "100.00" : "100.50"));
    }
}

TEST(PipeOutputSection, FittingsAndVelocityWarningsInSi)
{
    // The limit is 10 fps, which is 3.048 m/s. So 3.0 m/s (9.84 fps) passes and 3.1 m/s (10.17
    // fps) warns. In the cases with si false the first figure is already in fps.
    struct Case {
        double metresPerSecond;
        bool si;
        int warnings;
    } cases[] = {{3.0, true, 0}, {3.1, true, 1}, {9.0, false, 0}, {10.5, false, 1}};
    for (const Case& c : cases) {
        Tables t;
        t.state.UnitSystem = c.si ? 1 : 0;
        t.p.CalculationData.MaxAllowableWaterVelocity = 10;  // fps
        t.Pipe(1, 1, 2, 50);
        PipeResultRecord& r = t.Result(1, 1, 2);
        // Results are kept in fps whatever the unit system, so a metric case is converted back
        // before it is stored. Storing 3.1 as it is would stay below the limit and give no
        // warning.
        r.ResultVelocity = c.si ? c.metresPerSecond / 0.3048 : c.metresPerSecond;
        const Composed out = t.Compose(&ReportOptions::chkOutputPipeData, c.si ? &SiUnits() : nullptr);
        EXPECT_EQ(Count(out.text, "WARNING: Maximum velocity exceeded for this pipe"), c.warnings) << c.metresPerSecond;
        EXPECT_EQ(Count(out.text, "-----\n"), 1);
    }
}

TEST(SprinklerOutputSection, AGroupOfTwoLettersIsListedUnderEach)
{
    Tables t;
    NodeRecord& n = t.Node(1, 5);
    n.KFactor = 5.6, n.SprinklerFlow = 20, n.Area = 100, n.AreaGroup = "AB";
    NodeRecord& m = t.Node(2, 6);
    // A group that is a digit counts as no group, so this sprinkler lands in the Non-Group
    // subtotal.
    m.KFactor = 5.6, m.SprinklerFlow = 30, m.Area = 100, m.AreaGroup = "3";
    t.Node(3, 7).KFactor = 1;  // K of 1 or below never flows as a sprinkler
    const Composed r = t.Compose(&ReportOptions::chkOutputSprinkler);
    EXPECT_EQ(RowOf(r.doc, "5", 0)[1], "A");
    EXPECT_EQ(RowOf(r.doc, "5", 1)[1], "B");
    EXPECT_EQ(RowOf(r.doc, "Sub Totals For Group A"),
              (std::vector<std::string>{"Sub Totals For Group A", "100.00", "0.200", "20.00"}));
    EXPECT_EQ(RowOf(r.doc, "Sub Totals For Non-Group"),
              (std::vector<std::string>{"Sub Totals For Non-Group", "100.00", "0.300", "30.00"}));
    // The sprinkler in groups A and B counts once under each: areas 100 + 100 + 100 = 300, flows
    // 20 + 20 + 30 = 70, and 70 / 300 = 0.233.
    EXPECT_EQ(RowOf(r.doc, "Totals For All Groups"),
              (std::vector<std::string>{"Totals For All Groups", "300.00", "0.233", "70.00"}));
    EXPECT_EQ(Count(r.text, "\n7\n"), 0);
}

TEST(GeneralProjectDataSection, FileNameCutAndSiTemperature)
{
    // Up to 36 characters print whole, such as 32 letters and ".qlw". One more letter makes 37,
    // and the name is cut to 31 letters followed by "..qlw", which is 36 again.
    struct Case {
        std::string name;
        std::string printed;
    } names[] = {
        {std::string(32, 'a') + ".qlw", std::string(32, 'a') + ".qlw"},
        {std::string(33, 'b') + ".qlw", std::string(31, 'b') + "..qlw"},
    };
    for (const Case& c : names) {
        Tables t;
        t.session.ProjectFilePath = "/jobs/" + c.name;
        const Document doc = t.Compose(&ReportOptions::chkGeneralProjectData).doc;
        EXPECT_EQ(RowOf(doc, "Project Title:").back(), c.printed) << c.name.size();
    }
    Tables t;
    t.state.UnitSystem = 1;
    // Stored in Fahrenheit: (155 - 32) × 5 / 9 = 68.33, the Celsius figure expected below.
    t.p.SystemData.TemperatureRating = 155;
    const Document doc = t.Compose(&ReportOptions::chkGeneralProjectData, &SiUnits()).doc;
    const auto row = RowOf(doc, "Size:");
    ASSERT_GE(row.size(), 3u);
    // The value and its unit are the last two cells of the row, so they are read from the end.
    EXPECT_EQ(row[row.size() - 2], "68.33");
    EXPECT_EQ(row.back(), "C");
}

TEST(OutputSummarySection, DrySystemFiguresAndWaterVolume)
{
    Tables t;
    SystemDataRecord& s = t.p.SystemData;
    s.AreaOfSprinklerOperation = 1500;
    // A dry system raises the area by 30 percent: 1500 × 1.3 = 1950. The adjusted figures follow
    // from it: 300 / 1950 = 0.154 and 1950 / 12 = 162.50.
    s.SprinklerSystemType = "Dry";
    t.p.CalculationData.SprinklerFlow = 300;
    t.p.CalculationData.FlowingSprinklers = 12;
    CalcPipeRecord& pipe = t.Pipe(1, 1, 2, 0);
    // The volume comes from the inside diameter in inches and the length in feet: π / 4 × 2.067² ×
    // 1200 = 4027 cubic inches, and at 231 to the gallon that is 17.43.
    pipe.InsideDiameter = 2.067;
    pipe.Length = 100;
    t.Pipe(2, 2, 3, 0).Material = 51;  // a device of length 0 adds nothing
    const Document doc = t.Compose(&ReportOptions::chkOutputSummary).doc;
    const struct {
        const char* label;
        const char* value;
    } rows[] = {
        {"Specified Area Of Application:", "1500.00"},
        {"Adjusted Area Of Application:", "1950.00"},
        {"Application Average Density:", "0.200"},
        {"Application Adjusted Density (not required by NFPA 13):", "0.154"},
        {"Application Average Area Per Sprinkler:", "125.00"},
        {"Adjusted Area Per Sprinkler (not required by NFPA 13):", "162.50"},
        {"Average Sprinkler Flow:", "25.00"},
        {"Pipe System Water Volume:", "17.43"},
    };
    for (const auto& r : rows) {
        const auto cells = RowOf(doc, r.label);
        ASSERT_GE(cells.size(), 2u) << r.label;
        EXPECT_EQ(cells[1], r.value) << r.label;
    }
}

// Answers the picture size from the test instead of decoding the bytes, so a logo file may hold
// plain text. An empty size plays the unreadable picture, and leftOut collects what the host is
// told.
class LogoHost final : public QuietReportHost {
public:
    std::optional<PictureSize> size;
    std::vector<std::string> leftOut;
    std::optional<PictureSize> PictureSizeOfData(const std::string&) const override { return size; }
    void TellPictureLeftOut(const std::string& text) override { leftOut.push_back(text); }
};

// Returns the first image on the first page, or null. The pointer leads into r, which has to stay
// alive while it is used.
const pagecanvas::ImageItem* LogoOn(const Composed& r)
{
    for (const Item& item : r.doc.pages[0].items)
        if (const auto* pic = std::get_if<pagecanvas::ImageItem>(&item)) return pic;
    return nullptr;
}

TEST(TitlePage, ClientBoxPreparedByAndLogoOnLetter)
{
    ReportFolder folder;
    const auto logo = folder.path / "logo.png";
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // report reads them.
    std::ofstream(logo) << "not really a picture";
    Tables t;
    t.p.CompanyInfo.Name = "Acme";
    ReportOptions options = OnlySection(&ReportOptions::chkTitlePage);
    options.txtTitlePageLogo = logo.string();
    LogoHost host;
    // Four to one, and the drawn logo keeps that ratio: 10080 - 1440 = 8640 wide and 9720 - 7560 =
    // 2160 high.
    host.size = PictureSize{800, 200};
    const Composed r = ComposeForTest(t.p, t.state, options, t.session, nullptr, &host);
    const auto& items = r.doc.pages[0].items;
    bool box = false, image = false;
    for (const Item& item : items) {
        if (const auto* rect = std::get_if<pagecanvas::RectItem>(&item); rect && rect->filled)
            box = box || (rect->x1 == 3240 && rect->x2 == 9000 && rect->y1 == 4752 && rect->y2 == 6480);
        if (const auto* pic = std::get_if<pagecanvas::ImageItem>(&item)) {
            image = true;
            // The page keeps the bytes read: nothing reads the file again by its name.
            ASSERT_TRUE(pic->data);
            EXPECT_EQ(*pic->data, "not really a picture");
            EXPECT_EQ(pic->x1, 1440);
            EXPECT_EQ(pic->x2, 10080);
            EXPECT_EQ(pic->y1, 7560);
            EXPECT_EQ(pic->y2, 9720);
        }
    }
    EXPECT_TRUE(box);
    EXPECT_TRUE(image);
    const pagecanvas::FixedTextMetrics metrics(0.4);  // as ComposeForTest measures
    for (const TextItem* text : AllTexts(r.doc))
        if (text->text == "Prepared By:") {
            // The text's x is its left edge, so half its measured width is added to get the
            // centre. The metrics have to be those used in composing, or the centre would seem to
            // move.
            EXPECT_DOUBLE_EQ(text->x + metrics.TextWidth(text->font, text->text) / 2, 9187);
        }

    // An unreadable picture is skipped.
    host.size.reset();
    const Composed none = ComposeForTest(t.p, t.state, options, t.session, nullptr, &host);
    for (const Item& item : none.doc.pages[0].items) EXPECT_FALSE(std::holds_alternative<pagecanvas::ImageItem>(item));
    // An unreadable picture is dropped without a word to the host, unlike a link that is refused,
    // which the next test expects to be reported.
    EXPECT_TRUE(host.leftOut.empty());
}

// The logo is read as the project's files are: through the user's own link,
// never through another user's, which is named in what the host is told
// while the title page goes on without the picture.
TEST(TitlePage, TheLogoIsNeverReadThroughAnotherUsersLink)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the link to a second user (CI runs as root)";
    ReportFolder folder;
    const auto mine = folder.path / "mine";
    std::filesystem::create_directories(mine);
    std::ofstream(mine / "sign.png") << "her picture";
    // The skip above leaves root as the running user, so uid 0 makes the link her own. Changing an
    // owner needs no account behind the number 64011.
    const struct {
        const char* what;
        uid_t maker;
        bool drawn;
    } cases[] = {{"her own link", 0, true}, {"his link", 64011, false}};
    for (const auto& c : cases) {
        const auto link = folder.path / "logo.png";
        // Both cases use the same path, and creating a symlink fails where one already exists.
        std::filesystem::remove(link);
        std::filesystem::create_symlink(mine / "sign.png", link);
        // Changes the owner of the link itself. A plain chown would follow it and change the
        // picture instead, leaving the link hers.
        ASSERT_EQ(::lchown(link.c_str(), c.maker, c.maker), 0);
        Tables t;
        ReportOptions options = OnlySection(&ReportOptions::chkTitlePage);
        options.txtTitlePageLogo = link.string();
        LogoHost host;
        host.size = PictureSize{800, 200};
        const Composed r = ComposeForTest(t.p, t.state, options, t.session, nullptr, &host);
        const pagecanvas::ImageItem* logo = LogoOn(r);
        EXPECT_EQ(logo != nullptr, c.drawn) << c.what;
        if (logo && logo->data) {
            EXPECT_EQ(*logo->data, "her picture") << c.what;
        }
        if (c.drawn) {
            EXPECT_TRUE(host.leftOut.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(host.leftOut.size(), 1u) << c.what;
        // The path appears twice: first as the logo chosen in the options, then as the link that
        // was refused.
        EXPECT_EQ(host.leftOut[0], "The title page logo \"" + link.string() +
                                       "\" is left out of the report: " + link.string() +
                                       " is a link made by user 64011, who is neither you nor the owner of its "
                                       "folder, so it is not followed: nothing was read through it.");
    }
}

// The pump curve section prints the record the calculation window picked,
// from a pump database spelled in any case; names padded with NULs print
// blank-padded, empty points print empty cells.
TEST(ReportPumpCurve, PrintsThePickedRecordOfThePumpDatabase)
{
    ReportFolder folder;
    auto record = [](const std::string& name, std::array<double, 6> flow, std::array<double, 6> pressure) {
        // One record is 130 bytes: six flows at 0, six pressures at 48, and a name of up to 32
        // bytes at 98. What is not copied over stays NUL, including the two bytes at 96.
        std::string bytes(130, '\0');
        std::memcpy(bytes.data(), flow.data(), 48);
        std::memcpy(bytes.data() + 48, pressure.data(), 48);
        std::memcpy(bytes.data() + 98, name.data(), std::min<std::size_t>(name.size(), 32));
        return bytes;
    };
    // Two whole records and a 50-byte tail. Index 1 is the second record; index 2 would start at
    // byte 260, where too little is left for a record, so no pump prints.
    std::ofstream(folder.path / "PUMP.DAT", std::ios::binary)
        << record("First", {100, 0, 0, 0, 0, 0}, {90, 0, 0, 0, 0, 0})
        << record("Main Pump", {0, 500, 750, 0, 0, 0}, {110, 100, 80, 0, 0, 0}) << std::string(50, 'x');
    Tables t;
    t.session.ProgramFolder = folder.path;
    ReportOptions options = OnlySection(&ReportOptions::chkInputPumpData);
    const struct {
        int index;
        bool printed;
    } cases[] = {{1, true}, {2, false}, {-1, false}};
    for (const auto& c : cases) {
        t.p.CalculationData.PumpListIndex = static_cast<std::int16_t>(c.index);
        const Composed r = ComposeForTest(t.p, t.state, options, t.session);
        // The heading prints even when no record can be read; what goes missing is the pump's own
        // rows.
        EXPECT_NE(r.text.find("Pump Curve Input Data"), std::string::npos) << c.index;
        if (!c.printed) {
            EXPECT_EQ(r.text.find("Pump Name:"), std::string::npos) << c.index;
            continue;
        }
        // Nine letters and 23 blanks make up the name's 32 characters.
        EXPECT_EQ(RowOf(r.doc, "Pump Name:"),
                  (std::vector<std::string>{"Pump Name:", "Main Pump" + std::string(23, ' ')}));
        // The first point has flow 0 and pressure 110. The zero leaves its cell empty and so adds
        // no text, while the pressure beside it still prints.
        EXPECT_EQ(RowOf(r.doc, "Flow (gpm) 1:"),
                  (std::vector<std::string>{"Flow (gpm) 1:", "Pressure (psi) 1:", "110.00"}));
        EXPECT_EQ(RowOf(r.doc, "Flow (gpm) 2:"),
                  (std::vector<std::string>{"Flow (gpm) 2:", "500.00", "Pressure (psi) 2:", "100.00"}));
    }
}

TEST(ReportFaults, BadLogoUnknownMaterialAndNoPumpFileStillCompose)
{
    ReportFolder folder;
    const auto logo = folder.path / "notes.txt";
    std::ofstream(logo) << "text";
    Tables t;
    t.session.ProgramFolder = folder.path;  // no Pump.dat, no pipe library
    t.p.SystemData.DefaultPipeMaterial = 99;
    t.p.CalculationData.PumpListIndex = 0;
    ReportOptions options;
    options.chkInputPumpData = 1;
    options.txtTitlePageLogo = logo.string();
    LogoHost host;
    // Composing twice from the same inputs shows that the faults neither change the project nor
    // make the output differ from one run to the next.
    const Composed a = ComposeForTest(t.p, t.state, options, t.session, nullptr, &host);
    const Composed b = ComposeForTest(t.p, t.state, options, t.session, nullptr, &host);
    EXPECT_EQ(a.doc.ToJson(), b.doc.ToJson());
    EXPECT_NE(a.text.find("Pump Curve Input Data"), std::string::npos);
    EXPECT_EQ(a.text.find("Pump Name:"), std::string::npos);
    // Material 99 has no name to print without a library, so the row ends at the label.
    const auto row = RowOf(a.doc, "Default Sprinkler K-Factor:");
    EXPECT_EQ(row.back(), "Default Pipe Material:");
}

}  // namespace
