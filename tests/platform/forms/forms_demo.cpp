// A small window exercising the forms layer: main window with menus, tool bar
// and status bar; a data window in a scrolling view port with filtered number
// boxes, range hints, focus moves, check and option buttons, lists and tabs.
// Run:  quella_forms_demo [--quit-after ms]

#include <QApplication>
#include <QTimer>
#include <cstring>
#include <memory>

#include "formhelpers/fieldfilters.h"
#include "formhelpers/viewport_form.h"
#include "platform/dialogs/qt_dialog_service.h"
#include "platform/forms/buttons.h"
#include "platform/forms/control_array.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/lists.h"
#include "platform/forms/picturebox.h"
#include "platform/forms/screen.h"
#include "platform/forms/textbox.h"
#include "platform/forms/views.h"
#include "platform/toolbar/toolbar.h"
#include "project/fieldattributes.h"

using namespace quella;
using namespace quella::forms;

namespace {

// Builds a demo application around one data window and runs the Qt event loop. The main function
// sets up the screen, field table, tool bar and status bar first, then passes references to them
// into the window, whose constructor creates, places and fills its controls. After that the work
// happens in event handlers: keys pass the form's handler before a number box filters them, and
// focus changes drive the range hint and the highlight. The handlers hold the window's own address
// and references to the shared objects, so the window must stay where it was built and those
// objects must outlive it.
struct DataWindow {
    DataWindow(Screen& screen, StatusBar& status, const FieldAttributes& table, toolbar::ToolbarControl& tb)
        : form(screen, "frmDemoData"),
          port(form, "View_Port"),
          view(port, "View"),
          hBar(form, "View_Hscr", ScrollBar::Orientation::Horizontal),
          vBar(form, "View_Vscr", ScrollBar::Orientation::Vertical),
          corner(form, "View_Corner"),
          fraNode(view, "fraNode"),
          lblCaption(view, "lblCaption", 0),
          boxes(view, "txtValue"),
          chkActive(fraNode, "chkActive"),
          optSide(fraNode, "optSide"),
          cboType(view, "cboType"),
          lstGroups(view, "lstGroups"),
          tabs(view, "tabMain"),
          progress(view, "prgRun"),
          tree(tabs.page(0), "tvwProject"),
          list(tabs.page(1), "lvwPipes"),
          cmdOK(view, "cmdOK"),
          vp(form, port, view, hBar, vBar, corner),
          status_(status),
          table_(table)
    {
        form.setCaption("Demo Data");
        form.setKeyPreview(true);
        form.setKeyOfferer([&tb](int k, int s) { return tb.offerKeyDown(k, s); });
        view.Move(0, 0, 9000, 6000);

        const char* captions[] = {"&Length (ft):", "&Elevation (ft):", "&K-Factor:"};
        const NumberField fields[] = {NumberField::Length, NumberField::ElevationBegin, NumberField::KFactorBegin};
        const char* values[] = {"12.34", "-3.5", "5.6"};
        // Rows are 420 twips apart. Each box starts 30 above its label and is 30 taller, so their
        // bottoms line up: in row 0 both end at 525.
        for (int i = 0; i < 3; ++i) {
            // Index 0 uses the member label; 1 and 2 are allocated under the same name. Owning
            // them by pointer keeps each label's address fixed when the vector grows.
            Label& l = i == 0 ? lblCaption : *labels.emplace_back(std::make_unique<Label>(view, "lblCaption", i));
            l.Move(240, 240 + i * 420, 1500, 285);
            l.setCaption(captions[i]);
            TextBox& b = boxes.add(i);
            b.Move(1800, 210 + i * 420, 1500, 315);
            b.setText(values[i]);
            b.setAlignment(Alignment::Right);
            fieldOf[i] = fields[i];
        }
        boxes.onElement([this](TextBox& b, int i) {
            // The key is passed by reference so the filter can change or cancel it. The field's
            // attributes are looked up at every key, not copied when the handler is attached.
            b.KeyPress += [this, &b, i](int& k) { formhelpers::FilterNumericKeyPress(k, b, table_[fieldOf[i]], "."); };
            b.GotFocus += [this, &b, i] {
                formhelpers::ShowNumericRangeHint(status_, table_[fieldOf[i]], ".");
                formhelpers::HighlightFocusedField(b, colors, form.screen());
            };
            b.LostFocus += [this, &b] { formhelpers::RestoreFieldColors(b, colors); };
        });
        // Setting this after attaching the handlers is fine, because they read colors only when
        // the focus moves.
        colors.FieldFocusBackColor = rgb(255, 255, 192);
        for (int i = 0; i < 3; ++i) {
            targets.emplace_back(std::make_unique<formhelpers::ControlFocusTarget>(boxes[i]));
        }
        // This relies on the key preview set above, which shows the form a key before the box gets
        // it. A negative index means the focus is not in a number box, and the key is left alone.
        form.KeyDown += [this](int& code, int shift) {
            const int i = boxes.indexOf(form.ActiveControl());
            if (i < 0) return;
            // Adding 2 instead of subtracting 1 keeps the remainder from going negative. The moves
            // wrap: from box 0 up is 2 and down is 1; from box 2 down is 0.
            auto* up = targets[static_cast<std::size_t>((i + 2) % 3)].get();
            auto* down = targets[static_cast<std::size_t>((i + 1) % 3)].get();
            formhelpers::HandleFocusMoveKey(&boxes[i], code, shift, FocusNeighbours{nullptr, nullptr, up, down, down});
        };

        fraNode.Move(3600, 150, 2600, 1400);
        fraNode.setCaption("Node");
        chkActive.Move(150, 300, 2200, 285);
        chkActive.setCaption("&Active pipe");
        chkActive.setValue(1);
        for (int i = 0; i < 2; ++i) {
            OptionButton& o = optSide.add(i);
            o.Move(150, 650 + i * 330, 2200, 285);
            o.setCaption(i == 0 ? "&Beginning node" : "E&nd node");
        }
        // Setting one option clears its siblings, so only the beginning node is chosen.
        optSide[0].setValue(true);

        cboType.Move(6500, 210, 2200, 315);
        for (const char* t : {"Wet", "Dry", "Preaction", "Deluge"}) cboType.AddItem(t);
        cboType.setListIndex(0);
        lstGroups.Move(6500, 660, 2200, 900);
        for (const char* t : {"Group A", "Group B", "Group C"}) lstGroups.AddItem(t);
        lstGroups.setListIndex(1);

        tabs.Move(240, 1700, 8500, 3300);
        tree.Move(60, 60, 8200, 2700);
        // The root comes first because the next two nodes name its key as their parent.
        tree.AddNode("", "root", "Projects");
        tree.AddNode("root", "p1", "Warehouse.qlw");
        tree.AddNode("root", "p2", "Office Tower.qlw");
        tree.setExpanded("root", true);
        list.Move(60, 60, 8200, 2700);
        list.AddColumn("Pipe", 900);
        list.AddColumn("Beg.", 900);
        list.AddColumn("End", 900);
        list.AddColumn("Length", 1200);
        // AddItem fills the first column and its result addresses the row for the rest. Row 1
        // reads 1, 10, 20, 12.50 and row 2 starts at 20, so the pipes form a chain.
        for (int r = 1; r <= 4; ++r) {
            const int it = list.AddItem(std::to_string(r));
            list.setSubItem(it, 2, std::to_string(r * 10));
            list.setSubItem(it, 3, std::to_string(r * 10 + 10));
            list.setSubItem(it, 4, std::to_string(r * 12) + ".50");
        }
        progress.Move(240, 5200, 5000, 255);
        progress.setValue(65);
        cmdOK.Move(7200, 5100, 1500, 420);
        cmdOK.setCaption("&OK");
        cmdOK.setDefault(true);
        // The view port is set up when the form loads, by which time the controls above have their
        // places.
        form.Load += [this] { vp.SetUpViewPort(); };
    }

    // Members are constructed in this order, whatever the initializer list says, and destroyed in
    // reverse. Keep containers above the controls built on them, and the view port's parts above
    // vp.
    Form form;
    PictureBox port, view;
    ScrollBar hBar, vBar;
    PictureBox corner;
    Frame fraNode;
    Label lblCaption;
    std::vector<std::unique_ptr<Label>> labels;
    ControlArray<TextBox> boxes;
    CheckBox chkActive;
    ControlArray<OptionButton> optSide;
    ComboBox cboType;
    ListBox lstGroups;
    // The pages are added in the constructor because tree and list, built right after, ask for
    // page 0 and page 1.
    struct Tabs : TabControl {
        Tabs(Container& c, std::string n) : TabControl(c, std::move(n))
        {
            AddTab("Project Explorer");
            AddTab("Pipe Rows");
        }
    } tabs;
    ProgressBar progress;
    TreeView tree;
    ListView list;
    CommandButton cmdOK;
    formhelpers::ViewPortForm vp;
    // Borrowed, not owned.
    StatusBar& status_;
    const FieldAttributes& table_;
    NumberField fieldOf[3]{};
    FieldColors colors;
    std::vector<std::unique_ptr<formhelpers::ControlFocusTarget>> targets;
};

}  // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object before any widget is created.
    QApplication app(argc, argv);
    int quitAfter = 0;
    // The bound leaves room for the value, so a trailing option without one is ignored. Text that
    // is not a number gives 0, which means no timer.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--quit-after") == 0) quitAfter = std::atoi(argv[i + 1]);

    Screen screen;
    FieldAttributes table;
    InitFieldAttributes(table);
    QtDialogService dialogs("QUELLA");

    MdiForm main(screen, "frmMDI");
    main.setCaption("QUELLA - Forms Layer Demo");
    toolbar::ToolbarControl tb;
    // Tools are defined once here; the bands below refer to them by name, so the spellings must
    // match. That is how the File menu and the tool bar share ToolSave.
    tb.addTool("ToolNew", "&New", "Ctrl+N");
    tb.addTool("ToolOpen", "&Open...", "Ctrl+O");
    tb.addTool("ToolSave", "&Save", "Ctrl+S");
    tb.addTool("ToolCalculation", "&Calculate", "F5");
    tb.addTool("ToolExit", "E&xit");
    auto& file = tb.addBand("mnuFile", toolbar::BandType::Popup, "&File");
    file.addTool("ToolNew");
    file.addTool("ToolOpen");
    file.addTool("ToolSave");
    file.addSeparator();
    file.addTool("ToolExit");
    tb.addBand("mnuCalc", toolbar::BandType::Popup, "&Calculation").addTool("ToolCalculation");
    auto& bar = tb.addBand("MenuBar", toolbar::BandType::MenuBar);
    bar.addBand("mnuFile");
    bar.addBand("mnuCalc");
    // This variable does not hide the namespace: a name before :: is looked up without considering
    // variables.
    auto& std = tb.addBand("tbrStandard", toolbar::BandType::Toolbar, "Standard");
    std.addTool("ToolNew");
    std.addTool("ToolOpen");
    std.addTool("ToolSave");
    std.addSeparator();
    std.addTool("ToolCalculation");
    tb.attach(main.mainWindow());
    main.setKeyOfferer([&tb](int k, int s) { return tb.offerKeyDown(k, s); });

    StatusBar status(main, "sbrMain");
    status.AddPanel(0, "Ready");
    status.AddPanel(3600, "");
    status.AddPanel(1500, "US Units");
    // One listener serves the whole tool bar and tells tools apart by name. Unloading the main
    // form asks its children before any of them closes, so a child can still refuse.
    tb.addToolClickListener([&](toolbar::Tool& t) {
        status.setPanelText(1, "Tool: " + t.Name());
        if (t.Name() == "ToolExit") main.unload();
    });

    main.widget()->resize(1000, 640);
    main.Show();
    // Declared last so that it is destroyed first, while the screen, status bar, table and tool
    // bar it refers to still exist.
    DataWindow data(screen, status, table, tb);
    data.form.ShowAsMdiChild(main);
    data.form.setClientSize(7200, 4800);  // smaller than the picture: the view port scrolls
    data.boxes[0].SetFocus();

    if (quitAfter > 0) QTimer::singleShot(quitAfter, &app, [&] { QApplication::quit(); });
    return app.exec();
}
