#include "pipedata/core/row_mapping.h"

#include "pipedata/core/row_field_table.h"
#include "pipedata/core/row_rules.h"

#include <initializer_list>

#include "project/fittings.h"
#include "project/messagesink.h"
#include "project/numbers.h"

namespace quella::pipedata {

namespace {

// A K-factor text with a second decimal character after the first: the
// second one goes, the pieces are joined.
std::string RepairKText(std::string t, std::string_view dc)
{
    const auto first = t.find(dc);
    if (first == std::string::npos) return t;
    const auto second = t.find(dc, first + dc.size());
    if (second != std::string::npos) t.erase(second, dc.size());
    return t;
}

}  // namespace

std::int16_t MaterialOfText(std::string_view text, std::string_view decimalChar)
{
    const std::string t = Trim(text);
    if (t == "M") return MaterialMeter;
    if (t == "B") return MaterialBackflowPreventer;
    if (t == "A" || t == "S") return MaterialNamedDevice;
    if (t == "P") return MaterialFirePump;
    return ToInteger(RoundHalfEven(TextToDouble(t, decimalChar))).value_or(0);
}

std::string MaterialText(std::int16_t material)
{
    switch (material) {
    case MaterialMeter: return "M";
    case MaterialBackflowPreventer: return "B";
    case MaterialNamedDevice: return "A";
    case MaterialFirePump: return "P";
    default: return std::to_string(material);
    }
}

const char* RowPicture(UnitColumn c, bool converted)
{
    switch (c) {
    case UnitColumn::Diameter: return converted ? "#,##0.0##" : "##0.0##";
    case UnitColumn::Length: return converted ? "0.0#" : "##0.0#";
    case UnitColumn::NonStdFitLength: return converted ? "#,##0.0##" : "##0.0";
    case UnitColumn::KFactor: return converted ? "0.0#" : "##0.0#";
    case UnitColumn::NonSprinklerFlow: return converted ? "0.0" : "##0.0";
    case UnitColumn::PressEstimate: return converted ? "0.0#" : "##0.0#";
    case UnitColumn::Elevation:
    case UnitColumn::SprinklerArea:
    case UnitColumn::EquivLength:
    case UnitColumn::MeterLoss: break;
    }
    return converted ? "##0.0##" : "##0.0";
}

FillResult FillRowView(const PipeDataRow& pipe, const FillSettings& s, std::int16_t realFirstInflow)
{
    FillResult r;
    RowView& v = r.view;
    const std::string_view dc = s.decimalChar;
    const bool paging = s.mode == FillMode::Paging;
    // A column shows the converted pictures in SI, and in US once the user
    // picked another unit than its base unit.
    auto converted = [&](UnitColumn c) { return s.si || !s.units.ShowsBase(c); };
    auto fmt = [&](double x, std::string_view pic) { return FormatNumber(x, pic, dc); };
    auto conv = [&](UnitColumn c, double x) { return s.units.FromBase(c, x); };

    // Inflow marks first, then the node numbers.
    const std::string beg = Trim(pipe.BegNode);
    const std::string end = Trim(pipe.EndNode);
    std::int16_t inflow = realFirstInflow;
    v.begMarked = pipe.BegIsInflow == 1;
    v.endMarked = pipe.EndIsInflow == 1;
    if (v.begMarked && !beg.empty() && IsNumeric(beg, dc))
        inflow = ToInteger(RoundHalfEven(TextToDouble(beg, dc))).value_or(inflow);
    if (v.endMarked && !end.empty() && IsNumeric(end, dc))
        inflow = ToInteger(RoundHalfEven(TextToDouble(end, dc))).value_or(inflow);
    if (v.begMarked || v.endMarked) r.inflowNodeNumber = inflow;
    // A marked end shows the inflow node's number.
    auto nodeText = [&](bool marked, const std::string& node) {
        return marked && inflow != 0 ? std::to_string(inflow) : node;
    };
    v[RowBox::BNodeNumber] = nodeText(v.begMarked, beg);
    v[RowBox::ENodeNumber] = nodeText(v.endMarked, end);

    // A converted column shows a page turned to as it showed it before: what
    // the record holds, with the decimals the box keeps.
    auto pic = [&](UnitColumn c, RowBox b) {
        std::string p = RowPicture(c, converted(c));
        if (converted(c) && s.attributes)
            if (const auto field = FieldInfo(b).limits)
                p = PictureHoldingDecimals(
                    p, DecimalsHoldingBasePrecision((*s.attributes)[*field].Decimals, s.units.FromBase(c, 1.0)));
        return p;
    };

    // K-factors.
    auto kText = [&](const FixedText<6>& field) -> std::string {
        const std::string t = BlankTrimmed(field);
        if (t == "Dflt") {
            if (converted(UnitColumn::KFactor)) return fmt(conv(UnitColumn::KFactor, s.defaultKFactor), "0.0#");
            return fmt(s.defaultKFactor, paging ? "##0.0#" : "##0.0##");
        }
        if (t == "None" || t == "Inact") return fmt(0, "##0.0");
        const double value = TextToDouble(Trim(RepairKText(t, dc)), dc);
        // In a finer unit a K-factor shows the decimals its record's text keeps.
        if (s.attributes && !s.units.ShowsBase(UnitColumn::KFactor)) {
            const FieldAttribute& k = (*s.attributes)[*FieldInfo(RowBox::KFactBNode).limits];
            return KFactorShownText(
                s.units, conv(UnitColumn::KFactor, value),
                DecimalsHoldingBasePrecision(k.Decimals, s.units.FromBase(UnitColumn::KFactor, 1.0)),
                conv(UnitColumn::KFactor, k.Max), pic(UnitColumn::KFactor, RowBox::KFactBNode), dc);
        }
        return fmt(converted(UnitColumn::KFactor) ? conv(UnitColumn::KFactor, value) : value,
                   pic(UnitColumn::KFactor, RowBox::KFactBNode));
    };
    v[RowBox::KFactBNode] = kText(pipe.BegKFactor);
    v[RowBox::KFactENode] = kText(pipe.EndKFactor);

    // Node values of both ends.
    const std::string elevPic = pic(UnitColumn::Elevation, RowBox::BElevation);
    v[RowBox::BElevation] = fmt(conv(UnitColumn::Elevation, pipe.BegElevation), elevPic);
    v[RowBox::EElevation] = fmt(conv(UnitColumn::Elevation, pipe.EndElevation), elevPic);
    const std::string estPic = pic(UnitColumn::PressEstimate, RowBox::BPressEstimate);
    v[RowBox::BPressEstimate] = fmt(conv(UnitColumn::PressEstimate, pipe.BegPressureEstimate), estPic);
    v[RowBox::EPressEstimate] = fmt(conv(UnitColumn::PressEstimate, pipe.EndPressureEstimate), estPic);
    const std::string areaPic = pic(UnitColumn::SprinklerArea, RowBox::BSprinklerArea);
    v[RowBox::BSprinklerArea] = fmt(conv(UnitColumn::SprinklerArea, pipe.BegSprinklerArea), areaPic);
    v[RowBox::ESprinklerArea] = fmt(conv(UnitColumn::SprinklerArea, pipe.EndSprinklerArea), areaPic);
    const std::string flowPic = pic(UnitColumn::NonSprinklerFlow, RowBox::BNonSprinklerFlow);
    v[RowBox::BNonSprinklerFlow] = fmt(conv(UnitColumn::NonSprinklerFlow, pipe.BegNonSprinklerFlow), flowPic);
    v[RowBox::ENonSprinklerFlow] = fmt(conv(UnitColumn::NonSprinklerFlow, pipe.EndNonSprinklerFlow), flowPic);
    v[RowBox::BSprinklerGroup] = BlankTrimmed(pipe.BegAreaGroup);
    v[RowBox::ESprinklerGroup] = BlankTrimmed(pipe.EndAreaGroup);

    // Status and the diameter's colour.
    const bool active = pipe.BegNode.empty() || pipe.EndNode.empty() || pipe.Active != 0;
    v.status = active ? "Active" : "Inact";
    v.statusColor = active ? ColorGreen : ColorRed;
    v.diameterBackColor = DiameterBackColor(pipe);

    // Material and the pipe fields.
    v[RowBox::PipeMaterial] = MaterialText(pipe.Material);
    r.pipeRow = pipe.Material < MaterialMeter || pipe.Material > MaterialFirePump;
    if (!r.pipeRow) {
        v.meterLossEnabled = true;
        if (pipe.MeterLoss == PumpCurveMarker)
            v[RowBox::MeterLoss] = "Curve";
        else
            v[RowBox::MeterLoss] =
                fmt(conv(UnitColumn::MeterLoss, pipe.MeterLoss), pic(UnitColumn::MeterLoss, RowBox::MeterLoss));
        // The pipe boxes of a device hold nothing but the zeros the pictures leave.
        if (paging) {
            v[RowBox::NonStandardFitLength] = fmt(0, "##0.0");
            v[RowBox::EquivLength] = fmt(0, "##0.0");
        } else if (converted(UnitColumn::NonStdFitLength)) {
            v[RowBox::NonStandardFitLength] = fmt(0, "##0.0");
        }
        r.totalEquivLength = pipe.TotalEquivLength;
        return r;
    }
    v.meterLossEnabled = false;
    if (pipe.Diameter == NewRowDiameter)
        v[RowBox::PipeDiameter] = fmt(0, "##0.0##");
    else
        v[RowBox::PipeDiameter] =
            fmt(converted(UnitColumn::Diameter) ? conv(UnitColumn::Diameter, pipe.Diameter) : pipe.Diameter,
                pic(UnitColumn::Diameter, RowBox::PipeDiameter));
    v[RowBox::PipeLength] = fmt(conv(UnitColumn::Length, pipe.Length), pic(UnitColumn::Length, RowBox::PipeLength));
    v[RowBox::StandardFittings] = Trim(MakeStandardFittingsText(pipe));
    v[RowBox::NonStandardFitLength] = fmt(conv(UnitColumn::NonStdFitLength, pipe.NonStdFittingLength),
                                          pic(UnitColumn::NonStdFitLength, RowBox::NonStandardFitLength));
    r.totalEquivLength =
        static_cast<float>(static_cast<double>(pipe.Length) + s.fittingsEquivLength + pipe.NonStdFittingLength);
    v[RowBox::EquivLength] =
        fmt(conv(UnitColumn::EquivLength, r.totalEquivLength), pic(UnitColumn::EquivLength, RowBox::EquivLength));
    v[RowBox::PipeType] = std::to_string(pipe.PipeType);

    // A node whose numeric K-factor is the default one shows no non-sprinkler flow.
    auto zeroFlowAtDefaultK = [&](const FixedText<6>& k, RowBox flow) {
        const std::string t = BlankTrimmed(k);
        if (s.defaultKFactor != 0 && IsNumeric(t, dc) && static_cast<float>(TextToDouble(t, dc)) == s.defaultKFactor)
            v[flow] = fmt(0, "##0.0");
    };
    zeroFlowAtDefaultK(pipe.BegKFactor, RowBox::BNonSprinklerFlow);
    zeroFlowAtDefaultK(pipe.EndKFactor, RowBox::ENonSprinklerFlow);
    return r;
}

int DiameterBackColor(const PipeDataRow& pipe)
{
    const bool sized = !Trim(pipe.BegNode).empty() && !Trim(pipe.EndNode).empty() && pipe.DiameterGiven == 0 &&
                       pipe.Material < MaterialMeter;
    return sized ? ColorRed : ColorWhite;
}

std::optional<double> RecordValueOfBox(const PipeDataRow& pipe, RowBox box, std::string_view dc)
{
    auto k = [&](const FixedText<6>& t) -> std::optional<double> {
        const std::string text = BlankTrimmed(t);
        if (!IsNumeric(text, dc)) return std::nullopt;
        return TextToDouble(text, dc);
    };
    switch (box) {
    case RowBox::KFactBNode: return k(pipe.BegKFactor);
    case RowBox::KFactENode: return k(pipe.EndKFactor);
    case RowBox::BElevation: return pipe.BegElevation;
    case RowBox::EElevation: return pipe.EndElevation;
    case RowBox::BPressEstimate: return pipe.BegPressureEstimate;
    case RowBox::EPressEstimate: return pipe.EndPressureEstimate;
    case RowBox::BSprinklerArea: return pipe.BegSprinklerArea;
    case RowBox::ESprinklerArea: return pipe.EndSprinklerArea;
    case RowBox::BNonSprinklerFlow: return pipe.BegNonSprinklerFlow;
    case RowBox::ENonSprinklerFlow: return pipe.EndNonSprinklerFlow;
    case RowBox::MeterLoss:
        if (pipe.MeterLoss == PumpCurveMarker) return std::nullopt;
        return pipe.MeterLoss;
    case RowBox::PipeDiameter: return pipe.Diameter;
    case RowBox::PipeLength: return pipe.Length;
    case RowBox::NonStandardFitLength: return pipe.NonStdFittingLength;
    case RowBox::EquivLength: return pipe.TotalEquivLength;
    default: return std::nullopt;
    }
}

std::string KFactorStoreText(std::string_view text, const StoreSettings& s)
{
    const std::string t = Trim(text);
    const double value =
        IsNumeric(t, s.decimalChar) ? s.units.ToBase(UnitColumn::KFactor, TextToDouble(t, s.decimalChar)) : 0;
    return KFactorTextForBox(t, value, s.defaultKFactor, s.decimalChar);
}

StoreResult StoreRowView(const RowView& shown, const RowView& loaded, RowColumn column, const StoreSettings& s,
                         PipeDataRow& pipe, ProgramState& state, MessageSink& messages)
{
    StoreResult result;
    const std::string_view dc = s.decimalChar;
    auto differs = [&](RowBox b) { return shown[b] != loaded[b]; };
    // Columns without a changing flag store the whole row.
    const bool wholeRow = column == RowColumn::WholeRow || column == RowColumn::ENodeNumber ||
                          column == RowColumn::Status || column == RowColumn::EquivLength;
    auto edited = [&](RowBox b) { return column == ColumnOf(b); };
    // A gated field: written while its own column (or one of its companions) is
    // edited, or in a whole-row store, and then only when its box changed.
    auto gated = [&](RowBox b, std::initializer_list<RowColumn> gates) {
        bool open = wholeRow || edited(b);
        for (RowColumn g : gates) open = open || column == g;
        return open && (differs(b) || edited(b));
    };
    auto touched = [&](RowBox b) { return differs(b) || edited(b); };
    // The user changed something in the row (a commit of an untouched row
    // leaves the record as it was read).
    bool rowEdited = column != RowColumn::WholeRow || shown.status != loaded.status;
    for (int b = 0; b < RowBoxCount && !rowEdited; ++b) rowEdited = differs(static_cast<RowBox>(b));
    auto number = [&](RowBox b) { return TextToDouble(Trim(shown[b]), dc); };
    auto single = [&](UnitColumn c, RowBox b) { return static_cast<float>(s.units.ToBase(c, number(b))); };
    auto nodeText = [&](RowBox b) {
        const std::string t = Trim(shown[b]);
        return IsNumeric(t, dc) ? DoubleToText(TextToDouble(t, dc), dc) : t;
    };

    // Node numbers, like every box, are written only when the user changed
    // them: an untouched box never overwrites what the records hold now.
    if (touched(RowBox::BNodeNumber)) pipe.BegNode = nodeText(RowBox::BNodeNumber);
    if (touched(RowBox::ENodeNumber)) pipe.EndNode = nodeText(RowBox::ENodeNumber);
    if (gated(RowBox::KFactBNode, {})) pipe.BegKFactor = KFactorStoreText(shown[RowBox::KFactBNode], s);
    if (gated(RowBox::KFactENode, {})) pipe.EndKFactor = KFactorStoreText(shown[RowBox::KFactENode], s);
    if (gated(RowBox::BElevation, {})) pipe.BegElevation = single(UnitColumn::Elevation, RowBox::BElevation);
    if (gated(RowBox::EElevation, {})) pipe.EndElevation = single(UnitColumn::Elevation, RowBox::EElevation);
    if (gated(RowBox::BPressEstimate, {}))
        pipe.BegPressureEstimate = single(UnitColumn::PressEstimate, RowBox::BPressEstimate);
    if (gated(RowBox::EPressEstimate, {}))
        pipe.EndPressureEstimate = single(UnitColumn::PressEstimate, RowBox::EPressEstimate);
    if (gated(RowBox::BSprinklerArea, {}))
        pipe.BegSprinklerArea = single(UnitColumn::SprinklerArea, RowBox::BSprinklerArea);
    if (gated(RowBox::ESprinklerArea, {}))
        pipe.EndSprinklerArea = single(UnitColumn::SprinklerArea, RowBox::ESprinklerArea);
    auto upper = [](std::string t) {
        for (char& c : t)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return t;
    };
    if (gated(RowBox::BSprinklerGroup, {})) pipe.BegAreaGroup = upper(Trim(shown[RowBox::BSprinklerGroup]));
    if (gated(RowBox::ESprinklerGroup, {})) pipe.EndAreaGroup = upper(Trim(shown[RowBox::ESprinklerGroup]));
    if (gated(RowBox::BNonSprinklerFlow, {RowColumn::KFactBNode}))
        pipe.BegNonSprinklerFlow = single(UnitColumn::NonSprinklerFlow, RowBox::BNonSprinklerFlow);
    if (gated(RowBox::ENonSprinklerFlow, {RowColumn::KFactENode}))
        pipe.EndNonSprinklerFlow = single(UnitColumn::NonSprinklerFlow, RowBox::ENonSprinklerFlow);
    // The status is stored as the button reads whenever the row is edited: a
    // free slot of a new project holds 0 but shows "Active", and a pipe typed
    // into it must be stored as it shows.
    if (rowEdited) pipe.Active = Trim(shown.status) == "Active" ? -1 : 0;

    // Material, then the loss that depends on it.
    const std::string materialText = Trim(shown[RowBox::PipeMaterial]);
    const bool materialTouched = touched(RowBox::PipeMaterial);
    if (materialTouched) pipe.Material = MaterialOfText(materialText, dc);
    std::string lossText = Trim(shown[RowBox::MeterLoss]);
    if ((materialText == "M" || materialText == "B" || materialText == "A" || materialText == "S") &&
        lossText == "Curve") {
        result.emptyLoss = true;
        lossText.clear();
    }
    const bool lossTouched = materialTouched || touched(RowBox::MeterLoss) || result.emptyLoss;
    if (lossText == "Curve") {
        if (lossTouched) {
            pipe.MeterLoss = PumpCurveMarker;
            result.curveWritten = true;
        }
    } else if (lossText.empty()) {
        // An empty loss is written whatever column of the row changes: a pipe
        // has no device loss, and a blank slot's "Curve" must not stay with a typed row.
        if (lossTouched || rowEdited) pipe.MeterLoss = pipe.Material <= PipeLibraryMaterials ? 0.0f : 1.0f;
    } else if (gated(RowBox::MeterLoss, {RowColumn::ENonSprinklerFlow})) {
        pipe.MeterLoss = single(UnitColumn::MeterLoss, RowBox::MeterLoss);
    }

    // Diameter: given when typed or picked, sized when emptied or zero.
    // A blank slot's diameter marker (shown as zero, or not at all in a device
    // row) goes with the row's first store, so no typed row keeps a negative diameter.
    const bool diameterTouched =
        touched(RowBox::PipeDiameter) || s.diameterFromHelp || (rowEdited && pipe.Diameter < 0);
    if (diameterTouched) {
        const double d = number(RowBox::PipeDiameter);
        if (d == 0) {
            pipe.Diameter = 0;
            pipe.DiameterGiven = 0;
        } else {
            pipe.Diameter = static_cast<float>(s.units.ToBase(UnitColumn::Diameter, d));
            pipe.DiameterGiven = -1;
        }
    }
    const bool lengthWritten = gated(RowBox::PipeLength, {RowColumn::ESprinklerArea, RowColumn::MeterLoss});
    if (lengthWritten) pipe.Length = single(UnitColumn::Length, RowBox::PipeLength);

    // Standard fittings.
    const bool fittingsTouched = touched(RowBox::StandardFittings) || (s.fittingsTextInvalid && materialTouched);
    if (s.fittingsTextInvalid) {
        if (fittingsTouched) pipe.StdFittings = shown[RowBox::StandardFittings];
    } else if (fittingsTouched) {
        FittingCountArray counts{};
        std::int16_t trailing = 0;
        const std::string typed = Trim(shown[RowBox::StandardFittings]);
        ParseStandardFittingsText(typed, counts, trailing, state, messages);
        pipe.FittingCounts = counts;
        if (trailing == -1) {
            pipe.StdFittings = shown[RowBox::StandardFittings];
        } else {
            result.fittingsText = Trim(MakeStandardFittingsText(pipe));
            result.rewriteFittings = result.fittingsText != shown[RowBox::StandardFittings];
            pipe.StdFittings = result.fittingsText;
        }
    }

    const bool nonStdTouched = touched(RowBox::NonStandardFitLength);
    if (nonStdTouched) {
        const double ft = s.units.ToBase(UnitColumn::NonStdFitLength, number(RowBox::NonStandardFitLength));
        pipe.NonStdFittingLengthWhole = ToInteger(RoundHalfEven(ft)).value_or(pipe.NonStdFittingLengthWhole);
        pipe.NonStdFittingLength = static_cast<float>(ft);
    }
    if (lengthWritten || fittingsTouched || nonStdTouched || materialTouched || diameterTouched)
        pipe.TotalEquivLength =
            static_cast<float>(static_cast<double>(pipe.Length) + s.fittingsEquivLength + pipe.NonStdFittingLength);
    if (touched(RowBox::PipeType))
        pipe.PipeType = ToInteger(RoundHalfEven(number(RowBox::PipeType))).value_or(pipe.PipeType);

    // A box edited back to the text the row was filled with (Undo, or the
    // same text typed again) holds what the record held then, to the bit: the
    // text is that value shown, not a value of its own.
    if (loaded.shownRecord && !wholeRow) {
        bool pipeBoxRestored = false, pipeBoxDiffers = false;
        for (int i = 0; i < RowBoxCount; ++i) {
            const auto b = static_cast<RowBox>(i);
            const bool pipeBox = b == RowBox::PipeMaterial || b == RowBox::PipeDiameter || b == RowBox::PipeLength ||
                                 b == RowBox::StandardFittings || b == RowBox::NonStandardFitLength;
            if (pipeBox && differs(b)) pipeBoxDiffers = true;
            if (!edited(b) || differs(b)) continue;
            RestoreBoxFields(b, *loaded.shownRecord, pipe);
            if (b == RowBox::PipeDiameter && s.diameterTyped && pipe.Diameter != 0) pipe.DiameterGiven = -1;
            pipeBoxRestored = pipeBoxRestored || pipeBox;
        }
        if (pipeBoxRestored && !pipeBoxDiffers) pipe.TotalEquivLength = loaded.shownRecord->TotalEquivLength;
        // The whole row reads as it was filled: its status is the record's as it was.
        bool anyDiffers = shown.status != loaded.status;
        for (int i = 0; i < RowBoxCount && !anyDiffers; ++i)
            anyDiffers = static_cast<RowBox>(i) != RowBox::EquivLength && differs(static_cast<RowBox>(i));
        if (!anyDiffers) {
            // What a store of the row writes besides its boxes: the status and a pipe's empty loss.
            pipe.Active = loaded.shownRecord->Active;
            pipe.MeterLoss = loaded.shownRecord->MeterLoss;
        }
    }
    return result;
}

void RestoreBoxFields(RowBox box, const PipeDataRow& from, PipeDataRow& to)
{
    switch (box) {
    case RowBox::BNodeNumber: to.BegNode = from.BegNode; break;
    case RowBox::ENodeNumber: to.EndNode = from.EndNode; break;
    case RowBox::KFactBNode: to.BegKFactor = from.BegKFactor; break;
    case RowBox::KFactENode: to.EndKFactor = from.EndKFactor; break;
    case RowBox::BElevation: to.BegElevation = from.BegElevation; break;
    case RowBox::EElevation: to.EndElevation = from.EndElevation; break;
    case RowBox::BPressEstimate: to.BegPressureEstimate = from.BegPressureEstimate; break;
    case RowBox::EPressEstimate: to.EndPressureEstimate = from.EndPressureEstimate; break;
    case RowBox::BSprinklerArea: to.BegSprinklerArea = from.BegSprinklerArea; break;
    case RowBox::ESprinklerArea: to.EndSprinklerArea = from.EndSprinklerArea; break;
    case RowBox::BSprinklerGroup: to.BegAreaGroup = from.BegAreaGroup; break;
    case RowBox::ESprinklerGroup: to.EndAreaGroup = from.EndAreaGroup; break;
    case RowBox::BNonSprinklerFlow: to.BegNonSprinklerFlow = from.BegNonSprinklerFlow; break;
    case RowBox::ENonSprinklerFlow: to.EndNonSprinklerFlow = from.EndNonSprinklerFlow; break;
    case RowBox::PipeMaterial: to.Material = from.Material; break;
    case RowBox::MeterLoss: to.MeterLoss = from.MeterLoss; break;
    case RowBox::PipeDiameter:
        to.Diameter = from.Diameter;
        to.DiameterGiven = from.DiameterGiven;
        break;
    case RowBox::PipeLength: to.Length = from.Length; break;
    case RowBox::StandardFittings:
        to.FittingCounts = from.FittingCounts;
        to.StdFittings = from.StdFittings;
        break;
    case RowBox::NonStandardFitLength:
        to.NonStdFittingLength = from.NonStdFittingLength;
        to.NonStdFittingLengthWhole = from.NonStdFittingLengthWhole;
        break;
    case RowBox::PipeType: to.PipeType = from.PipeType; break;
    default: break;
    }
}

}  // namespace quella::pipedata
