/*
 * Resolves a focus key in two stages. RowNavigationTarget first handles the page edges, where it
 * swallows the key or records a one-pipe scroll and shifts the starting row to match. TableStep
 * then gives a target box and a row offset, which are applied to that row and checked against the
 * page. The material texts and the loss flag decide which boxes the table leads to. The functions
 * keep no state, so the caller has to carry out the returned scroll and focus move itself.
 */
#include "pipedata/core/navigation.h"

#include "project/numbers.h"

namespace quella::pipedata {

namespace {

// ok stays false when a direction leads nowhere; offset counts from the row as it stands after a
// scroll, so 0 is the same row and -1 the one above.
struct Step {
    bool ok = false;
    RowBox box = RowBox::BNodeNumber;
    int offset = 0;
};
Step To(RowBox b, int offset = 0) { return {true, b, offset}; }
Step None() { return {}; }

bool Numeric(const std::string& t) { return IsNumeric(Trim(t), ".") || IsNumeric(Trim(t), ","); }
bool EmptyOrNumeric(const std::string& t) { return Trim(t).empty() || Numeric(t); }

// The pipe-row table: the target of a direction from a box of row r.
Step TableStep(RowBox b, Direction d, const NavigationInput& in)
{
    // These belong to the pipes before and after the current one, not to fixed page rows, so a
    // scroll by one pipe does not invalidate them.
    const std::string& above = in.materials[0];
    const std::string& below = in.materials[2];
    using B = RowBox;
    switch (b) {
    case B::BNodeNumber:
        switch (d) {
        case Direction::Left: return To(B::PipeType);
        case Direction::Right: return To(B::PipeMaterial);
        case Direction::Up: return To(B::ENodeNumber, -1);
        // Down and Enter share this entry; Direction::None never gets here, because
        // RowNavigationTarget returns first.
        default: return To(B::ENodeNumber);
        }
    case B::ENodeNumber:
        switch (d) {
        case Direction::Left: return To(B::PipeType);
        case Direction::Right: return To(in.lossEnabled ? B::MeterLoss : B::PipeLength);
        case Direction::Up: return To(B::BNodeNumber);
        case Direction::Down: return To(B::BNodeNumber, 1);
        default: return To(B::PipeMaterial);
        }
    case B::PipeMaterial:
        switch (d) {
        case Direction::Left: return To(B::BNodeNumber);
        case Direction::Right: return To(B::PipeDiameter);
        case Direction::Up: return To(B::PipeMaterial, -1);
        // An enabled loss box keeps Down in the row; a second Down, from MeterLoss, reaches the
        // next row's material.
        case Direction::Down: return in.lossEnabled ? To(B::MeterLoss) : To(B::PipeMaterial, 1);
        default: return To(in.lossEnabled ? B::MeterLoss : B::PipeDiameter);
        }
    case B::MeterLoss:
        switch (d) {
        case Direction::Left: return To(B::ENodeNumber);
        case Direction::Right: return To(B::EElevation);
        case Direction::Up: return To(B::PipeMaterial);
        case Direction::Down: return To(B::PipeMaterial, 1);
        // In a row with a loss box, Enter thus skips the diameter, the length and both K-factor
        // boxes.
        default: return To(B::BElevation);
        }
    case B::PipeDiameter:
        switch (d) {
        case Direction::Left: return To(B::PipeMaterial);
        case Direction::Right: return To(B::KFactBNode);
        // A material above that is neither blank nor numeric is taken as a row with a loss box, so
        // Up goes there instead of to the length.
        case Direction::Up: return EmptyOrNumeric(above) ? To(B::PipeLength, -1) : To(B::MeterLoss, -1);
        default: return To(B::PipeLength);
        }
    case B::PipeLength:
        switch (d) {
        case Direction::Left: return To(B::ENodeNumber);
        case Direction::Right: return To(B::KFactENode);
        case Direction::Up: return To(B::PipeDiameter);
        // Without a numeric material below there is no step, and the key is passed to the box.
        case Direction::Down: return Numeric(below) ? To(B::PipeDiameter, 1) : None();
        default: return To(B::KFactBNode);
        }
    case B::StandardFittings:
        switch (d) {
        case Direction::Left: return To(B::BNonSprinklerFlow);
        case Direction::Right: return To(B::BNodeNumber);
        case Direction::Up: return EmptyOrNumeric(above) ? To(B::NonStandardFitLength, -1) : To(B::MeterLoss, -1);
        default: return To(B::NonStandardFitLength);
        }
    case B::NonStandardFitLength:
        switch (d) {
        case Direction::Left: return To(B::ENonSprinklerFlow);
        case Direction::Right: return To(B::PipeType);
        case Direction::Up: return To(B::StandardFittings);
        case Direction::Down: return Numeric(below) ? To(B::StandardFittings, 1) : None();
        default: return To(B::PipeType);
        }
    case B::PipeType:
        switch (d) {
        case Direction::Left: return To(B::NonStandardFitLength);
        case Direction::Right: return To(B::ENodeNumber);
        case Direction::Up: return Numeric(above) ? To(B::PipeType, -1) : None();
        case Direction::Down: return Numeric(below) ? To(B::PipeType, 1) : None();
        // The Enter order ends here and continues with the first box of the next row.
        default: return To(B::BNodeNumber, 1);
        }
    case B::EquivLength: return None();
    // Boxes without a case of their own are looked up in the pair table below.
    default: break;
    }
    // The node-value columns: pairs of a beginning box and its end box, with
    // their left and right neighbours.
    struct Pair {
        // The beginning box needs no Enter neighbour, since Enter there leads to its end box.
        // endEnter starts the next column, so Enter runs BElevation, EElevation, BPressEstimate.
        B beg, end, begLeft, endLeft, begRight, endRight, endEnter;
    };
    static const Pair pairs[] = {
        {B::KFactBNode, B::KFactENode, B::PipeDiameter, B::PipeLength, B::BElevation, B::EElevation, B::BElevation},
        {B::BElevation, B::EElevation, B::KFactBNode, B::KFactENode, B::BPressEstimate, B::EPressEstimate,
         B::BPressEstimate},
        {B::BPressEstimate, B::EPressEstimate, B::BElevation, B::EElevation, B::BSprinklerArea, B::ESprinklerArea,
         B::BSprinklerArea},
        {B::BSprinklerArea, B::ESprinklerArea, B::BPressEstimate, B::EPressEstimate, B::BSprinklerGroup,
         B::ESprinklerGroup, B::BSprinklerGroup},
        {B::BSprinklerGroup, B::ESprinklerGroup, B::BSprinklerArea, B::ESprinklerArea, B::BNonSprinklerFlow,
         B::ENonSprinklerFlow, B::BNonSprinklerFlow},
        {B::BNonSprinklerFlow, B::ENonSprinklerFlow, B::BSprinklerGroup, B::ESprinklerGroup, B::StandardFittings,
         B::NonStandardFitLength, B::StandardFittings},
    };
    for (const Pair& p : pairs) {
        if (b == p.beg) {
            switch (d) {
            case Direction::Left: return To(p.begLeft);
            case Direction::Right: return To(p.begRight);
            case Direction::Up: return To(p.end, -1);
            default: return To(p.end);
            }
        }
        if (b == p.end) {
            switch (d) {
            case Direction::Left: return To(p.endLeft);
            case Direction::Right: return To(p.endRight);
            case Direction::Up: return To(p.beg);
            case Direction::Down: return To(p.beg, 1);
            default: return To(p.endEnter);
            }
        }
    }
    return None();
}

}  // namespace

// The match is exact after trimming: " P " passes, "p" and longer texts do not.
bool IsDeviceMaterial(std::string_view text)
{
    const std::string t = Trim(text);
    return t == "P" || t == "M" || t == "B" || t == "A" || t == "S";
}

// The edge checks must come before the table, because they change the row its offset is added to.
// With 6 rows, Down from ENodeNumber (side 2) in row 6 on pipe 10 sets scroll 1 and row 5; offset
// 1 then gives BNodeNumber in row 6, which shows pipe 11 after the scroll.
NavigationTarget RowNavigationTarget(const NavigationInput& in)
{
    NavigationTarget out;
    if (in.direction == Direction::None || in.box == RowBox::EquivLength) return out;
    const int r = in.row, R = in.rows, P = in.pipe;
    const Direction d = in.direction;
    // Up from PipeType leads straight to the row above, so it counts as an upper box even on side
    // 2.
    const bool upSide = in.side == 1 || (in.box == RowBox::PipeType && in.side == 2);
    // On side 1, Down from a device material may lead to the loss box of the same row, so it must
    // neither scroll nor be swallowed.
    const bool materialNotDevice = in.box == RowBox::PipeMaterial && !IsDeviceMaterial(in.materials[1]);
    int row = r;
    if (r == 1 || r == R) {
        if (r == 1 && d == Direction::Up && P == 1 && upSide) {
            out.action = NavigationAction::Swallow;
            return out;
        }
        if (r == R && d == Direction::Down && P == in.maxPipes && (in.side == 2 || materialNotDevice)) {
            out.action = NavigationAction::Swallow;
            return out;
        }
        if (d == Direction::Enter && in.side == 2 && P == in.maxPipes) {
            out.action = NavigationAction::Swallow;
            return out;
        }
        // The current pipe moves to row 2, so offset -1 lands in row 1. A step with offset 0, such
        // as MeterLoss to PipeMaterial, follows the pipe into row 2.
        if (r == 1 && d == Direction::Up && P > 1 && upSide) {
            out.scroll = -1;
            row = r + 1;
        } else if (r == R && P < in.maxPipes &&
                   ((d == Direction::Down && in.side == 2) ||
                    (d == Direction::Down && in.box == RowBox::PipeMaterial && in.side == 1 && materialNotDevice) ||
                    (d == Direction::Enter && in.box == RowBox::PipeType && in.side == 2))) {
            out.scroll = 1;
            row = r - 1;
        }
    }
    out.row = row;
    const Step step = TableStep(in.box, d, in);
    // The action stays PassKey here, while scroll and row keep the values set above.
    if (!step.ok) return out;
    const int target = row + step.offset;
    // Stops steps that would leave the page without a scroll, such as Down from MeterLoss on side
    // 1 in row 6 of 6, which gives row 7.
    if (target < 1 || target > R) return out;
    out.action = NavigationAction::Move;
    out.box = step.box;
    out.row = target;
    return out;
}

int PageScrollValue(bool pageUp, int currentPipe, int currentRow, int rowsPerPage, int maxPipes)
{
    // With pipe 10 in row 3 this is 8, so for 6 rows PageUp gives 2 and PageDown 14.
    const int first = currentPipe - (currentRow - 1);
    if (pageUp) {
        // This tests the current pipe, not the first shown one. Pipe 8 in row 3 passes (8 - 6 = 2)
        // but gives v = 0, hence the second clamp.
        if (currentPipe - rowsPerPage < 1) return 1;
        const int v = first - rowsPerPage;
        return v < 1 ? 1 : v;
    }
    if (currentPipe + rowsPerPage > maxPipes) return maxPipes;
    return first + rowsPerPage;
}

// The pairs map both ways, and the returned views point at string literals, so they stay valid.
std::string_view GlobalEditPartner(std::string_view boxName)
{
    if (boxName == "txtGlobalEditPipeNodeFrom") return "txtGlobalEditPipeNodeTo";
    if (boxName == "txtGlobalEditPipeNodeTo") return "txtGlobalEditPipeNodeFrom";
    if (boxName == "txtGlobalEditNodeNodeFrom") return "txtGlobalEditNodeNodeTo";
    if (boxName == "txtGlobalEditNodeNodeTo") return "txtGlobalEditNodeNodeFrom";
    return {};
}

}  // namespace quella::pipedata
