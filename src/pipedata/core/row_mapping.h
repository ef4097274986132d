#pragma once
// One pipe row and its record, both ways, as pure functions: the loader turns a
// record into what the row shows, in the units the columns show; the store
// reads the row's texts back into the record. A store writes a field only where
// its box differs from what the loader wrote (or its column is the one edited),
// so an untouched "Dflt", a shown zero flow at a default-K node or a rounded SI
// value keeps the record's own value.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "project/fieldattributes.h"
#include "project/records.h"
#include "project/row_columns.h"
#include "project/row_units.h"

namespace quella {
class MessageSink;
}

namespace quella::pipedata {

// The three pictures the loader ends with: US, SI, and either while paging.
enum class FillMode { Normal, Paging };

struct FillSettings {
    const PipeRowUnits& units;
    bool si = false;  // UnitSystem not 0
    FillMode mode = FillMode::Normal;
    std::string_view decimalChar = ".";
    float defaultKFactor = 0;
    // Equivalent length (ft) of the row's standard fittings, from the pipe library.
    double fittingsEquivLength = 0;
    // The fields' limits: a converted column shows as many decimals as its box
    // keeps, so a page filled again shows what leaving the box kept.
    const FieldAttributes* attributes = nullptr;
};

struct FillResult {
    RowView view;
    float totalEquivLength = 0;  // pipe rows: the record's new TotalEquivLength
    bool pipeRow = true;         // false for a device row (51 to 54)
    // The inflow node number the row carries, 0 when it carries none.
    std::int16_t inflowNodeNumber = 0;
};

// The picture a row shows a value of that column with: `converted` in SI or in
// a unit other than the records'; otherwise in the records' own unit.
const char* RowPicture(UnitColumn column, bool converted);

// What row r shows of `pipe`. `realFirstInflow` is the program's inflow node
// number as it stands (shown for a marked end whose node text is no number).
FillResult FillRowView(const PipeDataRow& pipe, const FillSettings& settings, std::int16_t realFirstInflow);

// The diameter box's colour for the record: red for a pipe of both nodes left
// to be sized, white otherwise.
int DiameterBackColor(const PipeDataRow& pipe);

// The record's value of a numeric box in its base unit; nullopt for a box
// that holds no number of the record (node numbers, groups, material,
// fittings, type) or a word ("Dflt", "None", "Inact", "Curve").
std::optional<double> RecordValueOfBox(const PipeDataRow& pipe, RowBox box, std::string_view decimalChar);

// The material code of a material text: "M" 51, "B" 52, "A" and "S" 53, "P" 54,
// else the whole number of the text (0 when it is none).
std::int16_t MaterialOfText(std::string_view text, std::string_view decimalChar);
// The text a material code shows.
std::string MaterialText(std::int16_t material);

struct StoreSettings {
    const PipeRowUnits& units;
    bool si = false;
    std::string_view decimalChar = ".";
    // The Change of the fittings or material box stores while the fittings text
    // is a bare number: the counts keep their values.
    bool fittingsTextInvalid = false;
    // A diameter picked in a help window for this row: stored as given.
    bool diameterFromHelp = false;
    // The diameter box's Change comes from a key or a paste: the diameter is the
    // user's, given even when its text is the one the row showed.
    bool diameterTyped = false;
    // Equivalent length (ft) of the row's fittings as the row now reads.
    double fittingsEquivLength = 0;
    // What "Dflt" in a K-factor box stands for.
    float defaultKFactor = 0;
};

struct StoreResult {
    // The fittings box in its normal form, when it is to be rewritten.
    bool rewriteFittings = false;
    std::string fittingsText;
    // A device's "Curve" that is emptied (only the pump carries a curve).
    bool emptyLoss = false;
    // MeterLoss became PumpCurveMarker: the matching elements of CalcPipes follow.
    bool curveWritten = false;
};

// Stores `shown` into `pipe`. `loaded` is what the loader wrote into the row;
// `column` is the column whose change stores (RowColumn::WholeRow for a
// toolbar click or Add). Fitting texts are parsed with `state` and `messages`
// (their messages and CalculationError).
StoreResult StoreRowView(const RowView& shown, const RowView& loaded, RowColumn column, const StoreSettings& settings,
                         PipeDataRow& pipe, ProgramState& state, MessageSink& messages);

// The fields of the record a box shows, copied from one record to another.
void RestoreBoxFields(RowBox box, const PipeDataRow& from, PipeDataRow& to);

// K-factor texts as the store writes them: the converted number rounded to 6
// characters; "Dflt" the default K-factor's own text; any other text "0".
std::string KFactorStoreText(std::string_view text, const StoreSettings& settings);

}  // namespace quella::pipedata
