#pragma once
// What the composition left unjoined: a join names the links of a window's
// context that it left empty on the window's own widget, so that one check of
// the whole program (opened as a user opens it) can read them by window.

#include <string>
#include <vector>

class QWidget;

namespace quella {

struct DataWindowLinks;

// The names of a data window's main-window links that are empty.
std::vector<std::string> UnsetLinks(const DataWindowLinks& links);

void PublishUnsetLinks(QWidget* formWidget, const std::vector<std::string>& names);
// The names published for that window; empty when none were (or none is unset).
std::vector<std::string> PublishedUnsetLinks(const QWidget* formWidget);
// Whether a join published for that window at all.
bool HasPublishedLinks(const QWidget* formWidget);

}  // namespace quella
