#pragma once
// The units of the ten row columns: which unit each column shows and the
// conversion of a value between the column's base unit (the unit the record
// holds, US) and the shown one. The window asks this object for every value it
// shows or stores; nothing is converted by rewriting box texts.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "project/row_columns.h"

namespace quella {
class CDimsoData;
class CDimsoUnit;
struct Project;
}  // namespace quella

namespace quella::pipedata {

struct UnitColumnInfo {
    const char* selector;  // the selector above the column, "dimsoPipeDiameter"
    const char* quantity;  // its quantity in the units file, "Fine_Length"
    const char* baseUnit;  // the unit of the record's value, "inch"
};

const UnitColumnInfo& ColumnInfo(UnitColumn c);

class PipeRowUnits {
public:
    // `data`: the units file's data; without it every column shows its base unit.
    explicit PipeRowUnits(std::shared_ptr<CDimsoData> data = nullptr);
    ~PipeRowUnits();
    PipeRowUnits(const PipeRowUnits&);
    PipeRowUnits& operator=(const PipeRowUnits&);

    const std::string& Shown(UnitColumn c) const { return shown_[Slot(c)]; }
    // Shows another unit; a unit the column's quantity does not know is refused.
    bool SetShown(UnitColumn c, const std::string& unit);
    bool ShowsBase(UnitColumn c) const { return shown_[Slot(c)] == ColumnInfo(c).baseUnit; }

    // A value in the base unit in the shown unit, and back.
    double FromBase(UnitColumn c, double value) const { return value / factor_[Slot(c)]; }
    double ToBase(UnitColumn c, double value) const { return value * factor_[Slot(c)]; }

    // The unit of a unit system's group for the column (group 0 the base unit).
    std::string GroupUnit(UnitColumn c, int group) const;

    // The shown-unit rule after every fill and switch: in US every column shows
    // its base unit; in SI its remembered unit (Project::PipeRowUnitNames), else
    // its quantity's group-1 unit.
    void ApplyShownUnitRule(int unitSystem, const std::array<std::string, UnitColumnCount>& remembered);

    // The remember rule: a unit the user picked is kept in the project. The
    // program's own fills and switches call nothing here.
    static void Remember(Project& project, UnitColumn c, const std::string& unit);

    // The quantity's unit object (nullptr without data).
    std::shared_ptr<CDimsoUnit> UnitObject(UnitColumn c) const;

private:
    static int Slot(UnitColumn c) { return static_cast<int>(c); }
    std::shared_ptr<CDimsoData> data_;
    std::array<std::string, UnitColumnCount> shown_;
    std::array<double, UnitColumnCount> factor_;
};

// The record keeps a K-factor as a text of 6 characters: from 100 K on two
// decimals of "K", a step of 0.14 Km, from 10 K on three. In a finer unit a
// K-factor so keeps only the decimals its size leaves it: the decimals of the
// shown unit whose step the text holds, never more than `decimals`.
int KFactorDecimalsAt(const PipeRowUnits& units, double kInK, int decimals);

// A K-factor in the shown unit as a box in that unit shows it, typed or
// stored: rounded to the decimals its size keeps, and never past the maximum
// (`maximumShown`) rounded inward to them. What it shows is what the record
// stores, and shows again the same: 4713.9 Km is 4713, 1744.7 Km is 1745.
double KFactorAsShown(const PipeRowUnits& units, double shown, int decimals, double maximumShown);

// A K-factor box left in another unit than "K": the text of KFactorAsShown in
// `picture` (with no decimals where its size keeps none). Nothing when the box
// keeps its text: a word, an empty box, the unit "K", or a number shown as kept.
std::optional<std::string> KFactorTextOnLeaving(const PipeRowUnits& units, std::string_view text, int decimals,
                                                double maximumShown, std::string_view picture,
                                                std::string_view decimalChar);

// The text of a K-factor value in the shown unit, with `picture`, or with no
// decimals where its size keeps none (a picture would show a decimal it does not keep).
std::string KFactorShownText(const PipeRowUnits& units, double shown, int decimals, double maximumShown,
                             std::string_view picture, std::string_view decimalChar);

}  // namespace quella::pipedata
