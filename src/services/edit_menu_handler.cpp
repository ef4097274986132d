/*
 * Runs the Edit menu's commands on the focused text box and keeps the menu's tools in step with
 * it. A tool click is turned into the typing, undo or selection call of the box, so the box
 * applies its own rules. Opening the Edit band enables just what the box can do at that moment;
 * closing a band enables all the edit tools again, since nothing updates them while the menu is
 * shut.
 */
#include "services/edit_menu_handler.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"
#include "platform/forms/textbox.h"
#include "platform/toolbar/toolbar.h"

namespace quella {

namespace {
constexpr const char* kEditTools[] = {"ToolUndo", "ToolCut", "ToolCopy", "ToolPaste", "ToolDelete", "ToolSelectAll"};

// Typing codes the text box takes as its clipboard commands.
constexpr int kCtrlC = 3;
// A control letter's code is its place in the alphabet: C is 3, V is 22, X is 24.
constexpr int kCtrlV = 22;
constexpr int kCtrlX = 24;

// The Delete key as the box gets it from the keyboard: the window's key-down
// handlers first (they may swallow it), then the character after the caret or
// the selection goes.
void PressDelete(forms::TextBox& box)
{
    // Key handlers take the key by reference and swallow it by setting it to 0, so it is tested
    // again after each of them.
    int key = forms::Key::Delete;
    int shift = 0;
    forms::Form* f = box.form();
    if (f && f->KeyPreview()) f->KeyDown(key, shift);
    if (key) box.KeyDown(key, shift);
    if (key == 0 || box.Locked()) return;
    // Cutting is done on a QString so that positions count characters, not UTF-8 bytes. With
    // "abcd" and the caret at 1, a selection of 2 leaves "ad" and no selection leaves "acd"; at
    // the end of the text nothing happens.
    const QString t = QString::fromStdString(box.Text());
    const int s = box.SelStart();
    const int l = box.SelLength();
    // A user's edit, so Undo takes it back.
    if (l > 0)
        box.typeText((t.left(s) + t.mid(s + l)).toStdString(), s);
    else if (s < t.size())
        box.typeText((t.left(s) + t.mid(s + 1)).toStdString(), s);
}
}  // namespace

CEditMenuHandler::CEditMenuHandler(forms::Screen& screen)
    : screen_(screen), self_(std::make_shared<CEditMenuHandler*>(this))
{}

// The toolbar's click listener stays registered, so it is given a null pointer to find; dropping
// the hooks object disconnects the menu signals.
CEditMenuHandler::~CEditMenuHandler()
{
    *self_ = nullptr;
    hooks_.reset();
}

void CEditMenuHandler::AttachToToolbar(toolbar::ToolbarControl& control, forms::MdiForm&)
{
    AttachEditMenuToToolbar(control);
}

void CEditMenuHandler::AttachEditMenuToToolbar(toolbar::ToolbarControl& bar)
{
    bar_ = &bar;
    hooks_ = std::make_unique<QObject>();
    // The listener holds only a weak pointer and so does not keep the shared cell alive.
    std::weak_ptr<CEditMenuHandler*> weak = self_;
    bar.addToolClickListener([weak](toolbar::Tool& t) {
        if (auto p = weak.lock(); p && *p) (*p)->ToolClick(t.Name());
    });
    for (const auto& name : bar.bandNames()) {
        toolbar::Band* b = bar.band(name);
        if (!b || !b->menu()) continue;
        // With the hooks object as context, these connections end when it is destroyed, which is
        // why the lambdas may capture this directly.
        QObject::connect(b->menu(), &QMenu::aboutToShow, hooks_.get(), [this, name] { BandOpen(name); });
        QObject::connect(b->menu(), &QMenu::aboutToHide, hooks_.get(), [this, name] { BandClose(name); });
    }
    if (toolbar::Tool* del = bar.tool("ToolDelete")) del->setCaption("&Delete\tDel");
}

forms::Control* CEditMenuHandler::Focused() const
{
    // A focus function that has been set takes the place of the screen's active control.
    if (focused_) return focused_();
    return screen_.ActiveControl();
}

void CEditMenuHandler::ToolClick(const std::string& toolName)
{
    auto* box = dynamic_cast<forms::TextBox*>(Focused());
    // Commands go to whatever has the focus; a control that is no text box ignores them.
    if (!box) return;
    if (toolName == "ToolUndo") {
        box->Undo();
    } else if (toolName == "ToolCut") {
        box->typeChar(kCtrlX);
    } else if (toolName == "ToolCopy") {
        box->typeChar(kCtrlC);
    } else if (toolName == "ToolPaste") {
        box->typeChar(kCtrlV);
    } else if (toolName == "ToolDelete") {
        PressDelete(*box);
    } else if (toolName == "ToolSelectAll") {
        box->SelectAll();
    }
}

void CEditMenuHandler::BandOpen(const std::string& bandName)
{
    if (bandName != "Edit") return;
    // The flag is up only during this update; it tells UpdateTools to look at the focused box
    // instead of enabling everything.
    opening_ = true;
    UpdateTools();
    opening_ = false;
}

void CEditMenuHandler::BandClose(const std::string&)
{
    // Not limited to the Edit band: any closing menu enables the tools. ToolClick looks up the
    // focus afresh, so an enabled tool without a text box does nothing.
    opening_ = false;
    UpdateTools();
}

void CEditMenuHandler::EnableTool(const char* name, bool on)
{
    if (!bar_) return;
    if (toolbar::Tool* t = bar_->tool(name)) t->setEnabled(on);
}

void CEditMenuHandler::SetUndoCaption(const std::string& caption)
{
    if (!bar_) return;
    if (toolbar::Tool* t = bar_->tool("ToolUndo")) t->setCaption(caption);
}

void CEditMenuHandler::UpdateTools()
{
    if (!bar_) return;
    if (!opening_) {
        for (const char* n : kEditTools) EnableTool(n, true);
        return;
    }
    auto* box = dynamic_cast<forms::TextBox*>(Focused());
    if (box) {
        // A locked box still allows Copy and Select All; Cut, Paste and Delete need one that can
        // be edited.
        const bool readOnly = box->Locked();
        const bool canUndo = box->CanUndo();
        EnableTool("ToolUndo", canUndo);
        SetUndoCaption(canUndo ? "&Undo" : "Can't Undo");
        const bool selection = box->SelLength() > 0;
        const bool clipText = clipboardHasText_ ? clipboardHasText_() : [] {
            const QMimeData* m = QApplication::clipboard()->mimeData();
            // The clipboard may offer no data object at all, so the pointer is tested before it is
            // asked for text.
            return m && m->hasText();
        }();
        EnableTool("ToolCut", !readOnly && selection);
        EnableTool("ToolCopy", selection);
        EnableTool("ToolPaste", !readOnly && clipText);
        EnableTool("ToolDelete", !readOnly && selection);
        EnableTool("ToolSelectAll", true);
    } else {
        SetUndoCaption("Can't Undo");
        for (const char* n : kEditTools) EnableTool(n, false);
    }
}

}  // namespace quella
