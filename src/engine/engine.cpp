/*
 * Sets up an engine on its caller's project and state, and gives the pipe data checks one way to
 * fail: a message through the links, the error mark, then the display units.
 */
#include "engine/engine.h"

#include <utility>

#include "engine/solve_network.h"
#include "project/numbers.h"

namespace quella {

// Project and state are held by reference, so both must outlive the engine. SolveNetwork is the
// solve until SetNetworkSolve replaces it.
Engine::Engine(Project& project, ProgramState& state, EngineLinks links, std::filesystem::path programFolder)
    : project_(project),
      state_(state),
      links_(links),
      programFolder_(std::move(programFolder)),
      solve_([](SolverContext& c, const std::function<int()>& autoSize) { SolveNetwork(c, autoSize); })
{}

void Engine::Say(const std::string& text, MessageIcon icon, const std::string& title)
{
    EngineMessage m;
    m.text = text;
    m.title = title;
    m.icon = icon;
    links_.messages.Show(m);
}

std::string Engine::ShownNode(double value) const
{
    if (value == InflowNodeNumber) value = project_.RealFirstInflowNodeNumber;
    return DoubleToText(value);
}

void Engine::ConvertActiveDataFormUnits()
{
    // Unit system 0 returns before the windows are asked; an active window other than the two
    // named stays as it is.
    if (state_.UnitSystem == 0) return;
    const std::string active = links_.main.ActiveChildName();
    if (active == "frmCalculation")
        links_.calculation.ShowInUnitGroup(state_.UnitSystem);
    else if (active == "frmGPD")
        links_.projectData.ShowInUnitGroup(state_.UnitSystem);
}

void Engine::FailPipeCheck(const std::string& text, MessageIcon icon)
{
    Say(text, icon);
    state_.CalculationError = 1;
    ConvertActiveDataFormUnits();
}

}  // namespace quella
