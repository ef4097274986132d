/*
 * Turns the text of a drawing exchange file into pipe rows in two stages. ParseExchangeFile walks
 * the lines, splits each into items, checks them and collects everything in an ImportData, or
 * returns a failure with no data. ApplyImport then writes that data into the project's settings
 * and rows. SetImportedNodeHandles needs the node table, so it runs after that table has been
 * built from the rows. Because nothing in the project is written while parsing, a refused file
 * leaves it as it was.
 */
#include "project/exchange_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <set>
#include <unordered_map>

#include "project/fittings.h"
#include "project/numbers.h"
#include "project/pipetotals.h"
#include "project/recordio.h"

namespace quella {

namespace {

// The quoted flag outlives the quotes themselves: the number readers refuse a quoted item even if
// its text is all digits.
struct Item {
    std::string text;
    bool quoted = false;
};

// The most items a line of the file has ("PIPE" and its 15); a longer line is
// refused whatever follows, so no more of it is split.
constexpr std::size_t MaxLineItems = 16;

// One line's items: separated by commas, texts in double quotes (a comma
// inside quotes belongs to the text). At most MaxLineItems + 1 are kept.
std::vector<Item> SplitItems(std::string_view line)
{
    std::vector<Item> items;
    std::size_t i = 0;
    const std::size_t n = line.size();
    // The <= lets a line that ends in a comma give a last empty item: for "a," the comma is
    // stepped over, i equals n, and one more pass adds the empty text. The size test stops after
    // 17 items, enough for the callers' count checks to see that the line is too long.
    while (i <= n && items.size() <= MaxLineItems) {
        while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
        Item item;
        if (i < n && line[i] == '"') {
            item.quoted = true;
            const std::size_t close = line.find('"', i + 1);
            // A quote that is not closed takes the rest of the line as its text.
            const std::size_t end = close == std::string_view::npos ? n : close;
            item.text = std::string(line.substr(i + 1, end - i - 1));
            // What stands between the closing quote and the next comma is dropped.
            i = end == n ? n : end + 1;
            while (i < n && line[i] != ',') ++i;
        } else {
            std::size_t end = line.find(',', i);
            if (end == std::string_view::npos) end = n;
            std::string_view raw = line.substr(i, end - i);
            while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t')) raw.remove_suffix(1);
            item.text = std::string(raw);
            i = end;
        }
        items.push_back(std::move(item));
        if (i >= n) break;
        ++i;  // the comma
    }
    return items;
}

// Takes the item only if all of it is one whole number that fits 16 bits. "12.5" fails because the
// reading stops at the point, and 40000 is read as an int first and then fails the range test.
std::optional<std::int16_t> WholeItem(const Item& item)
{
    if (item.quoted || item.text.empty()) return std::nullopt;
    const char* b = item.text.data();
    const char* e = b + item.text.size();
    // from_chars takes a minus but no plus, so a leading plus is stepped over here.
    if (*b == '+') ++b;
    int v = 0;
    const auto [ptr, ec] = std::from_chars(b, e, v);
    if (ec != std::errc() || ptr != e || v < -32768 || v > 32767) return std::nullopt;
    return static_cast<std::int16_t>(v);
}

std::optional<float> NumberItem(const Item& item)
{
    if (item.quoted || item.text.empty()) return std::nullopt;
    const char* b = item.text.data();
    const char* e = b + item.text.size();
    if (*b == '+') ++b;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(b, e, v);
    // from_chars also reads "inf" and "nan", which isfinite turns away. The limit of 3.4e38 keeps
    // the conversion to float below from overflowing.
    if (ec != std::errc() || ptr != e || !std::isfinite(v) || std::fabs(v) > 3.4e38) return std::nullopt;
    return static_cast<float>(v);
}

// A node number of the file: a whole number from 0 to 9999.
std::optional<std::int16_t> NodeItem(const Item& item)
{
    const auto v = WholeItem(item);
    if (!v || *v < 0 || *v > 9999) return std::nullopt;
    return v;
}

// The file's lines that are not blank, found one at a time as they are asked
// for: a file refused at its first lines costs no more than those.
class Lines {
public:
    explicit Lines(std::string_view bytes) : bytes_(bytes) {}
    // The next line that is not blank, with its 1-based number; false at the end,
    // where lastNumber() is the number of the file's last line.
    bool Next(int& number, std::string_view& text)
    {
        // A last line without a line feed still counts, and a line feed at the very end adds no
        // further line. The text handed out is a view into the bytes, which must outlive it.
        while (start_ < bytes_.size()) {
            std::size_t end = bytes_.find('\n', start_);
            if (end == std::string_view::npos) end = bytes_.size();
            std::string_view line = bytes_.substr(start_, end - start_);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            // Blank lines are counted too, so that a number in a message matches the line as a
            // text editor shows it.
            ++number_;
            start_ = end + 1;
            if (line.find_first_not_of(" \t") != std::string_view::npos) {
                number = number_;
                text = line;
                return true;
            }
        }
        return false;
    }
    int lastNumber() const { return number_; }

private:
    std::string_view bytes_;
    std::size_t start_ = 0;
    int number_ = 0;
};

}  // namespace

std::string ExchangeReadResult::Message() const
{
    switch (failure) {
    case ExchangeFailure::None: return {};
    case ExchangeFailure::TooManyElements: return ExchangeFileTooManyPipesMessage;
    case ExchangeFailure::TooManyNodes: return NodeCapacityMessage(nodes);
    case ExchangeFailure::Unreadable: break;
    }
    return "The drawing exchange file could not be read (line " + std::to_string(line) + ").  Nothing was imported.";
}

std::optional<std::string> ReadExchangeFileBytes(const std::filesystem::path& path)
{
    if (!CheckFileToRead(path, MaxExchangeFileBytes)) return std::nullopt;
    std::string bytes;
    if (!ReadWholeFile(path, bytes, MaxExchangeFileBytes)) return std::nullopt;
    return bytes;
}

ExchangeReadResult ParseExchangeFile(std::string_view bytes)
{
    ExchangeReadResult out;
    Lines lines(bytes);
    int at = 0;
    // Builds a new result rather than marking the one in progress, so that the nodes and elements
    // read so far do not travel with the failure.
    auto fail = [&](int line) {
        ExchangeReadResult r;
        r.failure = ExchangeFailure::Unreadable;
        r.line = line;
        return r;
    };
    // The next line's items; a file that ends early fails at the line after its last.
    auto nextItems = [&](std::vector<Item>& items) {
        std::string_view text;
        if (!lines.Next(at, text)) {
            at = lines.lastNumber() + 1;
            return false;
        }
        items = SplitItems(text);
        return true;
    };

    std::vector<Item> items;
    // The header has six items: a whole number that is checked but not kept, the node count, the
    // element count, the inflow node and two more that are not looked at.
    if (!nextItems(items) || items.size() != 6) return fail(at);
    const auto nodeCount = WholeItem(items[1]);
    const auto elementCount = WholeItem(items[2]);
    if (!WholeItem(items[0]) || !nodeCount || !elementCount || *nodeCount < 0 || *elementCount < 0) return fail(at);
    // Tested before any node line is read, so an oversized network gets its own message at once,
    // whatever its other lines hold.
    if (*elementCount > MaxPipes) {
        out.failure = ExchangeFailure::TooManyElements;
        out.line = at;
        return out;
    }
    // Every node of a network of MaxPipes elements: a tree has one node more.
    if (*nodeCount > MaxPipes + 1) return fail(at);
    out.data.InflowText = items[3].text;

    for (int k = 0; k < *nodeCount; ++k) {
        // The count decides which optional items there are: the fifth is the area group and the
        // sixth the handle. Both stay blank when absent.
        if (!nextItems(items) || items.size() < 4 || items.size() > 6) return fail(at);
        ExchangeNode node;
        const auto number = NodeItem(items[0]);
        const auto kf = NumberItem(items[1]), elevation = NumberItem(items[2]), flow = NumberItem(items[3]);
        if (!number || !kf || !elevation || !flow) return fail(at);
        node.Number = *number;
        node.KFactor = *kf;
        node.Elevation = *elevation;
        node.NonSprinklerFlow = *flow;
        if (items.size() >= 5) node.AreaGroup = items[4].text;
        if (items.size() == 6) node.Handle = items[5].text;
        out.data.Nodes.push_back(std::move(node));
    }

    for (int k = 0; k < *elementCount; ++k) {
        if (!nextItems(items) || items.empty()) return fail(at);
        ExchangeElement e;
        e.Word = items[0].text;
        const std::size_t more = items.size() - 1;
        if (e.Word == "PIPE") {
            // After the word come the handle, both nodes, material, diameter, length, the fitting
            // counts from item 7 on, the non-standard fitting length at 14 and, in the longer form
            // only, the type group at 15. Both forms reach index 14, so the reads below stay
            // within the items.
            if (more != 15 && more != 14) return fail(at);
            e.Handle = items[1].text;
            const auto b = NodeItem(items[2]), en = NodeItem(items[3]), m = WholeItem(items[4]);
            const auto d = NumberItem(items[5]), len = NumberItem(items[6]), ns = NumberItem(items[14]);
            if (!b || !en || !m || !d || !len || !ns) return fail(at);
            for (std::size_t f = 0; f < e.Fittings.size(); ++f) {
                const auto count = WholeItem(items[7 + f]);
                if (!count) return fail(at);
                e.Fittings[f] = *count;
            }
            e.BegNode = *b;
            e.EndNode = *en;
            e.Material = *m;
            e.Diameter = *d;
            e.Length = *len;
            e.NonStdFittingLength = *ns;
            if (more == 15) {
                e.TypeGroup = Trim(items[15].text);
                // Wrapped as an unquoted item so that a type group written in quotes is still
                // checked as a number. A blank one is allowed and means none.
                if (!e.TypeGroup.empty() && !WholeItem(Item{e.TypeGroup, false})) return fail(at);
            }
        } else if (e.Word == "PUMP" || e.Word == "METER") {
            const std::size_t want = e.Word == "PUMP" ? 3 : 4;
            if (more != want) return fail(at);
            const auto b = NodeItem(items[1]), en = NodeItem(items[2]);
            if (!b || !en) return fail(at);
            // The further values are read and kept nowhere.
            for (std::size_t x = 3; x <= want; ++x)
                if (!(e.Word == "PUMP" ? WholeItem(items[x]).has_value() : NumberItem(items[x]).has_value()))
                    return fail(at);
            e.BegNode = *b;
            e.EndNode = *en;
        }
        // An element with another word gets here with both nodes 0 and is kept as well. Its place
        // counts, since ApplyImport gives the k-th element the k-th row.
        out.data.Elements.push_back(std::move(e));
    }
    // Refused before the project is replaced: a network that could not be saved.
    std::set<std::int16_t> joined;
    // The set counts a node once however many elements meet there, and 0 is left out because it
    // stands for no node. The nodes are taken from the elements and not from the node lines, so a
    // node line that no element uses does not count against the limit.
    for (const ExchangeElement& e : out.data.Elements) {
        for (std::int16_t n : {e.BegNode, e.EndNode})
            if (n != 0) joined.insert(n);
    }
    if (static_cast<int>(joined.size()) > MaxNetworkNodes) {
        ExchangeReadResult r;
        r.failure = ExchangeFailure::TooManyNodes;
        r.nodes = static_cast<int>(joined.size());
        return r;
    }
    return out;
}

// The factor is a float, so 1/12 is cut to a float before the comparison; as a double it would
// differ from the same value held in single precision and the test would come out true.
bool ImportSwitchesToSI(float unitFactor) { return unitFactor != static_cast<float>(1.0 / 12.0) && unitFactor != 0.0f; }

void ApplyImport(const ImportData& data, Project& p, const PipeLibrary& library, const ProgramState& state)
{
    // Keeps the row index within the table even for data that did not come through
    // ParseExchangeFile, which already refuses more elements than this.
    const int count = static_cast<int>(std::min<std::size_t>(data.Elements.size(), MaxPipes));
    CalculationRecord& cd = p.CalculationData;
    cd.DemandMode = -1;
    cd.MinHMDPressure = 7.0f;
    cd.UseMaxImbalance = -1;
    cd.MaxNodePressureImbalance = 0.01;
    cd.MaxAllowableWaterVelocity = 20.0;
    cd.MaxAllowableFrictionLoss = 20.0;
    cd.MaxDiameterForTypeGroup.fill(12.0);
    // The steps include their upper bounds: 15 elements get 4 and 1, 16 get 8 and 4, 41 get 40 and
    // 30, and 101 get 65 and 60.
    if (count <= 15) {
        cd.InitialDampingFactor = 4;
        cd.MinimumDampingFactor = 1;
    } else if (count <= 40) {
        cd.InitialDampingFactor = 8;
        cd.MinimumDampingFactor = 4;
    } else if (count <= 100) {
        cd.InitialDampingFactor = 40;
        cd.MinimumDampingFactor = 30;
    } else {
        cd.InitialDampingFactor = 65;
        cd.MinimumDampingFactor = 60;
    }
    SystemDataRecord& sd = p.SystemData;
    sd.DefaultKFactor = 5.65f;
    sd.DefaultPipeMaterial = 4;
    sd.MaximumAreaPerSprinkler = 130.0f;

    // The last node line of each number counts for the pipe ends.
    std::unordered_map<int, const ExchangeNode*> last;
    // A later line with the same number overwrites the earlier pointer. The pointers refer into
    // data.Nodes, which must not change while the map is in use.
    for (const ExchangeNode& n : data.Nodes) last[n.Number] = &n;
    const ExchangeNode none{};
    auto nodeOf = [&](int number) -> const ExchangeNode& {
        auto it = last.find(number);
        return it == last.end() ? none : *it->second;
    };
    const std::string& dc = state.DecimalChar;
    auto kText = [&](float k) {
        std::string t = SingleToText(k, dc);
        // A K-factor of exactly 1 is a marker and not a value, so the text of the default set
        // above replaces it. Either text is then cut to six characters.
        if (k == 1.0f) t = SingleToText(sd.DefaultKFactor, dc);
        return t.substr(0, 6);
    };
    const std::string inflow = Trim(data.InflowText);

    // Rows are numbered from 1, so element i - 1 goes to row i and row 0 is not written.
    if (p.PipeDataRows.size() < std::size_t(MaxPipes) + 2) p.PipeDataRows.resize(std::size_t(MaxPipes) + 2);
    for (int i = 1; i <= count; ++i) {
        const ExchangeElement& e = data.Elements[std::size_t(i) - 1];
        const bool pipe = e.Word == "PIPE";
        PipeDataRow& r = p.PipeDataRows[std::size_t(i)];
        r.BegNode = std::to_string(e.BegNode);
        r.EndNode = std::to_string(e.EndNode);
        // The inflow node is matched as text against the number written without leading zeros: " 5
        // " in the header matches node 5 after trimming, while "05" would not.
        r.BegIsInflow = r.BegNode == inflow ? 1 : 0;
        r.EndIsInflow = r.EndNode == inflow ? 1 : 0;
        const ExchangeNode& b = nodeOf(e.BegNode);
        const ExchangeNode& en = nodeOf(e.EndNode);
        r.BegKFactor = kText(b.KFactor);
        r.EndKFactor = kText(en.KFactor);
        r.BegElevation = b.Elevation;
        r.EndElevation = en.Elevation;
        r.BegAreaGroup = b.AreaGroup;
        r.EndAreaGroup = en.AreaGroup;
        r.BegNonSprinklerFlow = b.NonSprinklerFlow;
        r.EndNonSprinklerFlow = en.NonSprinklerFlow;
        // Without a type group the row keeps the PipeType it had, which is why a freshly made
        // project is expected.
        if (!e.TypeGroup.empty()) r.PipeType = static_cast<std::int16_t>(std::stoi(e.TypeGroup));
        r.Active = -1;
        r.Material = pipe && e.Material != 0 ? e.Material : sd.DefaultPipeMaterial;
        r.AbsHandle = pipe ? e.Handle : std::string();
        // A diameter of 0 or less marks the pipe as one for the program to size. Pumps, meters and
        // other words take this branch as well.
        if (pipe && e.Diameter > 0) {
            r.Diameter = e.Diameter;
            r.DiameterGiven = -1;
        } else {
            r.Diameter = 0;
            r.DiameterGiven = 0;
        }
        r.Length = pipe ? e.Length : 0.0f;
        r.NonStdFittingLength = pipe ? e.NonStdFittingLength : 0.0f;
        // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        r.NonStdFittingLengthWhole = static_cast<std::int16_t>(RoundHalfEven(r.NonStdFittingLength));
        r.FittingCounts = pipe ? e.Fittings : FittingCountArray{};
        // Both calls work from the finished row: the text comes from the fitting counts just
        // stored, and the equivalent length is worked out for row i of the project, so they stay
        // after the assignments.
        r.StdFittings = MakeStandardFittingsText(r);
        UpdatePipeEquivalentLength(p, i, library, state);
    }
    p.PipeCount = static_cast<std::int16_t>(count);
}

void SetImportedNodeHandles(const ImportData& data, Project& p)
{
    // emplace leaves an existing entry alone, so the first line of a number wins here, whereas
    // ApplyImport lets the last one win for the node's values.
    std::unordered_map<int, const std::string*> first;
    for (const ExchangeNode& n : data.Nodes) first.emplace(n.Number, &n.Handle);
    // Entry 0 of the table is not a node, hence the size less one. An empty table gives -1 and the
    // loop does not run.
    const int nodes = std::min<int>(p.NodeCount, static_cast<int>(p.NodeTable.size()) - 1);
    for (int t = 1; t <= nodes; ++t) {
        NodeRecord& node = p.NodeTable[std::size_t(t)];
        // The table numbers the first inflow node 10000.
        const int number = node.NodeNumber == InflowNodeNumber ? p.RealFirstInflowNodeNumber : node.NodeNumber;
        auto it = first.find(number);
        // A node that has no line in the file keeps the handle it had.
        if (it != first.end()) node.AbsHandle = *it->second;
    }
}

}  // namespace quella
