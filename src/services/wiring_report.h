#pragma once
// What the composition left unjoined: a join names the links of a window's
// context that it left empty on the window's own widget, so that one check of
// the whole program (opened as a user opens it) can read them by window.

#include <initializer_list>
#include <string>
#include <vector>

class QWidget;

namespace quella {

struct DataWindowLinks;

// The names of a data window's main-window links that are empty.
std::vector<std::string> UnsetLinks(const DataWindowLinks& links);

// A link of a window's context by name, and whether the join filled it.
struct NamedLink {
    bool set;
    const char* name;
};
// The names of the links left empty, in the order given; after `first` when given.
std::vector<std::string> UnsetOf(std::initializer_list<NamedLink> links);
std::vector<std::string> UnsetOf(std::vector<std::string> first, std::initializer_list<NamedLink> links);

void PublishUnsetLinks(QWidget* formWidget, const std::vector<std::string>& names);
// The names published for that window; empty when none were (or none is unset).
std::vector<std::string> PublishedUnsetLinks(const QWidget* formWidget);
// Whether a join published for that window at all.
bool HasPublishedLinks(const QWidget* formWidget);

}  // namespace quella
