#pragma once
// Every control of a window, in control order, with the controls on the pages
// of its tab controls (the container walk of the forms layer stops at a tab control).

#include <vector>

namespace quella::forms {
class Container;
class Control;
}  // namespace quella::forms

namespace quella {

std::vector<forms::Control*> EveryControl(const forms::Container& window);

}  // namespace quella
