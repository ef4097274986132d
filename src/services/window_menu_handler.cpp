/*
 * Fills the toolbar's Window menu and carries out its commands. AttachWindowMenuToToolbar hooks
 * the handler to the bar; when the band is about to show, BandOpen asks the host for the children
 * and rebuilds the band and entries_. ToolClick turns a tool's name into a call on the host and
 * finds a listed window through the entries_ of the last BandOpen. FormsMdiHost gives windows
 * numbers in known_ and looks them up again for each command, so one for a closed window does
 * nothing. Tiling leaves sizes in properties on the sub-windows, which Cascade and restoring read
 * back.
 */
#include "services/window_menu_handler.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QVariant>
#include <algorithm>
#include <functional>

#include "platform/toolbar/toolbar.h"

namespace quella {

namespace {
constexpr int kFirstListIdentifier = 35179;

// The form's widget may sit directly in the sub-window or deeper inside it, so the ancestor test
// is needed as well. Null when no sub-window holds it.
QMdiSubWindow* subWindowOf(forms::MdiForm& main, forms::Form& f)
{
    QWidget* w = f.widget();
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList())
        if (sub->widget() == w || (w && sub->isAncestorOf(w))) return sub;
    return nullptr;
}
// A tiled window remembers its own size (the size it had before the tile) and
// the size the tile gave it; Cascade and Restore give the own size back to a
// window that still has its tile's size.
const char* const kOwnSize = "quellaOwnSize";
const char* const kTiledSize = "quellaTiledSize";

// Must run before the tile changes the geometry. A window of 400x300 tiled to 800x200 and then
// tiled again still has its tile's size, so 400x300 stays remembered; had the user resized it to
// 500x250 in between, that would become its own size.
void RememberOwnSize(QMdiSubWindow& sub)
{
    const QVariant tiled = sub.property(kTiledSize);
    if (!sub.property(kOwnSize).isValid() || !tiled.isValid() || tiled.toSize() != sub.size())
        sub.setProperty(kOwnSize, sub.size());
}

// Needs both sizes and a window still at its tile's size; one resized since then keeps what it
// has. Both properties are cleared either way, so a second call does nothing and the next tile
// records afresh.
void GiveBackOwnSize(QMdiSubWindow& sub)
{
    const QVariant own = sub.property(kOwnSize), tiled = sub.property(kTiledSize);
    if (own.isValid() && tiled.isValid() && tiled.toSize() == sub.size()) sub.resize(own.toSize());
    sub.setProperty(kOwnSize, QVariant());
    sub.setProperty(kTiledSize, QVariant());
}

// A tiled window's own restore (its title bar's button or a double click, its
// system menu) gives back its own size as the Window menu's Restore does.
const char* const kFollowsRestore = "quellaFollowsRestore";

void FollowOwnRestore(QMdiSubWindow& sub)
{
    if (sub.property(kFollowsRestore).toBool()) return;
    sub.setProperty(kFollowsRestore, true);
    QObject::connect(&sub, &QMdiSubWindow::windowStateChanged, &sub,
                     [s = &sub](Qt::WindowStates before, Qt::WindowStates now) {
                         const Qt::WindowStates notNormal = Qt::WindowMinimized | Qt::WindowMaximized;
                         // Only a change from minimized or maximized to neither counts; going from
                         // minimized straight to maximized leaves the remembered size for later.
                         if ((before & notNormal) && !(now & notNormal)) GiveBackOwnSize(*s);
                     });
}

// One window a title bar below and to the right of the one beneath it, the
// active one on top. Each keeps its size as far as the area has room for it:
// the windows are laid out by hand and have no size of their own to shrink to.
// A window of a fixed size keeps it whole.
void Cascade(QMdiArea& area, const std::function<bool(QMdiSubWindow*)>& fixedSize)
{
    const QRect r = area.viewport()->rect();
    std::vector<QMdiSubWindow*> shown;
    // Bottom window first: raising them in this order below keeps the stacking and leaves the
    // topmost on top.
    for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::StackingOrder))
        if (sub->isVisible() && !sub->isMinimized()) shown.push_back(sub);
    if (shown.empty()) return;
    const int step = std::max(8, area.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, shown.front()));
    // A window keeps at least this much in sight before the steps start again at the corner.
    const int least = 4 * step;
    int i = 0;
    for (QMdiSubWindow* sub : shown) {
        // Back to normal first, then back to the own size: the size read below must be neither the
        // maximized one nor the tile's.
        if (sub->isMaximized()) sub->showNormal();
        GiveBackOwnSize(*sub);
        int at = i * step;
        // With a step of 24 at least 96 pixels must remain: in an area of 400x300 the ninth window
        // stands at 192, the tenth would stand at 216, and 216 + 96 exceeds 300, so it starts
        // again at the corner.
        if (at + least > r.width() || at + least > r.height()) {
            i = 0;
            at = 0;
        }
        const QSize size =
            fixedSize(sub) ? sub->size()
                           : QSize(std::min(sub->width(), r.width() - at), std::min(sub->height(), r.height() - at));
        sub->setGeometry(QRect(QPoint(at, at), size));
        sub->raise();
        ++i;
    }
}

}  // namespace

std::string WindowListCaption(int n, const std::string& caption)
{
    // The ampersand marks the access key. The tenth entry takes 0, since 1 belongs to the first;
    // from 11 on there is none.
    if (n >= 1 && n <= 9) return "&" + std::to_string(n) + ": " + caption;
    if (n == 10) return "1&0: " + caption;
    return std::to_string(n) + ": " + caption;
}

// ---- FormsMdiHost

std::uint64_t FormsMdiHost::IdOf(forms::Form& f)
{
    // Entries whose widget is gone are dropped before the search, so a new form at a reused
    // address cannot inherit an old number.
    known_.erase(std::remove_if(known_.begin(), known_.end(), [](const Known& k) { return k.widget.isNull(); }),
                 known_.end());
    // Form and widget must both match: a form shown again with a new widget counts as a new window
    // and takes the next number.
    for (const auto& k : known_)
        if (k.form == &f && k.widget == f.widget()) return k.id;
    known_.push_back({&f, QPointer<QWidget>(f.widget()), next_});
    return next_++;
}

// Null for a number never given out or a window closed since. The stored form pointer is only
// compared with the live children, not followed, because the form may be gone.
forms::Form* FormsMdiHost::Find(std::uint64_t id) const
{
    for (const auto& k : known_) {
        if (k.id != id || k.widget.isNull()) continue;
        // Only a window that is still open among the children counts.
        for (forms::Form* f : main_.children())
            if (f == k.form && f->widget() == k.widget) return f;
    }
    return nullptr;
}

std::vector<MdiWindowHost::Child> FormsMdiHost::Children()
{
    std::vector<Child> out;
    for (forms::Form* f : main_.children())
        if (f != &main_) out.push_back({IdOf(*f), f->Caption(), f->windowState()});
    return out;
}

std::optional<std::uint64_t> FormsMdiHost::ActiveChild()
{
    forms::Form* f = main_.ActiveMdiChild();
    if (!f) return std::nullopt;
    return IdOf(*f);
}

bool FormsMdiHost::FixedSize(const QMdiSubWindow* sub) const
{
    for (forms::Form* f : main_.children()) {
        if (f == &main_ || subWindowOf(main_, *f) != sub) continue;
        const forms::BorderStyle b = f->borderStyle();
        return b == forms::BorderStyle::FixedSingle || b == forms::BorderStyle::FixedDialog ||
               b == forms::BorderStyle::FixedToolWindow;
    }
    return false;
}

// Cascade gathers its own windows; tiling uses the visible ones that are not minimized, arranging
// icons the minimized ones. Any other number changes nothing.
void FormsMdiHost::Arrange(int arrangement)
{
    QMdiArea* area = main_.mdiArea();
    if (!area) return;
    if (arrangement == 0) {
        Cascade(*area, [this](QMdiSubWindow* sub) { return FixedSize(sub); });
        return;
    }
    std::vector<QMdiSubWindow*> normal, minimized;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isVisible()) continue;
        (sub->isMinimized() ? minimized : normal).push_back(sub);
    }
    const QRect r = area->viewport()->rect();
    if (arrangement == 1 || arrangement == 2) {
        if (normal.empty()) return;
        const int n = static_cast<int>(normal.size());
        for (int i = 0; i < n; ++i) {
            QMdiSubWindow& sub = *normal[i];
            // Leaves the maximized state before the size is remembered, or the maximized size
            // would be taken for the window's own.
            sub.showNormal();
            RememberOwnSize(sub);
            QRect cell;
            if (arrangement == 1) {  // one above another, each the full width
                // Whole pixels only: three windows in a height of 700 get 233 each and the last
                // pixel stays free.
                const int h = r.height() / n;
                cell = QRect(0, i * h, r.width(), h);
            } else {  // side by side, each the full height
                const int w = r.width() / n;
                cell = QRect(i * w, 0, w, r.height());
            }
            // A window of a fixed size stands at its place whole, inside the area as far as it fits.
            if (FixedSize(&sub))
                cell = QRect(QPoint(std::max(0, std::min(cell.x(), r.width() - sub.width())),
                                    std::max(0, std::min(cell.y(), r.height() - sub.height()))),
                             sub.size());
            sub.setGeometry(cell);
            // Read back from the window rather than from the cell, since a minimum size may have
            // made it larger and the later comparison needs the size it really has.
            sub.setProperty(kTiledSize, sub.size());
            FollowOwnRestore(sub);
        }
        return;
    }
    if (arrangement == 3) {
        int x = 0;
        // One row along the bottom edge, each starting where the one before ends: two icons 160
        // wide stand at 0 and 160.
        for (QMdiSubWindow* sub : minimized) {
            const QSize s = sub->size();
            sub->move(x, r.height() - s.height());
            x += s.width();
        }
    }
}

void FormsMdiHost::SetState(std::uint64_t id, forms::WindowState state)
{
    forms::Form* f = Find(id);
    if (!f) return;
    // The state changes before the size is given back: a maximized window does not have its tile's
    // size, so GiveBackOwnSize would forget the own size without using it. If the state signal has
    // already done the work, the second call finds nothing left.
    f->setWindowState(state);
    if (state == forms::WindowState::Normal)
        if (QMdiSubWindow* sub = subWindowOf(main_, *f)) GiveBackOwnSize(*sub);
}

void FormsMdiHost::Activate(std::uint64_t id)
{
    forms::Form* f = Find(id);
    if (!f) return;
    f->BringToFront();
    if (f->widget()) f->widget()->setFocus();
}

void FormsMdiHost::Close(std::uint64_t id)
{
    if (forms::Form* f = Find(id)) f->unload(forms::UnloadMode::FormCode);
}

// ---- CWindowMenuHandler

CWindowMenuHandler::CWindowMenuHandler() : self_(std::make_shared<CWindowMenuHandler*>(this)) {}

CWindowMenuHandler::CWindowMenuHandler(MdiWindowHost& host)
    : host_(&host), self_(std::make_shared<CWindowMenuHandler*>(this))
{}

// The bar's click listener can outlive the handler and holds only a weak pointer to self_;
// clearing the pointer inside also covers a listener that has it locked at that moment. Deleting
// hooks_ ends the menu connections, whose lambdas use this directly.
CWindowMenuHandler::~CWindowMenuHandler()
{
    *self_ = nullptr;
    hooks_.reset();
}

void CWindowMenuHandler::AttachToToolbar(toolbar::ToolbarControl& control, forms::MdiForm& mainWindow)
{
    if (!host_) {
        ownHost_ = std::make_unique<FormsMdiHost>(mainWindow);
        host_ = ownHost_.get();
    }
    AttachWindowMenuToToolbar(control);
}

std::string CWindowMenuHandler::CustomizeTexts()
{
    static const char* const parts[] = {"Customize Toolbar",
                                        "Tool&bars",
                                        "&Commands",
                                        "Toolb&ars:",
                                        "&New...",
                                        "Rename...",
                                        "Delete",
                                        "&Reset",
                                        "Cate&gories",
                                        "&Tools (Drag && Drop)",
                                        "Tool Description",
                                        "Close",
                                        "New Toolbar",
                                        "&Toolbar Name:",
                                        "OK",
                                        "Cancel",
                                        "Rename",
                                        "Are you sure you want to delete this toolbar?",
                                        "Delete Toolbar",
                                        "Toolbar name already exists.  Use another name.",
                                        "Ctrl",
                                        "Shift",
                                        "Ins",
                                        "Del",
                                        "Bksp",
                                        "Alt"};
    std::string out;
    for (const char* p : parts) {
        if (!out.empty()) out += ';';
        out += p;
    }
    return out;
}

void CWindowMenuHandler::AttachWindowMenuToToolbar(toolbar::ToolbarControl& bar)
{
    bar_ = &bar;
    // Replacing the object deletes the former one and with it the menu connections of an earlier
    // attach.
    hooks_ = std::make_unique<QObject>();
    std::weak_ptr<CWindowMenuHandler*> weak = self_;
    bar.addToolClickListener([weak](toolbar::Tool& t) {
        if (auto p = weak.lock(); p && *p) (*p)->ToolClick(t.Name());
    });
    if (toolbar::Band* b = bar.band("Window"); b && b->menu())
        QObject::connect(b->menu(), &QMenu::aboutToShow, hooks_.get(), [this] { BandOpen("Window"); });
    if (toolbar::Band* b = bar.band("SysCustomize"); b && b->menu())
        QObject::connect(b->menu(), &QMenu::aboutToShow, hooks_.get(), [this] { CustomizeBandShown("SysCustomize"); });
    // The bar keeps the texts for a Customize dialog; ours has none to show them in.
    customizeText_ = CustomizeTexts();
}

void CWindowMenuHandler::BandOpen(const std::string& bandName)
{
    if (bandName != "Window" || !bar_ || !host_) return;
    toolbar::Band* band = bar_->band("Window");
    if (!band) return;
    const auto active = host_->ActiveChild();
    const auto children = host_->Children();
    bool restoreShown = false;
    if (active)
        for (const auto& c : children)
            if (c.id == *active) restoreShown = c.state != forms::WindowState::Normal;

    band->clear();
    const char* commands[] = {"ToolCascade",        "ToolTileHorizontal",
                              "ToolTileVertical",   "ToolArrangeIcons",
                              "ToolMinimizeWindow", restoreShown ? "ToolRestoreWindow" : "ToolMaximizeWindow",
                              "ToolCloseWindow"};
    for (const char* name : commands)
        if (bar_->tool(name)) band->addTool(name);

    entries_.clear();
    int n = 0;
    for (const auto& c : children) {
        ++n;
        Entry e;
        e.identifier = kFirstListIdentifier + n;
        // Named by the window's number, not its position, so a window keeps its tool from one
        // rebuild to the next. Window 7 in second place has the tool ToolWindowList7, the
        // identifier 35181 and a caption starting with &2.
        e.toolName = "ToolWindowList" + std::to_string(c.id);
        e.caption = WindowListCaption(n, c.caption);
        e.description = c.caption;
        e.checked = active && *active == c.id;
        e.beginGroup = n == 1;
        e.window = c.id;
        toolbar::Tool* t = bar_->tool(e.toolName);
        if (!t) t = &bar_->addTool(e.toolName, e.caption);
        t->setCaption(e.caption);
        t->setToolTipText(e.description);
        t->setChecked(e.checked);
        t->setEnabled(true);
        t->setVisible(true);
        if (e.beginGroup) band->addSeparator();
        band->addTool(e.toolName);
        entries_.push_back(std::move(e));
    }

    // With no children open the commands stay in the menu but are disabled. Restore follows the
    // active child's state instead.
    for (const char* name : {"ToolCascade", "ToolTileHorizontal", "ToolTileVertical", "ToolArrangeIcons",
                             "ToolMinimizeWindow", "ToolMaximizeWindow", "ToolCloseWindow"})
        if (toolbar::Tool* t = bar_->tool(name)) t->setEnabled(n > 0);
    if (toolbar::Tool* t = bar_->tool("ToolRestoreWindow")) t->setEnabled(restoreShown);
}

void CWindowMenuHandler::ToolClick(const std::string& toolName)
{
    if (!host_) return;
    const auto active = host_->ActiveChild();
    if (toolName == "ToolArrangeIcons") {
        host_->Arrange(3);
    } else if (toolName == "ToolCascade") {
        host_->Arrange(0);
    } else if (toolName == "ToolTileVertical") {
        host_->Arrange(2);
    } else if (toolName == "ToolTileHorizontal") {
        host_->Arrange(1);
    } else if (toolName == "ToolRestoreWindow") {
        if (active) host_->SetState(*active, forms::WindowState::Normal);
    } else if (toolName == "ToolCloseWindow") {
        if (active) host_->Close(*active);
    } else if (toolName == "ToolMinimizeWindow") {
        if (active) host_->SetState(*active, forms::WindowState::Minimized);
    } else if (toolName == "ToolMaximizeWindow") {
        if (active) host_->SetState(*active, forms::WindowState::Maximized);
    } else if (toolName.find("ToolWindowList") != std::string::npos) {
        // The name must match an entry of the last rebuild exactly; a tool from an earlier one is
        // ignored.
        const auto it =
            std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.toolName == toolName; });
        if (it == entries_.end()) return;
        // The window may have closed since the list was built: then nothing happens.
        for (const auto& c : host_->Children()) {
            if (c.id != it->window) continue;
            if (c.state == forms::WindowState::Minimized) host_->SetState(c.id, forms::WindowState::Normal);
            host_->Activate(c.id);
            return;
        }
    }
}

void CWindowMenuHandler::CustomizeBandShown(const std::string& bandName)
{
    if (bandName != "SysCustomize" || !bar_) return;
    toolbar::Band* band = bar_->band(bandName);
    if (!band) return;
    for (const auto& item : band->items()) {
        if (item.kind != toolbar::Band::Item::Kind::Tool) continue;
        toolbar::Tool* t = bar_->tool(item.name);
        // The new caption contains the word as well, so later openings set the same text again.
        if (t && t->Caption().find("Customize") != std::string::npos) t->setCaption("Customize Toolbar...");
    }
}

}  // namespace quella
