/*
 * Checks the two directions between a pipe record and the texts of its row: FillRowView turns a
 * record into box texts and colours, and StoreRowView writes edited texts back. A store gets both
 * the shown row and the row as it was loaded, so it can tell an edit from an untouched text, whose
 * rounded picture must not replace the more exact value in the record. The column passed along
 * decides which fields may be written. Most tests therefore fill a row, change some boxes, store,
 * and then look at the record, often in both US and SI units.
 */
#include <gtest/gtest.h>

#include "pipedata/core/row_field_table.h"
#include "pipedata/core/row_mapping.h"
#include "pipedata/core/units_fixture.h"
#include "project/messagesink.h"
#include "project/numbers.h"
#include "units/dimso.h"

namespace quella::pipedata {
namespace {

// Keeps the messages a store sends instead of showing them, so that a test can also require that
// none was sent.
struct RecordingSink final : MessageSink {
    std::vector<UserMessage> shown;
    void Show(const UserMessage& m) override { shown.push_back(m); }
};

// Flags in the record use -1 for yes and 0 for no. The diameter starts as given, so a test of
// sizing must set DiameterGiven to 0 itself.
PipeDataRow Pipe(const char* beg, const char* end, std::int16_t material = 1)
{
    PipeDataRow p;
    p.BegNode = beg;
    p.EndNode = end;
    p.Material = material;
    p.Active = -1;
    p.DiameterGiven = -1;
    p.BegKFactor = "0";
    p.EndKFactor = "0";
    return p;
}

class RowMapping : public ::testing::Test, protected testing::UnitsFixture {
protected:
    // The parameter si hides the fixture's unit object of the same name, hence this->si. The unit
    // object and the flag s.si are set from the same value and must agree, since one converts and
    // the other tells the mapping that it does.
    FillResult Fill(const PipeDataRow& p, bool si = false, FillMode mode = FillMode::Normal, float dflt = 5.6f)
    {
        FillSettings s{si ? this->si : us};
        s.si = si;
        s.mode = mode;
        s.defaultKFactor = dflt;
        return FillRowView(p, s, 0);
    }
    // Stores `shown` over what the loader showed for `p`.
    StoreResult Store(PipeDataRow& p, RowView shown, RowColumn column, bool si = false)
    {
        // The loaded row is rebuilt from the record as it is now, so the record must not change
        // between the fill that gave `shown` and this call. Otherwise boxes nobody edited would
        // count as edits.
        const RowView loaded = Fill(p, si).view;
        StoreSettings s{si ? this->si : us};
        s.si = si;
        return StoreRowView(shown, loaded, column, s, p, state, sink);
    }
    ProgramState state;
    RecordingSink sink;
};

TEST_F(RowMapping, FillShowsStatusColourAndDeviceLetters)
{
    PipeDataRow empty;
    auto r = Fill(empty);
    EXPECT_EQ(r.view.status, "Active");
    EXPECT_EQ(r.view.statusColor, ColorGreen);
    EXPECT_EQ(r.view.diameterBackColor, ColorWhite);

    PipeDataRow inactive = Pipe("10", "20");
    inactive.Active = 0;
    r = Fill(inactive);
    EXPECT_EQ(r.view.status, "Inact");
    EXPECT_EQ(r.view.statusColor, ColorRed);

    PipeDataRow sized = Pipe("10", "20");
    // A diameter that is not given is marked red on an ordinary pipe, even when the record holds a
    // value for it.
    sized.DiameterGiven = 0;
    sized.Diameter = 2;
    EXPECT_EQ(Fill(sized).view.diameterBackColor, ColorRed);

    struct Case {
        std::int16_t material;
        const char* letter;
    };
    for (const Case c : {Case{51, "M"}, Case{52, "B"}, Case{53, "A"}, Case{54, "P"}}) {
        // The device gets a diameter, length, fittings and a diameter that is not given, so the
        // empty boxes and the white colour below come from the material code and not from an empty
        // record.
        PipeDataRow device = Pipe("10", "20", c.material);
        device.Diameter = 2;
        device.Length = 10;
        device.FittingCounts[1] = 2;
        device.MeterLoss = 5;
        device.DiameterGiven = 0;
        const auto v = Fill(device).view;
        EXPECT_EQ(v[RowBox::PipeMaterial], c.letter);
        EXPECT_TRUE(v.meterLossEnabled);
        EXPECT_EQ(v[RowBox::MeterLoss], "5.0");
        EXPECT_EQ(v.diameterBackColor, ColorWhite) << "a device is never sized";
        for (RowBox b : {RowBox::PipeDiameter, RowBox::PipeLength, RowBox::StandardFittings,
                         RowBox::NonStandardFitLength, RowBox::EquivLength, RowBox::PipeType})
            EXPECT_EQ(v[b], "") << c.letter << " " << BoxName(b);
    }
    PipeDataRow curve = Pipe("10", "20", 54);
    // In a pump's loss, -4 is a marker for the curve and not a number, so it shows as a word.
    curve.MeterLoss = -4.0f;
    EXPECT_EQ(Fill(curve).view[RowBox::MeterLoss], "Curve");
}

TEST_F(RowMapping, FillShowsKFactorWordsAndTheDefaultKFlow)
{
    PipeDataRow p = Pipe("10", "20");
    // The words stay in the record and only their values are shown: "Dflt" as the default that
    // Fill passes, 5.6, and "None" as 0.0.
    p.BegKFactor = "Dflt";
    p.EndKFactor = "None";
    p.BegNonSprinklerFlow = 15;
    p.EndNonSprinklerFlow = 12.5;
    auto v = Fill(p).view;
    EXPECT_EQ(v[RowBox::KFactBNode], "5.6");
    EXPECT_EQ(v[RowBox::KFactENode], "0.0");
    EXPECT_EQ(v[RowBox::BNonSprinklerFlow], "15.0") << "the word Dflt is not a numeric default K";
    // Now the K-factor is the number 5.6, equal to the default, and the flow box shows 0.0. With a
    // default of 0 the two no longer match and the same record shows its 15.0 again.
    p.BegKFactor = "5.6";
    v = Fill(p).view;
    EXPECT_EQ(v[RowBox::BNonSprinklerFlow], "0.0") << "a numeric default K shows no flow";
    EXPECT_EQ(Fill(p, false, FillMode::Normal, 0).view[RowBox::BNonSprinklerFlow], "15.0");
    EXPECT_EQ(v[RowBox::ENonSprinklerFlow], "12.5");
    EXPECT_EQ(p.BegNonSprinklerFlow, 15) << "the record keeps its flow";
    p.BegKFactor = "5.6.1";
    EXPECT_EQ(Fill(p).view[RowBox::KFactBNode], "5.61") << "a second decimal character goes";
}

TEST_F(RowMapping, FillPicturesInUsSiAndWhilePaging)
{
    PipeDataRow p = Pipe("10", "20");
    p.BegElevation = 10;
    p.Diameter = 1;
    p.Length = 12.345f;
    p.BegPressureEstimate = 50;
    p.NonStdFittingLength = 1.5f;
    p.BegKFactor = "5.6";
    struct Case {
        bool si;
        FillMode mode;
        const char* elevation;
        const char* diameter;
        const char* length;
        const char* estimate;
        const char* kfactor;
        const char* nonStd;
    };
    // Paging must give the same texts as a normal fill. In SI, 10 becomes 10 x 0.3048 = 3.048, and
    // 12.345 becomes 3.7628, shown as 3.76.
    const Case cases[] = {
        {false, FillMode::Normal, "10.0", "1.0", "12.35", "50.0", "5.6", "1.5"},
        {false, FillMode::Paging, "10.0", "1.0", "12.35", "50.0", "5.6", "1.5"},
        {true, FillMode::Normal, "3.048", "25.4", "3.76", "344.74", "80.73", "0.457"},
        {true, FillMode::Paging, "3.048", "25.4", "3.76", "344.74", "80.73", "0.457"},
    };
    for (const Case& c : cases) {
        const auto v = Fill(p, c.si, c.mode).view;
        SCOPED_TRACE(std::string(c.si ? "SI" : "US") + (c.mode == FillMode::Paging ? " paging" : ""));
        EXPECT_EQ(v[RowBox::BElevation], c.elevation);
        EXPECT_EQ(v[RowBox::PipeDiameter], c.diameter);
        EXPECT_EQ(v[RowBox::PipeLength], c.length);
        EXPECT_EQ(v[RowBox::BPressEstimate], c.estimate);
        EXPECT_EQ(v[RowBox::KFactBNode], c.kfactor);
        EXPECT_EQ(v[RowBox::NonStandardFitLength], c.nonStd);
    }
}

// Every hinted limit of every number column, in every unit of the column's
// quantity: the limit as the box sets it (converted and rounded inward to the
// decimals the box keeps) is stored within the field's limits, and the row
// filled again shows that same value. Shown, stored and opened again are one.
TEST_F(RowMapping, ALimitInEveryUnitIsShownStoredAndShownAgainAsOne)
{
    FieldAttributes attributes;
    InitFieldAttributes(attributes);
    const RowBox boxes[] = {RowBox::KFactBNode,     RowBox::BElevation,          RowBox::BPressEstimate,
                            RowBox::BSprinklerArea, RowBox::BNonSprinklerFlow,   RowBox::PipeDiameter,
                            RowBox::PipeLength,     RowBox::NonStandardFitLength};
    int tried = 0;
    for (const RowBox b : boxes) {
        UnitColumn c;
        ASSERT_TRUE(UnitColumnOfBox(b, c));
        const FieldAttribute& a = attributes[*FieldInfo(b).limits];
        const auto list = us.UnitObject(c)->GetDimsoList(0);
        ASSERT_NE(list, nullptr);
        for (int u = 0; u < list->Count(); ++u) {
            PipeRowUnits units(data);
            ASSERT_TRUE(units.SetShown(c, list->UnitDisplay(u)));
            // This one flag chooses the picture and goes to both the fill and the store. If they
            // differed, the text would be written in one unit and read in another.
            const bool converted = !units.ShowsBase(c);
            const int decimals = DecimalsHoldingBasePrecision(a.Decimals, units.FromBase(c, 1.0));
            for (const bool isMinimum : {true, false}) {
                // Inward means a minimum is rounded up and a maximum down. A maximum that converts
                // to 3.048 becomes 3.04 at two decimals, because 3.05 would be stored beyond the
                // limit.
                double limit = RoundLimitInward(units.FromBase(c, isMinimum ? a.Min : a.Max), decimals, isMinimum);
                // A K-factor keeps the decimals its record's text holds at its size.
                if (c == UnitColumn::KFactor) limit = KFactorAsShown(units, limit, decimals, units.FromBase(c, a.Max));
                const std::string text =
                    FormatNumber(limit, PictureHoldingDecimals(RowPicture(c, converted), decimals), ".");
                SCOPED_TRACE(std::string(BoxName(b)) + " in " + units.Shown(c) + " at " + text);
                FillSettings fill{units};
                fill.si = converted;
                fill.attributes = &attributes;
                StoreSettings store{units};
                store.si = converted;
                PipeDataRow p = Pipe("1", "2");
                p.Diameter = 1;
                const RowView loaded = FillRowView(p, fill, 0).view;
                RowView shown = loaded;
                shown[b] = text;
                // Only the box's own column is stored, so the value read back comes from this text
                // and not from another box of the row.
                StoreRowView(shown, loaded, ColumnOf(b), store, p, state, sink);
                const double held = *RecordValueOfBox(p, b, ".");
                EXPECT_GE(static_cast<float>(held), a.Min) << "stored within the field's limits";
                EXPECT_LE(static_cast<float>(held), a.Max) << "stored within the field's limits";
                // A picture wider than the box keeps may show a Single's last digits beyond them.
                const std::string reopened = FillRowView(p, fill, 0).view[b];
                // The reopened text is rounded to the box's decimals before the comparison, so
                // extra digits of the picture do not count as a change.
                EXPECT_EQ(RoundToDecimals(TextToDouble(reopened), decimals), limit) << "shown again as " << reopened;
                ++tried;
            }
        }
    }
    // Guards against loops that pass because they hardly ran. Eight boxes with two limits each
    // give 16 tries for one unit per box, so more than 30 needs at least 16 box and unit pairs.
    EXPECT_GT(tried, 30);
}

TEST_F(RowMapping, StoreTable)
{
    // Node numbers by value, fittings in their normal order, upper-case groups.
    PipeDataRow p = Pipe("10", "20");
    RowView v = Fill(p).view;
    v[RowBox::BNodeNumber] = "007";
    v[RowBox::ENodeNumber] = "12A";
    // The store names only the beginning node's column, yet the end node is written too: the two
    // node numbers are stored together.
    Store(p, v, RowColumn::BNodeNumber);
    EXPECT_EQ(p.BegNode, "7");
    EXPECT_EQ(p.EndNode, "12A");

    p = Pipe("10", "20");
    v = Fill(p).view;
    // The text reads as three T, one L and two E. It is put in the order E, L, T, and a count of
    // one is left out, which gives "2EL3T". Because this differs from what was typed, the result
    // asks for the box to be rewritten.
    v[RowBox::StandardFittings] = "3TL2E";
    auto r = Store(p, v, RowColumn::StandardFittings);
    EXPECT_TRUE(r.rewriteFittings);
    EXPECT_EQ(r.fittingsText, "2EL3T");
    EXPECT_EQ(p.StdFittings, "2EL3T");
    EXPECT_EQ(p.FittingCounts[1], 2);
    EXPECT_EQ(p.FittingCounts[3], 3);

    v = Fill(p).view;
    v[RowBox::BSprinklerGroup] = "ab";
    Store(p, v, RowColumn::BSprinklerGroup);
    EXPECT_EQ(p.BegAreaGroup.trimmed(), "AB");
    // Either end's group, stored by its own column or with the whole row.
    struct GroupCase {
        RowBox box;
        FixedText<6> PipeDataRow::*group;
    };
    // Each group box is tried with its own column and with the whole row, as both ways must trim
    // the text and raise it to capitals: " aBc1 " is stored as "ABC1".
    for (const GroupCase g : {GroupCase{RowBox::BSprinklerGroup, &PipeDataRow::BegAreaGroup},
                              GroupCase{RowBox::ESprinklerGroup, &PipeDataRow::EndAreaGroup}})
        for (const RowColumn column : {ColumnOf(g.box), RowColumn::WholeRow}) {
            SCOPED_TRACE(std::string(BoxName(g.box)) + (column == RowColumn::WholeRow ? " with the whole row" : ""));
            p = Pipe("10", "20");
            v = Fill(p).view;
            v[g.box] = " aBc1 ";
            Store(p, v, column);
            EXPECT_EQ((p.*g.group).trimmed(), "ABC1");
        }

    // The pump's curve, emptied losses of devices and pipes.
    p = Pipe("10", "20", 54);
    v = Fill(p).view;
    // The word is stored as the marker -4, the same value that a fill shows as "Curve", so the
    // curve survives storing and filling again.
    v[RowBox::MeterLoss] = "Curve";
    r = Store(p, v, RowColumn::MeterLoss);
    EXPECT_EQ(p.MeterLoss, -4.0f);
    EXPECT_TRUE(r.curveWritten);
    PipeDataRow meter = Pipe("10", "20", 51);
    v = Fill(meter).view;
    // Only the pump takes the word. On a meter it counts as an empty loss, and a device without a
    // loss is stored with 1.
    v[RowBox::MeterLoss] = "Curve";
    r = Store(meter, v, RowColumn::MeterLoss);
    EXPECT_TRUE(r.emptyLoss);
    EXPECT_EQ(meter.MeterLoss, 1.0f);
    v = Fill(meter).view;
    v[RowBox::MeterLoss] = "";
    Store(meter, v, RowColumn::MeterLoss);
    EXPECT_EQ(meter.MeterLoss, 1.0f);
    PipeDataRow pipe = Pipe("10", "20", 5);
    pipe.MeterLoss = 3;
    v = Fill(pipe).view;
    Store(pipe, v, RowColumn::PipeMaterial);
    EXPECT_EQ(pipe.MeterLoss, 0.0f) << "an empty loss on a library pipe stores 0";

    // 25 mm in SI stores 25 / 25.4 inch, given.
    p = Pipe("10", "20");
    p.DiameterGiven = 0;
    v = Fill(p, true).view;
    v[RowBox::PipeDiameter] = "25";
    // Typing a diameter also turns DiameterGiven from 0 to -1, so the pipe no longer counts as one
    // to be sized.
    Store(p, v, RowColumn::PipeDiameter, true);
    EXPECT_FLOAT_EQ(p.Diameter, static_cast<float>(25 / 25.4));
    EXPECT_EQ(p.DiameterGiven, -1);

    // K-factor: converted and rounded to six characters; "Dflt" stores the default (here 0).
    p = Pipe("10", "20");
    v = Fill(p).view;
    v[RowBox::KFactBNode] = "12.3456";
    Store(p, v, RowColumn::KFactBNode);
    EXPECT_EQ(p.BegKFactor.trimmed(), "12.346");
    v = Fill(p).view;
    v[RowBox::KFactBNode] = "Dflt";
    Store(p, v, RowColumn::KFactBNode);
    EXPECT_EQ(p.BegKFactor.trimmed(), "0");

    // Material letters.
    for (auto [text, code] : {std::pair{"M", 51}, {"B", 52}, {"A", 53}, {"S", 53}, {"P", 54}, {"m", 0}, {"7", 7}})
        EXPECT_EQ(MaterialOfText(text, "."), code) << text;
}

TEST_F(RowMapping, ColumnEditsWriteOnlyTheirGatedFields)
{
    PipeDataRow p = Pipe("10", "20");
    p.BegElevation = 5;
    RowView v = Fill(p).view;
    v[RowBox::BElevation] = "7";
    v[RowBox::BNodeNumber] = "11";
    // The elevation differs from the loaded text too, but the column decides what is written, not
    // the difference. The row is filled again afterwards, so the second edit starts from the
    // record's 5.
    Store(p, v, RowColumn::BNodeNumber);
    EXPECT_EQ(p.BegNode, "11");
    EXPECT_EQ(p.BegElevation, 5) << "a node number edit writes no node value";
    v = Fill(p).view;
    v[RowBox::BElevation] = "7";
    Store(p, v, RowColumn::BElevation);
    EXPECT_EQ(p.BegElevation, 7);
}

// Every box of a row, in US and SI: an edit, then the box given back the text
// the row was filled with (Undo), leaves the record as it was, to the bit.
TEST_F(RowMapping, ABoxEditedBackToItsFilledTextHoldsTheRecordsValue)
{
    // Several values have more digits than their box shows, such as an elevation of 12.34 behind
    // one decimal. Reading the filled text back as a number would lose the last digits, so this
    // record reveals a store that does so.
    PipeDataRow p = Pipe("10", "20", 3);
    p.BegKFactor = "Dflt";
    p.EndKFactor = "5.6";
    p.BegElevation = 12.34f;
    p.EndElevation = 3276.5f;
    p.BegPressureEstimate = 51.234f;
    p.EndSprinklerArea = 130.3f;
    p.BegNonSprinklerFlow = 12.345f;
    p.Diameter = 1.049f;
    p.DiameterGiven = 0;
    p.Length = 9999.99f;
    p.NonStdFittingLength = 0.3333f;
    p.FittingCounts[1] = 2;
    p.StdFittings = "2E";
    p.TotalEquivLength = 10000.3233f;
    p.PipeType = 3;
    for (bool si : {false, true}) {
        for (int i = 0; i < RowBoxCount; ++i) {
            const auto b = static_cast<RowBox>(i);
            if (b == RowBox::EquivLength) continue;
            SCOPED_TRACE(std::string(si ? "SI " : "US ") + std::string(BoxName(b)));
            PipeDataRow record = p;
            RowView loaded = Fill(record, si).view;
            // The copy of the record must be taken before the first store changes it. It holds the
            // exact values behind the loaded texts, which the rounded texts alone could not give
            // back.
            loaded.shownRecord = record;
            StoreSettings s{si ? this->si : us};
            s.si = si;
            RowView shown = loaded;
            shown[b] = b == RowBox::StandardFittings                                  ? "1T"
                       : b == RowBox::BSprinklerGroup || b == RowBox::ESprinklerGroup ? "Q"
                                                                                      : "6.1";
            StoreRowView(shown, loaded, ColumnOf(b), s, record, state, sink);
            // Only the box's text goes back; the record still holds the edit at this point, so the
            // second store has to find the earlier value through the loaded row.
            shown[b] = loaded[b];
            StoreRowView(shown, loaded, ColumnOf(b), s, record, state, sink);
            // The whole record is compared, so fields changed along with the box count too. A
            // diameter edit sets DiameterGiven to -1, for example, and here it must be 0 again.
            EXPECT_TRUE(record == p) << "the record holds again what it held";
        }
    }
}

TEST_F(RowMapping, WholeRowStoreOfAnUnchangedRowChangesNothing)
{
    // An SI row stored whole, untouched, keeps every value of the record, words
    // and hidden flows included.
    PipeDataRow p = Pipe("10", "20", 3);
    p.BegKFactor = "Dflt";
    p.EndKFactor = "5.6";
    p.EndNonSprinklerFlow = 20;
    p.BegElevation = 10.1234f;
    p.Diameter = 1.049f;
    p.DiameterGiven = 0;
    p.Length = 12.3456f;
    p.NonStdFittingLength = 0.3333f;
    p.FittingCounts[1] = 2;
    p.StdFittings = "2E";
    p.MeterLoss = 1.0f;
    p.TotalEquivLength = 12.6789f;
    for (bool si : {false, true}) {
        PipeDataRow copy = p;
        const RowView loaded = Fill(copy, si).view;
        StoreSettings s{si ? this->si : us};
        s.si = si;
        // With no length for the fittings, the total stays the sum of the other two: 12.3456 +
        // 0.3333 = 12.6789, the value the record starts with.
        s.fittingsEquivLength = 0;
        // The same row is passed as shown and as loaded, so no box counts as edited although every
        // column may be written.
        StoreRowView(loaded, loaded, RowColumn::WholeRow, s, copy, state, sink);
        EXPECT_EQ(copy.BegKFactor, p.BegKFactor);
        EXPECT_EQ(copy.EndNonSprinklerFlow, p.EndNonSprinklerFlow);
        EXPECT_EQ(copy.BegElevation, p.BegElevation);
        EXPECT_EQ(copy.Diameter, p.Diameter);
        EXPECT_EQ(copy.DiameterGiven, p.DiameterGiven);
        EXPECT_EQ(copy.Length, p.Length);
        EXPECT_EQ(copy.NonStdFittingLength, p.NonStdFittingLength);
        EXPECT_EQ(copy.MeterLoss, p.MeterLoss);
        EXPECT_EQ(copy.TotalEquivLength, p.TotalEquivLength);
        EXPECT_EQ(copy.StdFittings, p.StdFittings);
    }
    EXPECT_TRUE(sink.shown.empty());
}

}  // namespace
}  // namespace quella::pipedata

namespace quella::pipedata {
namespace {

// A blank slot holds the diameter and loss markers of a new project; the row's
// first edit stores what the row shows in their place, an untouched commit
// leaves the record as it was read.
TEST_F(RowMapping, ABlankSlotsMarkersGoWithTheRowsFirstEdit)
{
    for (const std::int16_t material : {std::int16_t(4), MaterialFirePump}) {
        SCOPED_TRACE(material);
        PipeDataRow p = Pipe("", "", material);
        p.Diameter = -4.0f;
        p.MeterLoss = -4.0f;
        const PipeDataRow before = p;
        RowView v = Fill(p).view;
        // Nothing differs from the loaded row, so even a store of the whole row must leave both
        // markers at -4.
        Store(p, v, RowColumn::WholeRow);
        EXPECT_EQ(p.Diameter, before.Diameter);
        EXPECT_EQ(p.MeterLoss, before.MeterLoss);

        v[RowBox::BNodeNumber] = "100";
        // A pump's marker shows as "Curve", and storing that word would write -4 again. Emptying
        // the box lets the store put in the 1 of a device without a loss.
        if (material == MaterialFirePump) v[RowBox::MeterLoss] = "";
        // The node number is the edit, but the diameter and loss are written with it. The blank
        // diameter becomes 0 and DiameterGiven falls from -1 to 0, so a marker is never left
        // behind as a given size.
        Store(p, v, RowColumn::BNodeNumber);
        EXPECT_EQ(p.Diameter, 0.0f);
        EXPECT_EQ(p.DiameterGiven, 0);
        EXPECT_EQ(p.MeterLoss, material == MaterialFirePump ? 1.0f : 0.0f);
    }
}

}  // namespace
}  // namespace quella::pipedata
