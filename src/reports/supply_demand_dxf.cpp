/*
 * Turns a system record into DXF text and hands it to a file writer. The export settles units and
 * refusals before it looks at the path, so a refused graph touches no file. The build step rounds
 * the inputs, picks the pressure and flow scales, then draws in two systems: lines in graph units,
 * text in character rows and columns. DxfWriter maps both to drawing coordinates and gathers the
 * bytes; its Header has to come first and its End last, because the entities belong between them.
 */
#include "reports/supply_demand_dxf.h"

#include "reports/supply_demand_chart.h"

#include "engine/report_figures.h"
#include "project/numbers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quella {

// "0.5" becomes ".5" and "-0.25" becomes "-.25"; a plain "0" has no point and stays.
std::string DxfNumber(float value)
{
    std::string s = SingleToText(value, ".");
    if (s.rfind("0.", 0) == 0)
        s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0)
        s.erase(1, 1);
    return s;
}

// The blank holds the place of a minus sign, so " 5" and "-5" are equally wide.
std::string DxfTextNumber(float value) { return value >= 0 ? " " + DxfNumber(value) : DxfNumber(value); }

namespace {

// Graph units. Line doubles the height, so 144 becomes 288 drawing units, which is 18 text rows of
// 16.
constexpr float W = 580, H = 144;
// 0.014125 is 0.1^1.85, so x() can divide by 100 m and still reach the full width at 1000 m gpm:
// 10^1.85 times 0.014125 is 1.
constexpr float XF = W * 0.014125f;

// The last n characters, padded on the left with blanks.
std::string RightAligned(const std::string& s, std::size_t n)
{
    return s.size() >= n ? s.substr(s.size() - n) : std::string(n - s.size(), ' ') + s;
}

class DxfWriter {
public:
    // DXF alternates group code and value line by line, so a line break inside a value would shift
    // every pair after it.
    void Pair(int code, std::string_view value)
    {
        out_ += std::to_string(code);
        out_ += "\r\n";
        out_ += value;
        out_ += "\r\n";
    }
    // Defines the layer the entities name and leaves the ENTITIES section open; End closes it.
    void Header()
    {
        static const std::vector<std::pair<int, const char*>> table = {
            {0, "SECTION"}, {2, "HEADER"},     {9, "$EXTMIN"},    {10, "0.0"},       {20, "0.0"},    {9, "$EXTMAX"},
            {10, "500"},    {20, "60.0"},      {9, "$LIMMIN"},    {10, "0.0"},       {20, "0.0"},    {9, "$LIMMAX"},
            {10, "500"},    {20, "60.0"},      {9, "$TEXTSTYLE"}, {7, "STANDARD"},   {9, "$CLAYER"}, {8, "P-HYDR"},
            {0, "ENDSEC"},  {0, "SECTION"},    {2, "TABLES"},     {0, "TABLE"},      {2, "LTYPE"},   {70, "1"},
            {0, "LTYPE"},   {2, "CONTINUOUS"}, {70, "64"},        {3, "Solid line"}, {72, "65"},     {73, "0"},
            {40, "0.0"},    {0, "ENDTAB"},     {0, "TABLE"},      {2, "LAYER"},      {70, "1"},      {0, "LAYER"},
            {2, "P-HYDR"},  {70, "64"},        {62, "15"},        {6, "CONTINUOUS"}, {0, "ENDTAB"},  {0, "TABLE"},
            {2, "STYLE"},   {70, "1"},         {0, "STYLE"},      {2, "SIMPLEX"},    {70, "0"},      {40, "0.0"},
            {41, "1.0"},    {50, "0.0"},       {71, "0"},         {42, "1.0"},       {3, "TXT"},     {0, "ENDTAB"},
            {0, "ENDSEC"},  {0, "SECTION"},    {2, "ENTITIES"},
        };
        for (const auto& [code, value] : table) Pair(code, value);
    }
    // Graph coordinates: x to the right, y down from the grid's top edge.
    void Line(float x1, float y1, float x2, float y2)
    {
        Pair(0, "LINE");
        Pair(8, "P-HYDR");
        Pair(10, DxfNumber(x1 + 10));
        // The grid's top edge (y 0) lands at 690 and its bottom edge (y 144) at 402.
        Pair(20, DxfNumber(700 - 2 * y1 - 10));
        Pair(11, DxfNumber(x2 + 10));
        Pair(21, DxfNumber(700 - 2 * y2 - 10));
    }
    // A character cell: row and column.
    void Text(float row, float column, std::string_view text)
    {
        Pair(0, "TEXT");
        Pair(8, "P-HYDR");
        Pair(10, DxfNumber(8 * column));
        // Row 1 lands at 684 and row 19 at 396, each 6 units under the grid's top and bottom
        // lines, so rows 1 to 19 span the pressure axis.
        Pair(20, DxfNumber(700 - 16 * row));
        Pair(40, "8");
        Pair(1, text);
    }
    void End()
    {
        Pair(0, "ENDSEC");
        Pair(0, "EOF");
    }
    // Moves the text out, so the writer is finished after this call.
    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

struct CurveLine {
    float xs = 0, ys = 0, xe = 0, ye = 0;
};

}  // namespace

DxfGraph BuildSupplyDemandDxf(const SystemDataRecord& sd)
{
    DxfGraph g;
    // A half goes to the even neighbour (62.5 gives 62, 63.5 gives 64), and the sign is dropped.
    auto whole = [](float v) { return static_cast<float>(std::fabs(RoundHalfEven(v))); };
    float S = whole(sd.TestStaticPressure[0]), R = whole(sd.TestResidualPressure[0]), F = whole(sd.TestFlowRate[0]);
    // The data line prints the test the report's graph page prints, as typed.
    const int shown = ShownHydrantTest(sd);
    const float shownS = whole(sd.TestStaticPressure[shown]), shownR = whole(sd.TestResidualPressure[shown]),
                shownF = whole(sd.TestFlowRate[shown]);
    const bool test0 = sd.TestStaticPressure[0] != 0 && sd.TestResidualPressure[0] != 0 && sd.TestFlowRate[0] != 0;
    // The demand pressure keeps its sign: below zero the pump alone lifts the demand.
    float CR = static_cast<float>(RoundHalfEven(sd.CalculatedResidualPressure)), CF = whole(sd.CalculatedFlowRate);
    const float S1 = sd.TestStaticPressure[1], F1 = sd.TestFlowRate[1];
    float R1 = sd.TestResidualPressure[1];
    const bool test1 = S1 != 0 && R1 != 0 && F1 != 0;
    if (R > S) {
        g.refusal = DxfResidualAboveStatic;
        return g;
    }
    if (test1 && R1 > S1) {
        g.refusal = DxfHoseResidualAboveStatic;
        return g;
    }
    // Equal pressures would make the slope k in curve zero, and curve divides by k. A drop of
    // 0.001 psi keeps k negative and the line practically flat.
    if (test1 && R1 == S1) R1 = S1 - 0.001f;

    DxfWriter w;
    w.Header();
    if (S == 0) S = 1;
    if (F == 0) F = 1;
    if (CR == 0) CR = 1;
    // With CF at 0, m below would come out as 0 and x() would divide by zero.
    if (CF == 0) CF = 1;
    if (R == S) R = S - 0.001f;

    // Both tests and the demand share one pressure axis, so a single static pressure of 130 psi
    // moves the whole graph to the 160 psi scale.
    const bool small = std::fabs(CR) <= 120 && std::fabs(S) <= 120 && R1 <= 120 && S1 <= 120;
    const float top = small ? 120.0f : 160.0f;
    const int divisions = small ? 6 : 8;
    // Thousands of gpm, rounded up: 1000 gives 1, 1001 gives 2.
    const int m = static_cast<int>(std::floor((CF - 1) / 1000)) + 1;
    const float fullScale = 1000.0f * static_cast<float>(m);
    auto y = [&](float p) { return H - p * H / top; };
    auto x = [&](float q) { return 34 + XF * std::pow(q / (100.0f * static_cast<float>(m)), 1.85f); };

    w.Text(9, 0, "P");
    w.Text(11, 0, "S");
    w.Text(13, 0, "I");
    const std::vector<int> values =
        small ? std::vector<int>{120, 100, 80, 60, 40, 20, 0} : std::vector<int>{160, 140, 120, 100, 80, 60, 40, 20, 0};
    // A step of 20 psi is 3 rows on the small scale but 2.25 on the large one, hence the uneven
    // whole rows there.
    const std::vector<int> rows =
        small ? std::vector<int>{1, 4, 7, 10, 13, 16, 19} : std::vector<int>{1, 3, 5, 8, 10, 12, 15, 17, 19};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int v = values[i];
        // The start column moves with the digit count, leading blank included, so the units digits
        // line up in column 4.
        w.Text(static_cast<float>(rows[i]),
               v >= 100  ? 1.0f
               : v >= 10 ? 2.0f
                         : 3.0f,
               DxfTextNumber(static_cast<float>(v)));
    }
    std::vector<float> gridX(21);
    for (int k = 0; k <= 20; ++k) {
        // One line for every 50 m gpm, crowded towards the left by the power: k = 10, half the
        // full flow, lies at 34 + 580 * 0.277, about 195.
        gridX[k] = 34 + W * std::pow(0.05f * static_cast<float>(k), 1.85f);
        w.Line(gridX[k], 0, gridX[k], H);
    }
    const float step = H / static_cast<float>(divisions);
    for (int i = 0; i <= divisions; ++i) w.Line(34, step * static_cast<float>(i), 34 + W, step * static_cast<float>(i));
    for (int j = 2; j <= 20; j += 2) {
        // " 10" is one character longer than the other labels, so it starts one column earlier.
        const float cell = std::floor(gridX[j]) / 8 - (j == 20 ? 1.0f : 0.0f);
        w.Text(20, std::floor(cell) + 1, DxfTextNumber(static_cast<float>(j) / 2));
    }
    w.Text(21, 31, "GPM = Chart Value x");
    // Column 50 directly follows the 19 characters begun at column 31. With m = 2, chart value 5
    // reads as 1000 gpm.
    w.Text(21, 50, DxfTextNumber(100.0f * static_cast<float>(m)));

    auto curve = [&](float s, float r, float f) {
        // Pressure along the curve is s + k q^1.85. Residual below static makes k negative, which
        // the roots below depend on.
        const float k = (r - s) / std::pow(f, 1.85f);
        CurveLine c;
        if (s <= top) {
            c.xs = 34;
            c.ys = y(s);
        } else {
            // A static pressure above the axis starts the line on the top edge, at the flow where
            // the pressure has fallen to top.
            c.xs = x(std::pow((top - s) / k, 1 / 1.85f));
            c.ys = 0;
        }
        // The flow at zero pressure. For 60 psi static and 40 psi at 1000 gpm it is about 1811
        // gpm; on a 1000 gpm axis the line is cut at full scale, where pe is 40.
        float qb = std::pow(-s / k, 1 / 1.85f), pe = 0;
        if (qb > fullScale) {
            qb = fullScale;
            pe = s + k * std::pow(qb, 1.85f);
        }
        c.xe = x(qb);
        // Keeps a rounding error in pe from ending the line below the flow axis.
        c.ye = std::min(y(pe), H);
        w.Line(c.xs, c.ys, c.xe, c.ye);
        return c;
    };
    // Each curve of a test that was typed, as the graph page draws them; the
    // one-unit stand-ins above only keep the scales finite.
    const bool curve0 = test0;
    // The call draws the line as well as returning its ends, which only the label placement uses.
    const CurveLine c0 = curve0 ? curve(S, R, F) : CurveLine{};
    if (test1) {
        const CurveLine c1 = curve(S1, R1, F1);
        // Written only when both curves are drawn; a lone first curve gets no label. Graph y turns
        // into a row: a mean y of 72 gives row 10.
        if (curve0) w.Text((c0.ys + c0.ye) / 2 / H * 18 + 1, (c0.xe - c0.xs) / 800 * 69, "Supply Curve");
        float column = c1.xe / 800 * 69 + 10;
        // When the first curve reaches farther right, the hose label starts 20 columns further
        // left.
        if (curve0 && c0.xe > c1.xe) column -= 20;
        w.Text(18, column, "Supply Curve with " + std::to_string(sd.ExteriorHoseFlow) + " gpm exterior hose");
    }

    // A point below zero pressure is boxed on the flow axis, out of the data lines' way.
    const float xd = x(CF), yd = y(std::max(CR, 0.0f));
    // A zero-length line marks the exact point; the box is centred on its coordinates rounded
    // down.
    w.Line(xd, yd, xd, yd);
    const float i = std::floor(xd), j = std::floor(yd);
    w.Line(i - 3, j - 2, i + 3, j - 2);
    w.Line(i - 3, j + 2, i + 3, j + 2);
    w.Line(i - 3, j - 2, i - 3, j + 2);
    w.Line(i + 3, j - 2, i + 3, j + 2);

    auto hundredths = [](float v) { return std::floor(v * 100) / 100; };
    w.Text(23, 4,
           "ADJUSTED HYDRANT DATA:" + RightAligned(DxfTextNumber(shownF), 6) + " GPM," +
               RightAligned(DxfTextNumber(hundredths(shownS)), 8) + " STATIC PSI," +
               RightAligned(DxfTextNumber(hundredths(shownR)), 8) + " RESIDUAL PSI");
    // Taken afresh from the project: the report's figure may be old or in kPa.
    const double excess =
        TextToDouble(FormatNumber(ComputeSupplyPressureAtDemand(sd) - sd.CalculatedResidualPressure, "####0.00"));
    // The excess is taken from the unrounded residual while the gauge figure is rounded: supply
    // 52.65 and residual 45.4 print as 45 and 7.25.
    w.Text(24, 4,
           "DEMAND POINT DATA:" + RightAligned(DxfTextNumber(CF), 10) + " GPM," +
               RightAligned(DxfTextNumber(hundredths(CR)), 8) + " GAUGE  PSI," +
               RightAligned(DxfTextNumber(static_cast<float>(excess)), 8) + " EXCESS   PSI");
    w.End();
    g.bytes = w.Take();
    return g;
}

DxfExportResult ExportSupplyDemandGraphToDxf(const std::filesystem::path& path, const SystemDataRecord& system,
                                             int unitSystem, const DxfFileWriter& writer)
{
    DxfExportResult r;
    if (unitSystem == 1) {
        r.message = DxfMetricRefusal;
        return r;
    }
    const DxfGraph g = BuildSupplyDemandDxf(system);
    if (!g.refusal.empty()) {
        r.message = g.refusal;
        return r;
    }
    // A chosen file that is a link stays one, as a saved project does; a link
    // another user made on the way is not followed.
    std::filesystem::path target;
    // If the link cannot be resolved, the writer is not called and this result's message goes to
    // the user instead.
    FileResult written = ResolveLinkedFile(path, target);
    if (written) written = writer(target, g.bytes);
    if (!written) {
        // The writer's reason on a line of its own, so the user can act on it.
        r.message = "The DXF graph could not be written to " + path.string() + "." +
                    (written.message.empty() ? std::string() : "\n" + written.message);
        return r;
    }
    r.written = true;
    return r;
}

}  // namespace quella
