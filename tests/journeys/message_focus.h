#pragma once
// A window that a message gives the focus back to, as the user meets it: the
// pipe rows left for another window, a message told on the way, OK; then the
// pipe data window must be the active child of the main window and the one in
// front (the last of the area's stacking order), its box showing at its own
// place with no other window over it, and the next key typed must land there.

#include "journeys/journey_fixture.h"
#include "journeys/saved_projects.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace quella::testing {

// The chain of three pipes open with its pipe rows in front; without the inflow
// mark when `inflow` is false.
inline void OpenChainRows(ChainJourney& j, bool inflow)
{
    j.OpenChain(0, [inflow](Project& p) {
        if (inflow) return;
        p.PipeDataRows[1].BegIsInflow = 0;
        p.RealFirstInflowNodeNumber = 0;
        p.CalculationData.InflowNodes[0] = 0;
    });
}

inline QMdiSubWindow* SubWindowOf(QWidget* inside)
{
    for (QWidget* w = inside; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) return sub;
    return nullptr;
}

// Active, in front, and the box seen at its own place.
struct FrontReading {
    bool active = false;
    bool inFront = false;
    bool boxSeen = false;
    std::string front;  // the window in front, by its form name
};

inline FrontReading ReadFront(QWidget* box)
{
    FrontReading r;
    QMdiSubWindow* sub = SubWindowOf(box);
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area) return r;
    const auto stacking = area->subWindowList(QMdiArea::StackingOrder);
    QMdiSubWindow* top = nullptr;
    for (QMdiSubWindow* s : stacking)
        if (s->isVisible()) top = s;
    if (top && top->widget()) r.front = top->widget()->objectName().toStdString();
    r.active = area->activeSubWindow() == sub;
    r.inFront = top == sub;
    QWidget* main = box->window();
    const QPoint centre = main->mapFromGlobal(box->mapToGlobal(box->rect().center()));
    r.boxSeen = main->childAt(centre) == box;
    return r;
}

// A click on a part of the window that no other window covers, where the user
// clicks on its visible part (on whatever of it is there); false when none is seen.
inline bool ClickVisiblePartOf(QWidget* window)
{
    QMdiSubWindow* sub = SubWindowOf(window);
    if (!sub) return false;
    QWidget* main = window->window();
    for (int y = sub->height() - 8; y > 30; y -= 12)
        for (int x = sub->width() - 8; x > 8; x -= 12) {
            const QPoint global = sub->mapToGlobal(QPoint(x, y));
            QWidget* hit = main->childAt(main->mapFromGlobal(global));
            if (!hit || (hit != sub && !sub->isAncestorOf(hit))) continue;
            QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFromGlobal(global));
            Settle(5);
            return true;
        }
    return false;
}

// A road that leaves the pipe rows for another window.
struct LeavingRoad {
    const char* what;
    std::function<void(ChainJourney&)> leave;
};

inline const std::vector<LeavingRoad>& LeavingRoads()
{
    static const std::vector<LeavingRoad> roads = {
        {"Project > Calculation", [](ChainJourney& j) { j.Trigger(QStringLiteral("ToolCalculation")); }},
        {"Project > General Project Data", [](ChainJourney& j) { j.Trigger(QStringLiteral("ToolGPD")); }},
        {"a click on General Project Data",
         [](ChainJourney& j) {
             QWidget* gpd = j.FindVisible(QStringLiteral("frmGPD"));
             // The pipe rows moved aside as far as it takes for a part of it to show.
             if (QMdiSubWindow* rows = SubWindowOf(j.FindVisible(QStringLiteral("frmEEPipeData"))); rows && gpd)
                 if (QMdiSubWindow* behind = SubWindowOf(gpd))
                     rows->move(behind->x() + 120, std::max(rows->y(), behind->y() + 120));
             Settle(20);
             EXPECT_TRUE(gpd && ClickVisiblePartOf(gpd)) << "a part of the window shows";
         }},
    };
    return roads;
}

// The key typed after OK goes where the user sees it. `before`: the text the
// box shows when the focus comes back (empty: as the box shows it then).
inline void ExpectTheNextKeyLandsInFront(ChainJourney& j, const char* boxName, int row, const std::string& before)
{
    auto* box = j.FindElement<QLineEdit>(QString::fromLatin1(boxName), row);
    ASSERT_NE(box, nullptr) << boxName;
    const std::string shown = before.empty() ? box->text().toStdString() : before;
    // The desktop's window manager may take its time to give the main window back.
    SettleUntil([&] {
        const FrontReading now = ReadFront(box);
        return QApplication::focusWidget() == box && now.active && now.inFront && now.boxSeen;
    });
    const FrontReading r = ReadFront(box);
    EXPECT_TRUE(r.active) << "the pipe data window is the active one";
    EXPECT_TRUE(r.inFront) << "the pipe data window is in front, not " << r.front;
    EXPECT_TRUE(r.boxSeen) << "no other window stands over the box";
    ASSERT_EQ(QApplication::focusWidget(), box) << "the box has the focus back";
    EXPECT_EQ(box->text().toStdString(), shown);
    Journey::Type(QStringLiteral("5"));
    EXPECT_EQ(box->text().toStdString(), "5") << "the key lands in the box seen";
}

}  // namespace quella::testing
