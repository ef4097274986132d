#pragma once
// The Tree Builder and Grid Builder tabs of the pipe data window. The boxes are
// views of two models in US units (TreeBuilderInput, GridBuilderInput): an edit
// sets the model through the box's own units selector, the model is shown
// converted once into the unit the selector shows, and a unit picked in a
// selector rewrites its box from the model. The records meet the models only
// at the window's load (Load) and when the window's data are collected (Store).
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "formhelpers/shown_values.h"
#include "project/builders.h"

namespace quella {
class Dimso;
namespace forms {
class Container;
class Control;
class TextBox;
class Label;
class Frame;
class CommandButton;
class PictureBox;
}  // namespace forms
}  // namespace quella

namespace quella::pipedata {

class PipeDataWindow;
class BuilderPreviewButtons;
class BuilderPickers;
class BuilderFieldEvents;

class BuilderTabs final : public BuilderCreationHost {
public:
    explicit BuilderTabs(PipeDataWindow& window);
    ~BuilderTabs() override;

    // The records into the models and the boxes (the window's load).
    void Load();
    // The models into the records (close, Save, Save As, report, "UpdateTreeInputData").
    void Store();
    // The selectors to the program's unit system and the boxes again.
    void ShowUnitSystem();
    // Every box again from the models, in the units the selectors show.
    void ShowAll();
    void SetHoseWording(bool hose);

    void TreeCreation();
    void GridCreation();

    // The picker buttons beside the boxes.
    BuilderPickers& Pickers() { return *pickers_; }
    // The boxes' key, focus and change handling.
    BuilderFieldEvents& FieldEvents() { return *fieldEvents_; }

    TreeBuilderInput& Tree() { return tree_; }
    GridBuilderInput& Grid() { return grid_; }

    // ---- controls, by name as the tabs call them
    forms::TextBox* FindBox(const std::string& name, int index = -1) const;
    Dimso* SelectorOf(const forms::TextBox& box) const;
    // Whether the box still reads as it was given from the model.
    bool ReadsAsShown(const forms::TextBox& box) const { return shown_.Held(box).has_value(); }
    forms::Label& TreeCalculated(int item) const { return *treeCalculated_[static_cast<std::size_t>(item)]; }
    forms::Label& RowsLabel() const { return *rowsLabel_; }
    forms::Label& SprinklersPerRowLabel() const { return *perRowLabel_; }
    forms::CommandButton& TreeButton() const { return *treeButton_; }
    forms::CommandButton& GridButton() const { return *gridButton_; }
    // The explanatory pictures the letters of the network data point at.
    forms::PictureBox& TreePicture() const { return *treePicture_; }
    forms::PictureBox& GridPicture() const { return *gridPicture_; }
    forms::Label& TreeCaption(int item) const { return *treeCaptions_[static_cast<std::size_t>(item)]; }
    BuilderPreviewButtons& Previews() const { return *previews_; }

    // ---- BuilderCreationHost
    void Show(const UserMessage& message) override;
    Answer Ask(const UserQuestion& question) override;
    void Focus(const BuilderFocus& focus) override;
    void CommitDisplayedRows() override;
    void MarkPipeTabForReload() override;
    void SetTreeLabels(const TreeLabels& labels) override;
    void SetExitNode(int node) override;

private:
    // One box and what it shows of a model.
    struct Field {
        forms::TextBox* box = nullptr;
        Dimso* selector = nullptr;    // null: a box without a unit
        std::string baseUnit;         // "inch", "ft", "K", "ft²"
        double* value = nullptr;      // a number of a model
        std::string* text = nullptr;  // a text of a model (materials, area group)
        std::string* word = nullptr;  // the K box's word
    };
    void BuildTree(forms::Container& page);
    void BuildGrid(forms::Container& page);
    // A "Cross Main Pipe", "Perimeter Pipe " or "Branch Line Pipe" frame.
    void PipeFrame(forms::Container& page, const char* frameName, const char* caption, int top, BuilderPipe& pipe,
                   const char* material, const char* diameter, const char* dimso, const char* type);
    Field& AddField(forms::Container& parent, const std::string& name, int index, int left, int top, int width);
    void AddSelector(Field& f, forms::Container& parent, const std::string& name, int index, const char* quantity,
                     const char* unit, int left, int top, int width = 560);
    forms::PictureBox& AddSchematic(forms::Container& page, const std::string& name, bool tree, int left, int top);
    void ShowField(Field& f);
    void FieldEdited(Field& f);
    void SelectorChanged(Field& f);
    // The Calculated column and the estimate planned from the tree input loaded.
    void ShowTreePlan();
    // The spacings of the last tree plan, in the units their items show.
    void ShowTreeLabels();
    std::string SelectorKey(const Field& f) const;
    forms::Label& AddLabel(forms::Container& parent, const std::string& name, int index, const std::string& caption,
                           int left, int top, int width);
    forms::Frame& AddFrame(forms::Container& parent, const std::string& name, const std::string& caption, int left,
                           int top, int width, int height);

    PipeDataWindow& window_;
    TreeBuilderInput tree_;
    GridBuilderInput grid_;
    std::vector<std::unique_ptr<forms::Control>> owned_;  // in the order made
    std::vector<std::unique_ptr<Field>> fields_;
    std::array<forms::Label*, TreeItemCount> treeCalculated_{};
    std::array<forms::Label*, TreeItemCount> treeCaptions_{};
    std::array<forms::Label*, GridItemCount> gridCaptions_{};
    forms::Label* rowsLabel_ = nullptr;
    forms::Label* perRowLabel_ = nullptr;
    forms::CommandButton* treeButton_ = nullptr;
    forms::CommandButton* gridButton_ = nullptr;
    forms::PictureBox* treePicture_ = nullptr;
    forms::PictureBox* gridPicture_ = nullptr;
    bool rewriting_ = false;
    formhelpers::ShownValues shown_;                   // what each number box was given from the model
    std::optional<TreeLabels> treeLabels_;             // none before the first tree plan
    std::unique_ptr<BuilderPreviewButtons> previews_;  // the "Display Network" buttons
    std::unique_ptr<BuilderPickers> pickers_;
    std::unique_ptr<BuilderFieldEvents> fieldEvents_;
};

}  // namespace quella::pipedata
