#pragma once
// The data windows that keep a placement in the settings, by the tool that
// opens each, and what a placement test reads of one.

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <cstdlib>
#include <string>
#include <vector>

namespace quella::testing {

inline constexpr const char* kPlacedWindows[] = {
    "ToolGPD",         "ToolEnterEditPipeData",   "ToolCalculation",          "ToolPipeDB",
    "ToolNodalEditor", "ToolSprinklerCalculator", "ToolBranchLineCalculator",
};

inline std::string SizeText(const QSize& s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

inline std::string RectText(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + SizeText(r.size());
}

// A window at its own size: the pipe rows keep themselves no larger than
// their contents, which in twips may come out a pixel off the size they
// opened with.
inline bool AtItsOwnSize(const QSize& shown, const QSize& own)
{
    return std::abs(shown.width() - own.width()) <= 1 && std::abs(shown.height() - own.height()) <= 1;
}

// The buttons of a child window that it and the main window's area do not show whole.
inline std::vector<std::string> ButtonsOutside(const QMdiSubWindow& sub, const QMdiArea& area)
{
    std::vector<std::string> out;
    const QRect room = area.viewport()->rect() & sub.geometry();
    for (QPushButton* b : sub.findChildren<QPushButton*>()) {
        if (!b->isVisible()) continue;
        const QRect at(b->mapTo(area.viewport(), QPoint(0, 0)), b->size());
        if (!room.contains(at)) out.push_back(b->objectName().toStdString() + " at " + RectText(at));
    }
    return out;
}

// The window at the rectangle it first opened with, every button inside the area.
inline void ExpectAtItsOwnRectangle(const QMdiSubWindow& sub, const QMdiArea& area, const QRect& own)
{
    EXPECT_EQ(sub.pos(), own.topLeft()) << "at " << RectText(sub.geometry());
    EXPECT_TRUE(AtItsOwnSize(sub.size(), own.size()))
        << "it is " << RectText(sub.geometry()) << ", its own " << RectText(own);
    EXPECT_EQ(ButtonsOutside(sub, area), std::vector<std::string>{});
}

}  // namespace quella::testing
