#include "services/wiring_report.h"

#include "services/data_window_links.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace quella {

namespace {
constexpr const char* kProperty = "quellaUnsetLinks";
}

std::vector<std::string> UnsetLinks(const DataWindowLinks& l)
{
    std::vector<std::string> out;
    auto check = [&out](bool set, const char* name) {
        if (!set) out.push_back(name);
    };
    check(bool(l.forwardKeyDown), "forwardKeyDown");
    check(bool(l.forwardKeyUp), "forwardKeyUp");
    check(bool(l.popupProjectMenu), "popupProjectMenu");
    check(bool(l.setHelpContext), "setHelpContext");
    check(bool(l.setPanelText), "setPanelText");
    check(bool(l.restorePlacement), "restorePlacement");
    check(bool(l.savePlacement), "savePlacement");
    check(bool(l.joinUnitSwitchList), "joinUnitSwitchList");
    check(bool(l.leaveUnitSwitchList), "leaveUnitSwitchList");
    check(bool(l.setActiveUnitSwitchWindow), "setActiveUnitSwitchWindow");
    return out;
}

void PublishUnsetLinks(QWidget* formWidget, const std::vector<std::string>& names)
{
    if (!formWidget) return;
    QStringList list;
    for (const std::string& n : names) list << QString::fromStdString(n);
    formWidget->setProperty(kProperty, list);
}

std::vector<std::string> PublishedUnsetLinks(const QWidget* formWidget)
{
    std::vector<std::string> out;
    if (!formWidget) return out;
    for (const QString& n : formWidget->property(kProperty).toStringList()) out.push_back(n.toStdString());
    return out;
}

bool HasPublishedLinks(const QWidget* formWidget)
{
    return formWidget && formWidget->property(kProperty).isValid();
}

}  // namespace quella
