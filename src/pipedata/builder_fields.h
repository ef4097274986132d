#pragma once
// The events of the builder tabs' boxes: the status bar hints on focus, the
// key filters, the Delete check, the decimal character on a change, the
// elevation's minimum on leaving, and the focus moves of the window's key
// preview. The rules are pipedata/core/builderfields.h; this applies their answers.
#include <string>
#include <vector>

#include "pipedata/core/builderfields.h"

namespace quella::forms {
class Control;
class TextBox;
}  // namespace quella::forms

namespace quella::pipedata {

class BuilderTabs;
class PipeDataWindow;

class BuilderFieldEvents {
public:
    // Connects every box of both tabs that BuilderTabs made.
    BuilderFieldEvents(BuilderTabs& tabs, PipeDataWindow& window);

    // The key preview's move on the Tree Builder or Grid Builder tab from the
    // focused box in a direction of project/focusmoves.h; true when the focus moved.
    bool MoveFocus(const forms::Control& from, int direction);
    // The window closes: a focused elevation below its minimum is raised
    // before the boxes are stored.
    void WindowClosing();
    // The unit of a box's selector changed: the hints follow while the box has the focus.
    void UnitChanged(const forms::TextBox& box);

private:
    struct Box {
        forms::TextBox* box = nullptr;
        const BuilderFieldInfo* info = nullptr;
        BuilderTab tab = BuilderTab::Tree;
    };

    void Connect(Box& b);
    // The field's limits in the unit its box shows; Typed: with the decimals the keys take.
    FieldAttribute Shown(const Box& b) const;
    FieldAttribute Typed(const Box& b) const;
    // With the decimals the box keeps, in a coarser unit those that hold the field's own.
    FieldAttribute Kept(const Box& b) const;
    bool ShowsOtherUnit(const Box& b) const;
    std::string UnitShown(const Box& b) const;
    const std::string& Dec() const;
    void SetPanel(int panel, const std::string& text) const;
    void ClearHints() const;
    void ShowHints(const Box& b) const;

    void OnGotFocus(Box& b);
    void OnLostFocus(Box& b);
    void OnKeyDown(Box& b, int& key);
    void OnKeyPress(Box& b, int& key);
    void OnChange(Box& b);
    // Raises the elevation to its minimum; false when it was at or above it.
    bool RaiseToMinimum(Box& b);
    void TellTooLow(forms::TextBox* box, bool focusBack);
    Box* BoxOf(const forms::Control* c);

    BuilderTabs& tabs_;
    PipeDataWindow& window_;
    FieldAttributes attributes_;
    std::vector<Box> boxes_;
};

}  // namespace quella::pipedata
