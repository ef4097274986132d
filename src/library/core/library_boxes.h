#pragma once
// What the number boxes of the pipe library window hold, as values. Each box
// has the text it shows and the value, in the record's unit, that the text
// stands for: a box drawn from the record stands for the record's value to the
// bit; a text the user types is converted once, when it is typed, through the
// box's selector as it stands then. From these the record is stored, the new
// diameter of the add mode is made and Save is checked; no box text is read
// back. The window shows the texts it is given and forwards every text the
// user changes.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/core/pipelibraryedit.h"
#include "project/pipelibrary.h"

namespace quella {

// The window's five units selectors, by position.
inline constexpr int LibraryDiameterSelector = 0;         // inch
inline constexpr int LibraryCostPerLengthSelector = 1;    // "/ft"
inline constexpr int LibraryWeightPerLengthSelector = 2;  // lb/ft
inline constexpr int LibraryFitEqLenSelector = 3;         // ft
inline constexpr int LibraryFitWeightSelector = 4;        // lb

// The selectors as the values see them.
class LibraryUnits {
public:
    virtual ~LibraryUnits() = default;
    // The unit the selector shows.
    virtual std::string SelectorUnit(int selector) const = 0;
    // A value in `unit` into the unit shown, and one in the unit shown into `unit`.
    virtual double FromUnit(int selector, const std::string& unit, double value) const = 0;
    virtual double ToUnit(int selector, const std::string& unit, double value) const = 0;
};

// A number box: the C value, or one value of the shown diameter.
struct LibraryBox {
    bool cValue = false;
    LibraryValue kind = LibraryValue::Inner;
    int fitting = 0;       // 0..6
    int selector = -1;     // -1: shown as stored
    std::string baseUnit;  // the record's unit, as the selector names it
};

// Why Save stops before it asks.
enum class LibrarySaveRefusal {
    None,
    FittingLengths,          // a diameter is shown and an equivalent length is blank or 0
    NoDiameter,              // the type has no diameter and none is being added
    InnerDiameter,           // the inner diameter is blank or 0
    NoNewDiameter,           // adding: nothing typed as the new diameter
    NewDiameterNotNumeric,   // adding: the new diameter is no number
    NewDiameterNotAboveZero  // adding: the new diameter, in inch, is not above 0
};
// The message of a refusal; the first three are input data errors, the others
// send the user back to the new diameter.
std::string_view LibrarySaveMessage(LibrarySaveRefusal refusal);
bool IsLibraryInputDataError(LibrarySaveRefusal refusal);

class LibraryBoxValues {
public:
    // Both are read at every call: the selectors' units and the decimal character may change.
    LibraryBoxValues(const LibraryUnits& units, const std::string& decimalChar);

    // The boxes, in the window's order; the index is the box's from now on.
    int Add(LibraryBox box);
    int Count() const { return static_cast<int>(boxes_.size()); }
    const LibraryBox& Box(int i) const { return boxes_[static_cast<std::size_t>(i)].box; }

    // How a stored value is shown: the C value as a whole number, each value in
    // its selector's unit with its box's format.
    std::string ShownText(int i, const PipeMaterialRecord& record, const PipeDiameterEntry& entry) const;
    // A nominal diameter as the diameter list shows it.
    std::string NominalText(float inch) const;
    // The box shows its value in another unit than the record's.
    bool ShowsOtherUnit(int i) const;

    // Every box drawn from the record's diameter in `slot` (0: none shown, the
    // diameter boxes blank); the texts to show, in box order. Edits are forgotten.
    std::vector<std::string> Draw(const PipeMaterialRecord& record, int slot);
    // Every box blank (a type not yet defined); edits are forgotten.
    void Blank(const PipeMaterialRecord& record);

    // A text the user gave the box (typed, pasted, or set by a rule of the box).
    void Edit(int i, const std::string& text);
    bool Typed(int i) const { return boxes_[static_cast<std::size_t>(i)].typed; }
    bool AnyTyped() const;
    const std::string& Text(int i) const { return boxes_[static_cast<std::size_t>(i)].text; }
    // The typed number rounded to the decimals the box keeps, as the box then
    // shows it; nothing when it is already so, or the box shows the record's unit.
    std::optional<std::string> RoundedOnLeaving(int i, int decimals) const;

    // The typed boxes into the record (its diameter in `slot`, none when slot is
    // 0): the C value as a whole number not below 1, each value with the rounding
    // it is stored with. A box whose text is what the record's value shows
    // writes nothing, so the record keeps that value to the bit.
    void StoreInto(PipeMaterialRecord& record, int slot) const;
    // After a store into the copy: the boxes keep their texts and what was typed
    // is forgotten; a later text is compared with how the stored values show.
    void Stored(const PipeMaterialRecord& record, int slot);
    // Forgets what was typed, the boxes keep their texts.
    void ForgetEdits();

    // ---- the add mode
    // The new diameter typed into the list box, and forgotten.
    void EditNominal(const std::string& text);
    void ForgetNominal() { nominal_ = {}; }
    const std::string& NominalTyped() const { return nominal_.text; }
    // A selector changed its unit while adding: the boxes keep their values,
    // shown again in the new unit. The boxes to rewrite, with their texts; for
    // the diameter selector the new diameter's text is renewed as well.
    std::vector<std::pair<int, std::string>> ConvertWhileAdding(int selector, const PipeMaterialRecord& record,
                                                                int slot);
    // The new diameter's entry: it starts from `start` (the diameter shown, or
    // none when slot is 0) and takes every typed box; with no diameter shown
    // every box, a blank one as 0.
    PipeDiameterEntry NewDiameter(PipeDiameterEntry start, int slot) const;
    // The new diameter in inch, as the insert stores it.
    float NewNominalInch() const;

    // Save's checks in their order. `diameterShown`: outside the add mode a
    // diameter of the list is shown; `listEmpty`: the type lists no diameter.
    LibrarySaveRefusal SaveRefusal(bool adding, bool diameterShown, bool listEmpty) const;

private:
    struct Held {
        LibraryBox box;
        std::string text;    // what the box shows
        double value = 0;    // what that text stands for, in the record's unit
        std::string given;   // how the record's value shows
        bool typed = false;  // the user changed the text since it was drawn or stored
    };
    struct Nominal {
        std::string text;  // as shown
        double inch = 0;
    };
    double ToBase(const Held& h, double shown) const;
    double RecordValue(const Held& h, const PipeMaterialRecord& record, const PipeDiameterEntry& entry) const;
    void Give(Held& h, const PipeMaterialRecord& record, const PipeDiameterEntry& entry);
    bool ShowsNoNumber(const std::string& text) const;

    const LibraryUnits& units_;
    const std::string& dec_;
    std::vector<Held> boxes_;
    Nominal nominal_;
};

}  // namespace quella
