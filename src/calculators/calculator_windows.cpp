/*
 * Owns the three calculator windows, opens the one a request names and connects them so that the
 * branch-line window can ask the other two. Its requests are recognised by comparing the reply
 * pointer with its address, and its boxes then supply the unit for the hand-back and the pipe for
 * the starting diameter.
 */
#include "calculators/calculator_windows.h"

#include "calculators/core/calculators.h"
#include "units/ui/dimso.h"

namespace quella {

CalculatorWindows::CalculatorWindows(CalculatorsContext context) : ctx_(std::move(context))
{
    // The branch-line calculator answers for its own boxes; the others ask
    // whether their window is still open.
    const auto outer = ctx_.askingWindowOpen;
    // Replaced before the windows are made, as they share ctx_. The earlier function is kept in a
    // copy, so the new one does not call itself.
    ctx_.askingWindowOpen = [this, outer](const HelpRequest& r) {
        if (r.reply == branch_.get()) return branch_->IsOpen();
        return outer ? outer(r) : true;
    };
    fitting_ = std::make_unique<FittingLengthWindow>(ctx_);
    sprinkler_ = std::make_unique<SprinklerKFactorWindow>(ctx_);
    branch_ = std::make_unique<BranchLineWindow>(ctx_);

    const auto branchUnit = [this](const HelpRequest& r) -> std::string {
        // An empty unit lets HandBack go on to its next source.
        if (r.reply != branch_.get()) return {};
        return branch_->Selector(r.boxName).DimsoUnits();
    };
    fitting_->targetUnitOf = branchUnit;
    sprinkler_->targetUnitOf = branchUnit;

    // The fitting calculator starts with the asking pipe's inside diameter.
    fitting_->startDiameterOf = [this](const HelpRequest& r) -> double {
        int material = 0;
        double diameter = 0;
        if (r.reply == branch_.get()) {
            material = branch_->Material();
            diameter = branch_->DiameterInch();
        } else if (r.pipe > 0 && static_cast<std::size_t>(r.pipe) < ctx_.project.PipeDataRows.size()) {
            // Index 0 counts as no pipe: with four rows, 1 to 3 are accepted.
            const PipeDataRow& row = ctx_.project.PipeDataRows[static_cast<std::size_t>(r.pipe)];
            material = row.Material;
            diameter = row.Diameter;
        }
        const PipeDiameterEntry* slot = FindBranchLineSlot(ctx_.library, material, diameter);
        return slot ? slot->InnerDiameter : 0;
    };
}

CalculatorWindows::~CalculatorWindows() { CloseAll(); }

void CalculatorWindows::OpenCalculator(CalculatorKind kind, const HelpRequest& request)
{
    switch (kind) {
    case CalculatorKind::FittingLength: fitting_->Open(request); break;
    case CalculatorKind::SprinklerKFactor: sprinkler_->Open(request); break;
    case CalculatorKind::BranchLineKFactor: branch_->Open(request); break;
    }
}

void CalculatorWindows::CloseAll()
{
    // Cancel keeps results from being written into windows that are closing too.
    for (CalculatorForm* f :
         {static_cast<CalculatorForm*>(fitting_.get()), static_cast<CalculatorForm*>(sprinkler_.get()),
          static_cast<CalculatorForm*>(branch_.get())})
        if (f && f->IsOpen()) f->Cancel();
}

}  // namespace quella
