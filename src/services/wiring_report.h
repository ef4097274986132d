#pragma once
// What the composition left unjoined: a join names the links of a window's
// context that it left empty on the window's own widget, so that one check of
// the whole program (opened as a user opens it) can read them by window.

#include <cstddef>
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

namespace wiring_detail {
// Stands for any member in an aggregate's braces, to count its members.
struct AnyMember {
    template <class T>
    operator T&() const;
};
template <class T, class... Taken>
constexpr std::size_t MemberCount()
{
    if constexpr (requires { T{Taken{}..., AnyMember{}}; })
        return MemberCount<T, Taken..., AnyMember>();
    else
        return sizeof...(Taken);
}
}  // namespace wiring_detail

// The links of a struct of links left empty, the struct's every member named
// once, in the order declared: a member added without its name here (a new
// link nobody would check) does not compile.
template <class Links, std::size_t N>
std::vector<std::string> UnsetOfEvery(const NamedLink (&links)[N])
{
    static_assert(N == wiring_detail::MemberCount<Links>(), "name every member of the links struct");
    std::vector<std::string> out;
    for (const NamedLink& l : links)
        if (!l.set) out.push_back(l.name);
    return out;
}

void PublishUnsetLinks(QWidget* formWidget, const std::vector<std::string>& names);
// The names published for that window; empty when none were (or none is unset).
std::vector<std::string> PublishedUnsetLinks(const QWidget* formWidget);
// Whether a join published for that window at all.
bool HasPublishedLinks(const QWidget* formWidget);

}  // namespace quella
