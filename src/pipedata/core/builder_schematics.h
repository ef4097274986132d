#pragma once
// The explanatory pictures of the tree and grid builder tabs: schematic
// drawings on the page model (twips, from the picture's top-left corner),
// lettered where each network data item of the tab measures the layout.
#include <string>
#include <vector>

#include "platform/pagecanvas/document.h"

namespace quella::pipedata {

// The picture sizes of the tabs, twips.
inline constexpr double TreeSchematicWidth = 3795, TreeSchematicHeight = 2235;
inline constexpr double GridSchematicWidth = 3915, GridSchematicHeight = 2325;

// A vertical cross main fed at its top (A) and left at its bottom (B), four
// branch lines across it with sprinklers on both sides, and the dimension
// marks C to J.
pagecanvas::Document TreeSchematic();
// A perimeter loop fed at its top edge (A), branch lines across it with
// sprinklers, and the dimension marks B to I.
pagecanvas::Document GridSchematic();

// The letters a picture shows, in drawing order (for tests and the help texts).
std::vector<std::string> SchematicLetters(const pagecanvas::Document& picture);

}  // namespace quella::pipedata
