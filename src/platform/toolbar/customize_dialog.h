#pragma once
// The toolbar control's customize dialog: for each band, the tools it holds
// in order; tools from the control's collection added after the selected
// item, items removed, the band's built-in items put back (Reset). OK keeps
// the changes, Cancel puts every band back as it was when the dialog opened.
#include <map>
#include <string>
#include <vector>

#include "platform/toolbar/toolbar.h"

class QComboBox;
class QDialog;
class QListWidget;
class QWidget;

namespace quella::toolbar {

using BandLayout = std::map<std::string, std::vector<Band::Item>>;

// What every band holds now.
BandLayout CurrentBandLayout(const ToolbarControl& control);

class CustomizeDialog {
public:
    // `builtIn` is what the bands held as the program made them (Reset).
    CustomizeDialog(ToolbarControl& control, BandLayout builtIn, QWidget* parent = nullptr);
    ~CustomizeDialog();
    CustomizeDialog(const CustomizeDialog&) = delete;
    CustomizeDialog& operator=(const CustomizeDialog&) = delete;

    QDialog* dialog() const { return dialog_; }

    // What the user does.
    bool ChooseBand(const std::string& band);
    std::string ChosenBand() const;
    void SelectItem(int row);
    // Adds a tool of the collection after the selected item (at the end when none is).
    bool AddTool(const std::string& tool);
    bool AddSeparator();
    // Removes the selected item.
    bool RemoveSelected();
    void Reset();
    void Accept();
    void Cancel();

    // The chosen band's items as the list shows them, and the tools that can be added.
    std::vector<std::string> ItemTexts() const;
    std::vector<std::string> ToolNames() const;

    // Shows the dialog modally; true when closed with OK.
    bool Run();

private:
    void Fill();
    void FillTools();
    std::vector<Band::Item> Items() const;
    void Store(std::vector<Band::Item> items, int select);

    ToolbarControl& control_;
    BandLayout builtIn_;
    BandLayout atOpen_;
    QDialog* dialog_;
    QComboBox* bands_ = nullptr;
    QListWidget* items_ = nullptr;
    QListWidget* tools_ = nullptr;
    bool closed_ = false;
};

}  // namespace quella::toolbar
