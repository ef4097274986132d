/*
 * Collects the names of links that a join left empty and keeps them on the form's widget as a Qt
 * property. UnsetLinks or UnsetOf builds the list, PublishUnsetLinks stores it, and
 * PublishedUnsetLinks and HasPublishedLinks read it back through the same property name.
 */
#include "services/wiring_report.h"

#include "services/data_window_links.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace quella {

namespace {
constexpr const char* kProperty = "quellaUnsetLinks";
}

std::vector<std::string> UnsetOf(std::vector<std::string> first, std::initializer_list<NamedLink> links)
{
    for (const NamedLink& l : links)
        if (!l.set) first.push_back(l.name);
    return first;
}

std::vector<std::string> UnsetOf(std::initializer_list<NamedLink> links) { return UnsetOf({}, links); }

std::vector<std::string> UnsetLinks(const DataWindowLinks& l)
{
    // The braces must name the struct's ten members in full: the count is compared when compiling,
    // the spelling and order of the names are not.
    return UnsetOfEvery<DataWindowLinks>({{bool(l.forwardKeyDown), "forwardKeyDown"},
                                          {bool(l.forwardKeyUp), "forwardKeyUp"},
                                          {bool(l.popupProjectMenu), "popupProjectMenu"},
                                          {bool(l.setHelpContext), "setHelpContext"},
                                          {bool(l.setPanelText), "setPanelText"},
                                          {bool(l.restorePlacement), "restorePlacement"},
                                          {bool(l.savePlacement), "savePlacement"},
                                          {bool(l.joinUnitSwitchList), "joinUnitSwitchList"},
                                          {bool(l.leaveUnitSwitchList), "leaveUnitSwitchList"},
                                          {bool(l.setActiveUnitSwitchWindow), "setActiveUnitSwitchWindow"}});
}

void PublishUnsetLinks(QWidget* formWidget, const std::vector<std::string>& names)
{
    if (!formWidget) return;
    QStringList list;
    for (const std::string& n : names) list << QString::fromStdString(n);
    // An empty list is stored too: it makes the property valid, which is how HasPublishedLinks
    // tells a window with nothing unset from one that was never published.
    formWidget->setProperty(kProperty, list);
}

std::vector<std::string> PublishedUnsetLinks(const QWidget* formWidget)
{
    std::vector<std::string> out;
    if (!formWidget) return out;
    // A property never set converts to an empty list.
    for (const QString& n : formWidget->property(kProperty).toStringList()) out.push_back(n.toStdString());
    return out;
}

bool HasPublishedLinks(const QWidget* formWidget) { return formWidget && formWidget->property(kProperty).isValid(); }

}  // namespace quella
