/*
 * Works out bulk changes to pipes and node ends while the project itself stays untouched. An edit
 * step lists the current values in scope, checks the typed texts against those lists, and only
 * after the last check copies the rows and changes the copy. Run carries the state of one step:
 * its prompts reach the asker in order and stay in the result even when the step stops early.
 * Lists and replacements share the same scope tests. Deleting and duplicating use them too, but
 * act on whole slots and on both the pipe rows and the calculation rows.
 */
#include "pipedata/core/global_edit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>

#include "pipedata/core/network_rules_core.h"
#include "pipedata/core/row_mapping.h"
#include "project/areagroups.h"
#include "project/nodekey.h"
#include "project/numbers.h"
#include "project/textcodec.h"

namespace quella::pipedata {
namespace {

std::string Upper(std::string_view s)
{
    std::string out(s);
    // toupper is undefined for negative values other than EOF, so a char above 127 has to pass
    // through unsigned char first.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

double NodeNumber(std::string_view text, std::string_view dc) { return TextToDouble(Trim(text), dc); }

// The bounds are sorted after reading, so from "200" to "100" accepts 150 just as "100" to "200"
// does, and both 100 and 200 belong to the range.
bool InRange(double value, std::string_view from, std::string_view to, std::string_view dc)
{
    const double a = TextToDouble(Trim(from), dc);
    const double b = TextToDouble(Trim(to), dc);
    return value >= std::min(a, b) && value <= std::max(a, b);
}

bool GroupContains(const FixedText<6>& group, std::string_view wanted)
{
    // A substring test without regard to case: "b" is found in "ABC", while "AC" is not because
    // its letters must stand side by side. A blank wanted text is found at position 0, so it
    // accepts each group.
    return Upper(group.str()).find(Upper(Trim(wanted))) != std::string::npos;
}

// Slot 0 is skipped by the loops that use this bound. With no rows at all the result is -1 and a
// loop starting at 1 does not run.
int LastSlot(const Project& p) { return std::min<int>(MaxPipes, static_cast<int>(p.PipeDataRows.size()) - 1); }

template <typename F>
void ForEachUsed(const Project& p, F&& f)
{
    const int last = LastSlot(p);
    // Slots are visited in ascending order. The lists get their first-met order from this, and
    // DuplicateInScope relies on the last call being the highest used slot.
    for (int i = 1; i <= last; ++i)
        if (IsUsedPipe(p.PipeDataRows[i])) f(i, p.PipeDataRows[i]);
}

template <typename T>
bool Contains(const std::vector<T>& list, const T& v)
{
    return std::find(list.begin(), list.end(), v) != list.end();
}

// A value of 0 enters a list only while it is empty.
template <typename T>
void AppendZeroRule(std::vector<T>& list, T v)
{
    // Values met as 0, 5, 0 give {0, 5}, but 5, 0 gives {5}. A 0 left out this way cannot be found
    // later by CurrentValue, which then returns code 1 for a typed 0 and leads to the question
    // about changing everything in scope.
    if (v == T{} && !list.empty()) return;
    if (!Contains(list, v)) list.push_back(v);
}

bool IsKWord(std::string_view t)
{
    const std::string u = Upper(Trim(t));
    return u == "DFLT" || u == "NONE" || u == "INACT";
}

// Call this only after IsKWord has said yes: a text that is neither DFLT nor NONE comes back as
// "Inact".
std::string KWordCanonical(std::string_view t)
{
    const std::string u = Upper(Trim(t));
    if (u == "DFLT") return "Dflt";
    if (u == "NONE") return "None";
    return "Inact";
}

// Calling an empty std::function throws, so an unset conversion is taken to mean that the units
// are already the same.
double Convert(const std::function<double(double)>& f, double v) { return f ? f(v) : v; }

// Letters are accepted in either case, and "S" and "A" share code 53. Other text is read as a
// number and rounded half to even, so "2.5" becomes 2 and "3.5" becomes 4.
int MaterialCode(std::string_view text, std::string_view dc)
{
    const std::string t = Upper(Trim(text));
    if (t == "M") return 51;
    if (t == "B") return 52;
    if (t == "S" || t == "A") return 53;
    if (t == "P") return 54;
    return static_cast<int>(RoundHalfEven(TextToDouble(t, dc)));
}

// The working state of one step. It keeps references to the project and the asker, so it must not
// outlive the call that built it. A step that stops early returns result as it stands: unchanged,
// without rows, but with the prompts so far.
struct Run {
    const Project& project;
    GlobalEditAsker& asker;
    GlobalEditResult result;
    MsgResult ask(GlobalEditPrompt p)
    {
        // The prompt is stored before it is asked, so the result shows the question whatever the
        // answer is.
        result.prompts.push_back(p);
        return asker.Ask(result.prompts.back());
    }
    void say(std::string text, std::string title = {}, MessageIcon icon = MessageIcon::None, std::string focus = {})
    {
        ask({std::move(text), std::move(title), MsgButtons::OK, icon, std::move(focus)});
    }
    bool warn(const std::string& text, const std::string& focus)
    {
        // No and Cancel both stop the step; only Yes lets it go on.
        return ask({text, "Warning", MsgButtons::YesNoCancel, MessageIcon::Exclamation, focus}) == MsgResult::Yes;
    }
    void inputError(const std::string& text, const std::string& focus)
    {
        say(text, "Input Data Error", MessageIcon::Information, focus);
    }
    // Copies both row sets so that a caller can write into them by slot. DuplicateInScope calls it
    // only once nothing can stop the step any more.
    void takeRows()
    {
        result.PipeDataRows = project.PipeDataRows;
        result.CalcPipeRows = project.CalcPipeRows;
    }
    void closeCount(const char* tail)
    {
        // Set count before calling this. With a count of 0 the result is rebuilt as unchanged and
        // without rows, but the prompts are moved over so that the message just said is not lost.
        if (result.count < 1) {
            say(NoMatchesMessage);
            result = GlobalEditResult{false, 0, {}, {}, std::move(result.prompts)};
        } else {
            result.changed = true;
            say(std::to_string(result.count) + tail);
        }
    }
    // A replacement step's end: its count said, and its rows taken only when something changed.
    GlobalEditResult finishEdit(int count, std::vector<PipeDataRow> rows)
    {
        result.count = count;
        closeCount(" changes made");
        if (result.changed) {
            result.PipeDataRows = std::move(rows);
            // The replacement steps do not alter calculation rows, yet a changed result has to
            // hold both row sets whole, so the project's rows go along as they are.
            result.CalcPipeRows = project.CalcPipeRows;
        }
        return result;
    }
};

std::string WarningText(const char* what, const char* field, const char* range)
{
    return std::string(
               "You have not entered a specified current value or selected one from the drop down list by "
               "clicking the downward arrow by the current ") +
           what + " " + field + " data field.  So the change you are making will be applied to all " + range +
           " in the specified range.  Are you sure you want to continue?";
}

std::string NotListedText(const char* what, const char* plural)
{
    return std::string("The current ") + what + " you input is not one of the " + plural +
           " you specified in the project. You may choose one from the drop down list by clicking the downward "
           "arrow button by the data field";
}

// The checks of one numeric block. Returns false when the step ends; specified
// and matched tell the replacement what to compare.
struct NumericBlock {
    const char* name;       // "elevation"
    const char* kind;       // "nodal" / "pipe"
    const char* field;      // "Elevation"
    const char* range;      // "nodes" / "pipes"
    const char* notListed;  // "Nodal Elevation"
    const char* plural;     // "Elevation"
    // Passed on as the focus of a prompt. The blocks are filled by position, so a new or moved
    // member here means changing each braced list in the two Execute functions.
    std::string currentBox, newBox;
    UnitColumn column;  // whose pictures the rows show the value with
};

struct Checked {
    bool specified = true;
    // Filled by CheckNumeric once both boxes hold something. Takes reads it whenever specified is
    // true, so it must not be called for a field whose check was skipped, such as a K-factor
    // matched by word.
    std::optional<CurrentValue> current;
    // An end or pipe the step changes: every one when the current value is unspecified.
    bool Takes(double stored) const { return !specified || current->StandsFor(stored); }
};

// The numbers of the K-factor list; its words are passed over.
std::vector<float> KFactorNumbers(const std::vector<std::string>& texts, std::string_view dc)
{
    std::vector<float> numbers;
    for (const std::string& t : texts) {
        const std::string s = Trim(t);
        if (!IsKWord(s) && IsNumeric(s, dc)) numbers.push_back(static_cast<float>(TextToDouble(s, dc)));
    }
    return numbers;
}

template <typename List>
bool CheckNumeric(Run& run, const NumberField& f, const NumericBlock& b, const List& list, std::string_view dc,
                  Checked& out)
{
    if (IsBlankEntry(f.current, dc)) {
        run.say(std::string("Select a current value for ") + b.name + ".", {}, MessageIcon::None, b.currentBox);
        return false;
    }
    if (IsBlankEntry(f.next, dc)) {
        run.say(std::string("Select a new value for ") + b.name + ".", {}, MessageIcon::None, b.newBox);
        return false;
    }
    ShownForm shown = f.currentShown;
    // A caller may leave the picture empty; the rows' own picture is then used, so the typed text
    // and the stored values are still written alike before they are compared.
    if (shown.picture.empty()) shown.picture = RowPicture(b.column, false);
    if constexpr (std::is_same_v<List, std::vector<std::string>>)
        out.current.emplace(f.current, KFactorNumbers(list, dc), std::move(shown), dc);
    else
        out.current.emplace(f.current, list, std::move(shown), dc);
    const int code = out.current->code();
    // Reached when the box reads 0 and no listed value shows as 0. The 0 is then taken as "no
    // current value given", and after a Yes the stored values are no longer compared.
    if (code == 1) {
        if (!run.warn(WarningText(b.kind, b.field, b.range), b.currentBox)) return false;
        out.specified = false;
        return true;
    }
    if (code == 3) {
        run.inputError(NotListedText(b.notListed, b.plural), b.currentBox);
        return false;
    }
    return true;
}

}  // namespace

// ---- Scopes

bool PipeInScope(const PipeScope& scope, const PipeDataRow& row, std::string_view dc)
{
    if (!IsUsedPipe(row)) return false;
    switch (scope.kind) {
    case PipeScopeKind::AllPipes: return true;
    // One end inside the range is enough: for 100 to 200, a pipe from 90 to 110 is in scope, and
    // one from 90 to 210 is not, although it spans the range.
    case PipeScopeKind::NodeRange:
        return InRange(NodeNumber(row.BegNode, dc), scope.from, scope.to, dc) ||
               InRange(NodeNumber(row.EndNode, dc), scope.from, scope.to, dc);
    // The text is compared as a number with the stored type, so "2" and "2.0" choose the same
    // group.
    case PipeScopeKind::TypeGroup: return TextToDouble(Trim(scope.typeGroup), dc) == row.PipeType;
    case PipeScopeKind::None: break;
    }
    return false;
}

bool EndInScope(const NodeScope& scope, const PipeDataRow& row, int side, std::string_view dc)
{
    // Empty slots are refused before the scope kind is looked at, so loops over raw slots, as in
    // the Execute functions, need no test of their own.
    if (!IsUsedPipe(row)) return false;
    switch (scope.kind) {
    case NodeScopeKind::AllNodes: return true;
    case NodeScopeKind::NodeRange: return InRange(NodeNumber(NodeTextOfSide(row, side), dc), scope.from, scope.to, dc);
    case NodeScopeKind::AreaGroup:
        return GroupContains(side == 1 ? row.BegAreaGroup : row.EndAreaGroup, scope.areaGroup);
    case NodeScopeKind::None: break;
    }
    return false;
}

bool PipeInNodeScope(const NodeScope& scope, const PipeDataRow& row, std::string_view dc)
{
    return EndInScope(scope, row, 1, dc) || EndInScope(scope, row, 2, dc);
}

// ---- Lists

std::vector<int> CollectCurrentMaterials(const Project& p, const PipeScope& s, std::string_view dc)
{
    std::vector<int> list;
    ForEachUsed(p, [&](int, const PipeDataRow& r) {
        if (PipeInScope(s, r, dc)) AppendZeroRule(list, static_cast<int>(r.Material));
    });
    return list;
}

std::vector<float> CollectCurrentDiameters(const Project& p, const PipeScope& s, std::string_view dc)
{
    std::vector<float> list;
    ForEachUsed(p, [&](int, const PipeDataRow& r) {
        if (!PipeInScope(s, r, dc)) return;
        // The first pipe in scope enters with whatever diameter it has, even 0 or one not marked
        // as given. Later pipes add theirs only when it is non-zero, marked as given and new to
        // the list.
        if (list.empty())
            list.push_back(r.Diameter);
        else if (r.Diameter != 0 && r.DiameterGiven != 0 && !Contains(list, r.Diameter))
            list.push_back(r.Diameter);
    });
    return list;
}

std::vector<float> CollectCurrentLengths(const Project& p, const PipeScope& s, std::string_view dc)
{
    std::vector<float> list;
    ForEachUsed(p, [&](int, const PipeDataRow& r) {
        if (PipeInScope(s, r, dc)) AppendZeroRule(list, r.Length);
    });
    return list;
}

std::vector<int> CollectCurrentStatuses(const Project& p, const PipeScope& s, std::string_view dc)
{
    std::vector<int> list;
    ForEachUsed(p, [&](int, const PipeDataRow& r) {
        // Any non-zero flag is folded to -1, so the list holds at most two entries, -1 and 0.
        const int a = r.Active != 0 ? -1 : 0;
        if (PipeInScope(s, r, dc) && !Contains(list, a)) list.push_back(a);
    });
    return list;
}

std::vector<float> CollectCurrentElevations(const Project& p, const NodeScope& s, std::string_view dc)
{
    std::vector<float> list;
    ForEachUsed(p, [&](int, const PipeDataRow& r) {
        for (int side : {1, 2}) {
            const float v = side == 1 ? r.BegElevation : r.EndElevation;
            // 0 is an ordinary elevation here and is listed like any other. Values are compared as
            // exact floats; those that differ but look alike in the box are merged later by
            // ShownList.
            if (EndInScope(s, r, side, dc) && !Contains(list, v)) list.push_back(v);
        }
    });
    return list;
}

std::vector<std::string> SortOutKFactors(const Project& p, const NodeScope& s, std::string_view dc)
{
    std::vector<std::string> list;
    ForEachUsed(p, [&](int, const PipeDataRow& r) {
        for (int side : {1, 2}) {
            if (!EndInScope(s, r, side, dc)) continue;
            const FixedText<6>& k = side == 1 ? r.BegKFactor : r.EndKFactor;
            const std::string t = BlankTrimmed(k);
            if (t.empty()) continue;
            // The words are ruled out before the number test, so they are compared as text only.
            // Numbers are also compared by value, which makes "5.6" and "5.60" one entry, the
            // first one met.
            const bool numeric = !IsKWord(t) && IsNumeric(t, dc);
            const bool seen = std::any_of(list.begin(), list.end(), [&](const std::string& e) {
                const std::string et = Trim(e);
                if (Upper(et) == Upper(t)) return true;
                return numeric && !IsKWord(et) && IsNumeric(et, dc) && TextToDouble(et, dc) == TextToDouble(t, dc);
            });
            // The stored text goes in untrimmed, so whoever compares list entries has to trim them
            // first, as the test above and ExecuteNodeEdit do.
            if (!seen) list.push_back(k.str());
        }
    });
    return list;
}

std::vector<float> SortOutSprkAreas(const Project& p, const NodeScope& s, std::string_view dc)
{
    std::vector<float> list;
    ForEachUsed(p, [&](int, const PipeDataRow& r) {
        for (int side : {1, 2}) {
            if (!EndInScope(s, r, side, dc)) continue;
            const float v = side == 1 ? r.BegSprinklerArea : r.EndSprinklerArea;
            // A zero area is listed only when all nodes are in scope. In a node range with areas 0
            // and 130 the list is {130}, so a typed 0 gets code 1 and the question; with only zero
            // areas the list is empty and a typed 0 gets code 3.
            if (v == 0 && s.kind != NodeScopeKind::AllNodes) continue;
            if (!Contains(list, v)) list.push_back(v);
        }
    });
    return list;
}

std::vector<int> CollectPipeTypeGroups(const Project& p)
{
    std::vector<int> list;
    ForEachUsed(p, [&](int, const PipeDataRow& r) { AppendZeroRule(list, static_cast<int>(r.PipeType)); });
    return list;
}

std::vector<std::string> CollectAreaGroups(const Project& p)
{
    std::vector<std::string> list;
    ForEachUsed(p, [&](int, const PipeDataRow& r) {
        for (const FixedText<6>* g : {&r.BegAreaGroup, &r.EndAreaGroup}) {
            std::string text = BlankTrimmed(*g);
            // PopGroupLetter works on the local copy in text, and an empty return ends the loop. A
            // letter that is blank after trimming is passed over without ending it.
            for (std::string letter = PopGroupLetter(text); !letter.empty(); letter = PopGroupLetter(text)) {
                letter = Trim(letter);
                if (!letter.empty() && !Contains(list, letter)) list.push_back(letter);
            }
        }
    });
    return list;
}

std::string MaterialCodeText(int m)
{
    // MaterialCode reads "S" and "A" alike, but the way back gives only "A".
    switch (m) {
    case MaterialMeter: return "M";
    case MaterialBackflowPreventer: return "B";
    case MaterialNamedDevice: return "A";
    case MaterialFirePump: return "P";
    default: return std::to_string(m);
    }
}

std::string StatusText(int active) { return active != 0 ? "Active" : "Inactive"; }

// ---- Checks

bool IsBlankEntry(std::string_view text, std::string_view dc)
{
    const std::string t = Trim(text);
    // "0" is not blank: it goes on to CurrentValue, which either finds a stored 0 or returns code
    // 1.
    return t.empty() || t == "-" || t == dc;
}

// The new box is tested first, so two empty boxes give 2 and not 1. A letter passes at once when
// its code is in the list; "P" has no exception below and is accepted only when listed.
int CheckGlobalMaterialEntry(std::string_view current, std::string_view next, const std::vector<int>& list,
                             std::string_view dc)
{
    if (Trim(next).empty()) return 2;
    const std::string cur = Trim(current);
    if (cur.empty()) return 1;
    if (Contains(list, MaterialCode(cur, dc))) return 0;
    // Device letters that need no list entry.
    return cur == "M" || cur == "B" || cur == "S" || cur == "A" ? 0 : 3;
}

// As with materials, an empty new box wins over an empty current box. The comparison respects
// case, so "active" is not taken for "Active".
int CheckGlobalStatusEntry(std::string_view current, std::string_view next, const std::vector<int>& list)
{
    if (Trim(next).empty()) return 2;
    const std::string cur = Trim(current);
    if (cur.empty()) return 1;
    for (int e : list)
        if (cur == StatusText(e) || cur == (e != 0 ? "True" : "False")) return 0;
    return 3;
}

// ---- Current values as their boxes show them

std::size_t PictureDecimals(std::string_view picture)
{
    // Pictures are searched for a point whatever the decimal character of the texts is. In
    // "##0.0##" the point is at 3 of 7 characters, which leaves 7 - 3 - 1 = 3.
    const std::size_t dot = picture.find('.');
    return dot == std::string_view::npos ? 0 : picture.size() - dot - 1;
}

std::string ShownText(double stored, const ShownForm& unit, std::string_view dc)
{
    // The conversion comes before the formatting, since the picture belongs to the box's unit and
    // not to the stored one.
    return FormatNumber(Convert(unit.fromBase, stored), unit.picture, dc);
}

std::vector<std::string> ShownList(const std::vector<float>& list, const ShownForm& unit, std::string_view dc)
{
    std::vector<std::string> out;
    // Different stored values can give the same text, and then one entry stands for all of them;
    // StandsFor later accepts each of those values.
    for (float v : list) {
        std::string t = ShownText(v, unit, dc);
        if (!Contains(out, t)) out.push_back(std::move(t));
    }
    return out;
}

// Tries two ways to match the text, the strict one first, and remembers the one that worked for
// StandsFor. The list is needed only during construction and is not kept.
CurrentValue::CurrentValue(std::string_view text, const std::vector<float>& list, ShownForm unit, std::string_view dc)
    : unit_(std::move(unit)), dc_(dc)
{
    const std::string t = Trim(text);
    value_ = TextToDouble(t, dc);
    // Writing the typed number with the same picture as the stored values removes differences of
    // typing, so "14" and "14.0" match the same rows.
    shown_ = FormatNumber(value_, unit_.picture, dc);
    auto anyListed = [&] { return std::any_of(list.begin(), list.end(), [this](float e) { return StandsFor(e); }); };
    if (anyListed()) {
        code_ = 0;
        return;
    }
    // A text coarser than the rows in another unit: its own decimals decide.
    const std::size_t point = t.find(dc);
    // Counts characters after the decimal character, which may itself be longer than one byte;
    // hence the step by dc.size() and the UTF-8 length.
    const std::size_t decimals = point == std::string::npos ? 0 : Utf8Length(t.substr(point + dc.size()));
    if (unit_.otherUnit && decimals < PictureDecimals(unit_.picture)) {
        // For "3.05" this is "0.00", for "3" it is "0". With "3" a stored 10 ft, shown as 3.048 m,
        // rounds to 3 and matches.
        coarse_ = decimals > 0 ? "0." + std::string(decimals, '0') : "0";
        // StandsFor reads this flag, so it must be set before the list is searched again. If that
        // search fails too it is reset below, leaving the strict comparison in force.
        byDecimals_ = true;
        if (anyListed()) {
            code_ = 0;
            return;
        }
        byDecimals_ = false;
    }
    // A 0 with an empty list gives 3 and not 1: with nothing in scope there is nothing to ask
    // about.
    code_ = value_ == 0 && !list.empty() ? 1 : 3;
}

bool CurrentValue::StandsFor(double stored) const { return byDecimals_ ? Within(stored) : Shows(stored); }

// Compares texts and not numbers, so two values are equal when the user would see no difference
// between them.
bool CurrentValue::Shows(double stored) const { return ShownText(stored, unit_, dc_) == shown_; }

bool CurrentValue::Within(double stored) const
{
    // Both sides are rounded by the same coarse picture, so the typed number is treated exactly
    // like the stored one.
    return FormatNumber(Convert(unit_.fromBase, stored), coarse_, dc_) == FormatNumber(value_, coarse_, dc_);
}

std::string NewKFactorText(std::string_view next, const std::function<double(double)>& toBase, std::string_view dc)
{
    const std::string t = Trim(next);
    if (IsKWord(t)) return KWordCanonical(t);
    if (Upper(t) == "VALUE") return "0";
    const double v = Convert(toBase, TextToDouble(t, dc));
    std::string s = SingleToText(static_cast<float>(v), dc);
    const std::size_t point = s.find(dc);
    // The value is rounded before the cut, since cutting alone would drop digits. For "5.67896"
    // the point is at 1, so 5 - 1 = 4 decimals are kept and the result is 5.679, where a plain cut
    // would give 5.6789. A minus sign shifts the point and so costs one decimal.
    if (s.size() > 6 && point != std::string::npos && point < 6) {
        const int decimals = std::max(0, 5 - static_cast<int>(point));
        s = SingleToText(static_cast<float>(RoundToDecimals(v, decimals)), dc);
    }
    return s.substr(0, 6);
}

// ---- Node replacement

GlobalEditResult ExecuteNodeEdit(const Project& project, const NodeEditRequest& req, GlobalEditAsker& asker,
                                 const GlobalEditContext& ctx)
{
    const std::string& dc = ctx.decimalChar;
    Run run{project, asker, {}};
    // The checks of the marked fields all come before the rows are copied, so a refusal at the
    // last field also drops the fields accepted before it.
    Checked elev, kf, area;
    bool kWord = false;
    if (req.elevation.checked &&
        !CheckNumeric(run, req.elevation,
                      {"elevation", "nodal", "Elevation", "nodes", "Nodal Elevation", "Elevation",
                       "txtGlobalCurrentElevation", "txtGlobalNewElevation", UnitColumn::Elevation},
                      CollectCurrentElevations(project, req.scope, dc), dc, elev))
        return run.result;
    if (req.kFactor.checked) {
        const std::vector<std::string> list = SortOutKFactors(project, req.scope, dc);
        const NumericBlock b{"K-Factor",
                             "nodal",
                             "K-Factor",
                             "nodes",
                             "Nodal K-Factor",
                             "K-Factors",
                             "txtGlobalCurrentKFactor",
                             "txtGlobalNewKFactor",
                             UnitColumn::KFactor};
        // A word with an empty new box is left to CheckNumeric, which reports the missing new
        // value before it tries to read the word as a number.
        if (IsKWord(req.kFactor.current) && !Trim(req.kFactor.next).empty()) {
            // A word matches the ends that hold it.
            kWord = true;
            const bool listed = std::any_of(list.begin(), list.end(), [&](const std::string& e) {
                return Upper(Trim(e)) == Upper(Trim(req.kFactor.current));
            });
            if (!listed) {
                run.inputError(NotListedText(b.notListed, b.plural), b.currentBox);
                return run.result;
            }
        } else if (!CheckNumeric(run, req.kFactor, b, list, dc, kf)) {
            return run.result;
        }
    }
    if (req.sprkArea.checked &&
        !CheckNumeric(run, req.sprkArea,
                      {"sprinkler area", "nodal", "Sprinkler Area", "nodes", "Nodal Sprinkler Area", "sprinkler areas",
                       "txtGlobalCurrentSprkArea", "txtGlobalNewSprkArea", UnitColumn::SprinklerArea},
                      SortOutSprkAreas(project, req.scope, dc), dc, area))
        return run.result;

    std::vector<PipeDataRow> rows = project.PipeDataRows;
    int count = 0;
    const int last = LastSlot(project);
    if (req.elevation.checked) {
        // Serves as the new elevation or as the amount to add. For a relative edit newToBase must
        // therefore be a plain factor, since an offset would be added to each elevation as well.
        const float shift =
            static_cast<float>(Convert(req.elevation.newToBase, TextToDouble(Trim(req.elevation.next), dc)));
        for (int i = 1; i <= last; ++i) {
            PipeDataRow& r = rows[i];
            for (int side : {1, 2}) {
                if (!EndInScope(req.scope, r, side, dc)) continue;
                float& e = side == 1 ? r.BegElevation : r.EndElevation;
                if (!elev.Takes(e)) continue;
                // Each end is visited once and compared before it is changed, so a shift of 2
                // takes 10 to 12 and does not apply again even if 12 also matches.
                e = req.relativeElevation ? e + shift : shift;
                // Counts ends and not pipes, and each field adds its own: one pipe with both ends
                // changed in elevation and K-factor adds 4.
                ++count;
            }
        }
    }
    if (req.kFactor.checked) {
        const std::string text = NewKFactorText(req.kFactor.next, req.kFactor.newToBase, dc);
        const std::string word = Upper(Trim(req.kFactor.current));
        for (int i = 1; i <= last; ++i) {
            PipeDataRow& r = rows[i];
            for (int side : {1, 2}) {
                if (!EndInScope(req.scope, r, side, dc)) continue;
                FixedText<6>& k = side == 1 ? r.BegKFactor : r.EndKFactor;
                const std::string t = BlankTrimmed(k);
                // kWord has to be tested first, because kf holds no current value in that case.
                // When the user agreed to change everything, neither branch filters, and ends with
                // words or no K-factor are overwritten too.
                if (kWord) {
                    if (Upper(t) != word) continue;
                } else if (kf.specified) {
                    if (IsKWord(t) || !IsNumeric(t, dc)) continue;
                    const double v = TextToDouble(t, dc);
                    if (!kf.Takes(v)) continue;
                }
                k = text;
                ++count;
            }
        }
    }
    if (req.sprkArea.checked) {
        const float next =
            static_cast<float>(Convert(req.sprkArea.newToBase, TextToDouble(Trim(req.sprkArea.next), dc)));
        for (int i = 1; i <= last; ++i) {
            PipeDataRow& r = rows[i];
            for (int side : {1, 2}) {
                if (!EndInScope(req.scope, r, side, dc)) continue;
                float& a = side == 1 ? r.BegSprinklerArea : r.EndSprinklerArea;
                if (area.specified) {
                    // Reads the working copy, after the K-factor step has run. An end whose
                    // K-factor was just set to "0" is therefore skipped here, and one that just
                    // got a number can match. Moving this block above the K-factor block would
                    // change the outcome.
                    const std::string k = BlankTrimmed(side == 1 ? r.BegKFactor : r.EndKFactor);
                    if (TextToDouble(k, dc) == 0) continue;
                    if (!area.Takes(a)) continue;
                }
                a = next;
                ++count;
            }
        }
    }
    return run.finishEdit(count, std::move(rows));
}

// ---- Pipe replacement

GlobalEditResult ExecutePipeEdit(const Project& project, const PipeEditRequest& req, GlobalEditAsker& asker,
                                 const GlobalEditContext& ctx)
{
    const std::string& dc = ctx.decimalChar;
    // As in the node edit, no row is changed until material, diameter, length and status have all
    // passed, and the first refusal ends the step.
    Run run{project, asker, {}};
    bool materialAll = false, statusAll = false;
    if (req.material.checked) {
        const int code = CheckGlobalMaterialEntry(req.material.current, req.material.next,
                                                  CollectCurrentMaterials(project, req.scope, dc), dc);
        if (code == 2) {
            run.inputError(
                "Since you have checked the Pipe Material check box, you should Specify a new value which "
                "the specified current value will change to, then click the Execute button again.",
                "txtGlobalNewMaterial");
            return run.result;
        }
        if (code == 1) {
            if (!run.warn(WarningText("pipe", "Material", "pipes"), "txtGlobalCurrentMaterial")) return run.result;
            materialAll = true;
        }
        if (code == 3) {
            run.inputError(NotListedText("pipe material", "materials"), "txtGlobalCurrentMaterial");
            return run.result;
        }
    }
    Checked dia, len;
    if (req.diameter.checked &&
        !CheckNumeric(run, req.diameter,
                      {"diameter", "pipe", "Diameter", "pipes", "pipe Diameter", "Diameters",
                       "txtGlobalCurrentDiameter", "txtGlobalNewDiameter", UnitColumn::Diameter},
                      CollectCurrentDiameters(project, req.scope, dc), dc, dia))
        return run.result;
    if (req.length.checked && !CheckNumeric(run, req.length,
                                            {"length", "pipe", "Length", "pipes", "pipe Length", "Lengths",
                                             "txtGlobalCurrentLength", "txtGlobalNewLength", UnitColumn::Length},
                                            CollectCurrentLengths(project, req.scope, dc), dc, len))
        return run.result;
    if (req.status.checked) {
        const int code =
            CheckGlobalStatusEntry(req.status.current, req.status.next, CollectCurrentStatuses(project, req.scope, dc));
        const std::string cur = Trim(req.status.current);
        if (code == 2) {
            run.inputError(
                "Since you have checked the Pipe Status check box, you should Specify a new value which "
                "the specified current value will change to, then click the Execute button again.",
                "txtGlobalNewStatus");
            return run.result;
        }
        if (code == 1) {
            if (!run.warn(WarningText("pipe", "Status", "pipes"), "txtGlobalCurrentStatus")) return run.result;
            statusAll = true;
        }
        // "Active" or "Inactive" passes even when no pipe in scope has that status. The
        // replacement then counts nothing for it, and the user gets the message about no matches
        // unless another field changed something.
        if (code == 3 && cur != "Active" && cur != "Inactive") {
            run.inputError(NotListedText("pipe Status", "Status"), "txtGlobalCurrentStatus");
            return run.result;
        }
    }

    std::vector<PipeDataRow> rows = project.PipeDataRows;
    int count = 0;
    const int last = LastSlot(project);
    // Tests the scope on the working copy. That works because the replacements below do not write
    // node numbers or the pipe type, so one field's change cannot move a pipe out of a range or
    // group before the next.
    auto each = [&](auto&& f) {
        for (int i = 1; i <= last; ++i)
            if (PipeInScope(req.scope, rows[i], dc)) f(rows[i]);
    };
    if (req.material.checked) {
        // With an empty current box materialAll is set and this value is not used.
        const int from = MaterialCode(req.material.current, dc);
        const int to = MaterialCode(req.material.next, dc);
        each([&](PipeDataRow& r) {
            if (!materialAll && r.Material != from) return;
            r.Material = static_cast<std::int16_t>(to);
            ++count;
        });
    }
    if (req.diameter.checked) {
        const float next =
            static_cast<float>(Convert(req.diameter.newToBase, TextToDouble(Trim(req.diameter.next), dc)));
        each([&](PipeDataRow& r) {
            if (!dia.Takes(r.Diameter)) return;
            r.Diameter = next;
            // The flag has to follow the diameter: -1 for a real size, 0 when it is cleared.
            // CollectCurrentDiameters reads both when it builds the list.
            r.DiameterGiven = next != 0 ? -1 : 0;
            ++count;
        });
    }
    if (req.length.checked) {
        const float next = static_cast<float>(Convert(req.length.newToBase, TextToDouble(Trim(req.length.next), dc)));
        each([&](PipeDataRow& r) {
            if (!len.Takes(r.Length)) return;
            r.Length = next;
            ++count;
        });
    }
    if (req.status.checked) {
        const int from = Trim(req.status.current) == "Active" ? -1 : 0;
        const int to = Trim(req.status.next) == "Active" ? -1 : 0;
        each([&](PipeDataRow& r) {
            // Any non-zero flag is compared as -1, the same folding as in CollectCurrentStatuses.
            if (!statusAll && (r.Active != 0 ? -1 : 0) != from) return;
            r.Active = static_cast<std::int16_t>(to);
            ++count;
        });
    }
    return run.finishEdit(count, std::move(rows));
}

// ---- Delete and duplicate

namespace {
bool InBulkScope(const BulkScope& s, const PipeDataRow& r, std::string_view dc)
{
    // The node frame takes a pipe when either of its ends is in scope, so deleting or duplicating
    // "nodes" acts on whole pipes.
    return s.frame == GlobalEditFrame::Pipe ? PipeInScope(s.pipe, r, dc) : PipeInNodeScope(s.node, r, dc);
}
}  // namespace

GlobalEditResult DeleteInScope(const Project& project, const BulkScope& scope, GlobalEditAsker& asker,
                               const GlobalEditContext& ctx)
{
    Run run{project, asker, {}};
    const bool pipes = scope.frame == GlobalEditFrame::Pipe;
    // With confirmation switched off the question is not asked and does not appear in the prompts.
    // Any answer but Yes returns the result unchanged.
    if (ctx.confirmPipeDeletion && run.ask({pipes ? "Delete selected pipes?" : "Delete selected nodes?",
                                            pipes ? "Confirm Pipe Delete" : "Confirm Node Delete",
                                            MsgButtons::YesNo,
                                            MessageIcon::Question,
                                            {}}) != MsgResult::Yes)
        return run.result;
    // ResetPipeRecord works on a project; a scratch one holds the new rows.
    Project scratch;
    // ResetPipeRecord sees a default project with just these three parts filled in. If it comes to
    // depend on another part, that has to be copied here as well.
    scratch.SystemData = project.SystemData;
    scratch.PipeDataRows = project.PipeDataRows;
    scratch.CalcPipeRows = project.CalcPipeRows;
    const int last = LastSlot(project);
    int count = 0;
    for (int i = 1; i <= last; ++i) {
        // The scope is tested on the original rows and the reset is done on the scratch rows, so
        // clearing one slot cannot affect the test of another.
        if (!InBulkScope(scope, project.PipeDataRows[i], ctx.decimalChar)) continue;
        ResetPipeRecord(scratch, i);
        ++count;
    }
    run.result.count = count;
    run.closeCount(" pipes deleted");
    // The scratch rows are handed over only after closeCount has decided; when nothing matched,
    // the result stays without rows.
    if (run.result.changed) {
        run.result.PipeDataRows = std::move(scratch.PipeDataRows);
        run.result.CalcPipeRows = std::move(scratch.CalcPipeRows);
    }
    return run.result;
}

int GetNextNodeNumberBase(const Project& project)
{
    // Starting at 0 makes an empty project give 10 and keeps negative numbers from counting.
    double highest = 0;
    ForEachUsed(project, [&](int, const PipeDataRow& r) {
        highest = std::max({highest, NodeNumber(r.BegNode, "."), NodeNumber(r.EndNode, ".")});
    });
    // A highest number of 47 gives (4 + 1) * 10 = 50, and 50 gives 60, so the result is always
    // above the numbers in use and not equal to one of them.
    return static_cast<int>((std::floor(highest / 10) + 1) * 10);
}

GlobalEditResult DuplicateInScope(const Project& project, const BulkScope& scope, GlobalEditAsker& asker,
                                  const GlobalEditContext& ctx)
{
    Run run{project, asker, {}};
    const bool pipes = scope.frame == GlobalEditFrame::Pipe;
    if (run.ask({pipes ? "Duplicate selected pipes?" : "Duplicate selected nodes?",
                 pipes ? "Confirm Pipe Duplication" : "Confirm Node Duplication",
                 MsgButtons::YesNo,
                 MessageIcon::Question,
                 {}}) != MsgResult::Yes)
        return run.result;
    // Copies go behind the highest used slot. Empty slots in between are not filled, and they do
    // not count as free space in the check below.
    int lastUsed = 0;
    ForEachUsed(project, [&](int i, const PipeDataRow&) { lastUsed = i; });
    std::vector<int> sources;
    for (int i = 1; i <= lastUsed; ++i)
        if (InBulkScope(scope, project.PipeDataRows[i], ctx.decimalChar)) sources.push_back(i);
    if (sources.empty()) {
        run.closeCount(" pipes duplicated");
        return run.result;
    }
    // Each node of the copied pipes gets one new number, in order of first
    // appearance, so the copies keep their connections.
    std::map<std::string, int> renumber;
    int next = GetNextNodeNumberBase(project);
    auto newNode = [&](const std::string& text) {
        // try_emplace leaves an existing entry alone, and next moves on only when a node is new.
        // With a base of 50, pipes 10-20 and 20-30 map 10 to 50, 20 to 60 and 30 to 70, so the
        // copies are 50-60 and 60-70. A node shared with pipes that are not copied also gets a new
        // number, which keeps the copies apart from the originals.
        auto [it, added] = renumber.try_emplace(NodeKey(text), next);
        if (added) next += 10;
        return it->second;
    };
    for (int s : sources) {
        newNode(project.PipeDataRows[s].BegNode);
        newNode(project.PipeDataRows[s].EndNode);
    }
    // next already points past the last number given, so next - 10 is the highest one used. The
    // test comes before takeRows, so a refusal returns no rows.
    if (lastUsed + static_cast<int>(sources.size()) > MaxPipes || next - 10 > 9999) {
        run.say(NoSpaceMessage, "Error", MessageIcon::Exclamation);
        return run.result;
    }
    run.takeRows();
    int dest = lastUsed;
    for (int s : sources) {
        ++dest;
        PipeDataRow row = project.PipeDataRows[s];
        CalcPipeRow calc = project.CalcPipeRows[s];
        // The loop above has entered both nodes of each source, so the lookup finds the number and
        // does not create an entry with 0.
        const std::string beg = std::to_string(renumber[NodeKey(row.BegNode)]);
        const std::string end = std::to_string(renumber[NodeKey(row.EndNode)]);
        // The pipe row and its calculation row must carry the same node numbers, so both are set
        // together.
        row.BegNode = calc.BegNode = beg;
        row.EndNode = calc.EndNode = end;
        // The copies start without the source's inflow marks, and below without its handle, in
        // both row sets.
        row.BegIsInflow = row.EndIsInflow = calc.BegIsInflow = calc.EndIsInflow = 0;
        row.AbsHandle.blank();
        calc.AbsHandle.blank();
        run.result.PipeDataRows[dest] = std::move(row);
        run.result.CalcPipeRows[dest] = std::move(calc);
    }
    run.result.count = static_cast<int>(sources.size());
    run.result.changed = true;
    run.say(std::to_string(run.result.count) + " pipes duplicated");
    return run.result;
}

}  // namespace quella::pipedata
