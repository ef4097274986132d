/*
 * Runs the project data window: lays five tab pages out from tables, wires the boxes and ties them
 * to the project's records. Layout fills the lists of boxes, labels and selectors, so it comes
 * before wiring and drawing. A number goes into the record as the user edits it, converted by its
 * field's unit selector, while texts and check boxes wait for Commit on deactivation, unloading or
 * "Put". The counters filling_ and refreshing_ and the flag loading_ keep the window's own changes
 * apart from the user's, and shown_ holds the exact value behind a drawn text, so display rounding
 * does not creep into the record.
 */
#include "projectdata/project_data_window.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "formhelpers/fieldfilters.h"
#include "formhelpers/limit_on_leaving.h"
#include "platform/forms/button_faces.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"
#include "project/dischargewording.h"
#include "project/numbers.h"
#include "project/textcodec.h"

namespace quella {

namespace {

// Page 4 rows: label, selector, box and help button of one numeric field.
struct Page4Row {
    const char* label;
    const char* caption;
    const char* box;
    int index;
    const char* help;
    // Measured from the top of the tab control like the other tops of the layout. BuildPage4 takes
    // kTabRow off, so 3695 puts the box at 3365 on the page.
    double top;
};

std::string Today()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    // localtime_r fills the caller's own tm, where localtime would return a shared static one.
    localtime_r(&now, &tm);
    // A tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 is passed on as
    // 2024 and 1.
    return GpdDateText(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

// The page coordinates of the layout are measured from the tab control's top;
// the page area starts below the tab row.
constexpr double kTabRow = 330;

}  // namespace

// ---------------------------------------------------------------------------
// Building the window

ProjectDataWindow::ProjectDataWindow(ProjectDataContext context)
    : ctx_(std::move(context)), form_(ctx_.screen, "frmGPD")
{
    form_.setCaption("General Project Data");
    form_.setKeyPreview(true);
    // The controls have to exist before the form's events are hooked up: OnLoad and OnActivate use
    // the tab control, the selectors and several boxes without testing for null.
    Build();
    form_.Load += [this] { OnLoad(); };
    form_.Activate += [this] { OnActivate(); };
    form_.Deactivate += [this] { OnDeactivate(); };
    form_.QueryUnload += [this](int&, forms::UnloadMode) { OnQueryUnload(); };
    form_.KeyDown += [this](int& keyCode, int shift) { OnKeyDown(keyCode, shift); };
    form_.KeyPress += [this](int& charCode) { OnKeyPress(charCode); };
    form_.KeyUp += [this](int& keyCode, int shift) { ctx_.links.OfferKeyUp(keyCode, shift); };
    form_.Resize += [this] {
        // The destructor releases the view port while the form still exists, so a resize can find
        // none.
        if (viewPort_) viewPort_->ResizeViewPortForm();
    };
}

// The window leaves the unit switch list first, so the list keeps no pointer to a window that is
// going away. The view port refers to controls held in owned_ and therefore goes before they are
// cleared.
ProjectDataWindow::~ProjectDataWindow()
{
    if (ctx_.links.leaveUnitSwitchList) ctx_.links.leaveUnitSwitchList(this);
    viewPort_.reset();
    owned_.Clear();
}

// Creates a box and files it under its name and index, with -1 for a single box. Elements 0 and 1
// of txtTestFlowRate are thus two entries, while a second box with the same name and index would
// replace the first in the lookup. The map holds plain pointers; owned_ keeps the box alive.
forms::TextBox& ProjectDataWindow::AddText(forms::Container& on, const std::string& name, int index, double left,
                                           double top, double width, double height, bool multiLine)
{
    auto& b = owned_.Add<forms::TextBox>(on, name, index, multiLine);
    b.Move(left, top, width, height);
    boxes_[{name, index}] = &b;
    return b;
}

forms::Label& ProjectDataWindow::AddLabel(forms::Container& on, const std::string& name, const std::string& caption,
                                          double left, double top, double width, double height)
{
    forms::Label& l = formhelpers::AddLabel(owned_, on, name, -1, caption, left, top, width, height);
    // SetDischargeWording finds the labels it rewords through this map, by control name.
    labels_[name] = &l;
    return l;
}

// Creates the selector at the given position of GpdSelectors() and files it in the same slot of
// selectors_. The index is used unchecked, so a name looked up with FindGpdSelector for this call
// must be in the table, and selectors_ must already have its full size.
Dimso& ProjectDataWindow::AddSelector(forms::Container& on, int selector, double left, double top)
{
    const GpdSelector& s = GpdSelectors()[static_cast<std::size_t>(selector)];
    auto& d = owned_.Add<Dimso>(on, s.name, ctx_.units);
    d.setDimsoName(s.quantity);
    d.setDimsoUnits(s.baseUnit);
    d.setDecimalPlaces(std::to_string(s.decimals));
    // The page rows pass a top 15 too low and this takes it off again: the row at 435 becomes 105
    // + 15 - 15 = 105, level with its box.
    d.Move(left, top - 15, -1, 285);
    // Attached after the first unit is set and before the selector is filed in selectors_.
    // OnSelectorChanged reads that slot, so a change raised by the settings above would find a
    // null pointer there.
    d.AfterChange += [this, selector](const std::string&, bool) { OnSelectorChanged(selector); };
    selectors_[static_cast<std::size_t>(selector)] = &d;
    return d;
}

// The name ties the button to its row in GpdHelpButtons(): the row decides the face here, and
// AskForHelp finds the field to ask about by the same name. A name without a row would get the
// question mark.
void ProjectDataWindow::AddHelpButton(forms::Container& on, const std::string& name, double left, double top)
{
    auto& b = owned_.Add<forms::ImageButton>(on, name);
    b.setCaption("?");
    // A list to pick from shows its arrow, a help text its question mark.
    bool withList = false;
    for (const GpdHelpButton& h : GpdHelpButtons())
        if (name == h.button) withList = h.withList;
    forms::SetButtonFace(b, withList ? forms::ButtonFace::List : forms::ButtonFace::Help);
    b.Move(left, top, 285, 285);
    // Without the field help windows the buttons show disabled.
    b.setEnabled(ctx_.help != nullptr);
    // The name is captured by value, because the reference passed in may be to a temporary that is
    // gone when the button is clicked.
    b.Click += [this, name] { AskForHelp(name); };
    helpButtons_[name] = &b;
}

void ProjectDataWindow::Build()
{
    // AddSelector writes by index instead of appending, so the slots must be there before the
    // first page is built.
    selectors_.assign(GpdSelectorCount, nullptr);
    vp_ = formhelpers::AddViewPortControls(owned_, form_);
    vp_.port->Move(60, 60, 8925, 5925);
    vp_.view->Move(90, 90, 8715, 5835);
    vp_.view->MouseDown += [this](int button, int, double, double) {
        if (button == static_cast<int>(forms::MouseButton::Right) && ctx_.links.popupProjectMenu)
            ctx_.links.popupProjectMenu();
    };
    tabMain_ = &owned_.Add<forms::TabControl>(*vp_.view, "tabMain");
    tabMain_->Move(60, 45, 8505, 5595);
    for (const GpdPage& p : GpdPages()) tabMain_->AddTab(p.caption);
    tabMain_->TabClick += [this](int) { OnTabClick(); };
    // The tab control covers nearly the whole view, 8505 by 5595 of 8715 by 5835, so it opens the
    // project menu on a right click itself.
    tabMain_->MouseDown += [this](int button, int, double, double) {
        if (button == static_cast<int>(forms::MouseButton::Right) && ctx_.links.popupProjectMenu)
            ctx_.links.popupProjectMenu();
    };
    vp_.hBar->Move(9150, 90, 852, 240);
    vp_.vBar->Move(9990, 90, 240, 852);
    vp_.corner->Move(9630, 630, 255, 255);

    BuildPage0to3();
    BuildPage4();

    // The hidden converter the field help window uses for nominal orifice sizes.
    AddSelector(form_, GpdSelectorCount - 1, 9240, 2340).setVisible(false);

    numbers_.clear();
    // The list takes over the order of GpdNumberFields(), and other methods index it by the
    // GpdNumber value, so the table has to follow the enum. A field whose box is on no page gets a
    // null box, which WireNumber and DrawNumber skip.
    for (const GpdNumberField& f : GpdNumberFields()) numbers_.push_back({&f, Box(f.box, f.index)});
    // Wiring waits until the list is complete, because the handlers keep a reference to their
    // element. An element added later could move the others and leave those references dangling.
    for (NumberBox& nb : numbers_) WireNumber(nb);
    for (const GpdTextField& f : GpdTextFields())
        if (auto* b = Box(f.box)) WireText(*b, f);

    // The layout is measured for a small font.
    for (const auto& c : owned_.all()) c->setFontSize(8);
    // Made last, out of the view port controls created at the start. Until here viewPort_ is
    // empty, which is why its users test it.
    viewPort_ =
        std::make_unique<formhelpers::ViewPortForm>(form_, *vp_.port, *vp_.view, *vp_.hBar, *vp_.vBar, *vp_.corner);
    form_.setClientSize(9050, 6045);
}

// Builds the four pages that hold a column of text boxes, a comment box and a check box. Position
// p in the layout list, tab page p and entry p of GpdCheckFields() belong together, so reordering
// one of them puts a check box or a column on the wrong page.
void ProjectDataWindow::BuildPage0to3()
{
    struct Row {
        const char* label;
        const char* caption;
        const char* box;
        double top;
    };
    struct PageLayout {
        double labelLeft, boxLeft;
        std::vector<Row> rows;
        const char* commentLabel;
        double commentTop;
        const char* commentBox;
        // On these pages the check box starts 1275 below the comment box, which is 1212 high, so a
        // gap of 63 is left. On the first page that is 2400 + 1275 = 3675.
        double checkTop;
    };
    const std::vector<PageLayout> pages{
        {360,
         2400,
         {{"lblProjectTitle", "Project Title:", "txtProjectTitle", 600},
          {"lblDesignedBy", "Designed By:", "txtProjectDesignedBy", 960},
          {"lblProjectDate", "Date:", "txtProjectDate", 1320},
          {"lblCodeReference", "Code Reference:", "txtProjectCodeReference", 1680},
          {"lblApprovingAgency", "Approving Agency:", "txtProjectApprovingAgency", 2040}},
         "lblProjectComments",
         2400,
         "txtProjectComment",
         3675},
        {330,
         2370,
         {{"lblClientName", "Client Name:", "txtClientName", 570},
          {"lblClientAddress", "Address:", "txtClientAddress", 930},
          {"lblClientCityStateZip", "City, State ZIP Code:", "txtClientCityStateZip", 1290},
          {"lblClientPhone", "Phone:", "txtClientPhone", 1650},
          {"lblClientFax", "Fax:", "txtClientFax", 2010}},
         "lblClientComment",
         2370,
         "txtClientComment",
         3645},
        {330,
         2370,
         {{"lblCompanyName", "Company Name:", "txtCompanyName", 570},
          {"lblCompanyRepresentative", "Representative:", "txtCompanyRepresentative", 930},
          {"lblCompanyAddress", "Address:", "txtCompanyAddress", 1290},
          {"lblCompanyCityStateZip", "City, State ZIP Code:", "txtCompanyCityStateZip", 1650},
          {"lblCompanyPhone", "Phone:", "txtCompanyPhone", 2010},
          {"lblCompanyFax", "Fax:", "txtCompanyFax", 2370}},
         "lblCompanyComment",
         2730,
         "txtCompanyComment",
         4005},
        {330,
         2370,
         {{"lblBuildingName", "Building Name:", "txtBuildingName", 570},
          {"lblBuildingOwner", "Building Owner:", "txtBuildingOwner", 930},
          {"lblBuildingContact", "Contact at Building:", "txtBuildingContact", 1290},
          {"lblBuildingAddress", "Address of Building:", "txtBuildingAddress", 1650},
          {"lblBuildingCityStateZip", "City, State ZIP Code:", "txtBuildingCityStateZip", 2010},
          {"lblBuildingPhone", "Phone at Building:", "txtBuildingPhone", 2370},
          {"lblBuildingFax", "Fax at Building:", "txtBuildingFax", 2730}},
         "lblBuildingComment",
         3090,
         "txtBuildingComment",
         4365},
    };
    for (int p = 0; p < 4; ++p) {
        const PageLayout& pl = pages[static_cast<std::size_t>(p)];
        forms::Container& page = tabMain_->page(p);
        for (const Row& r : pl.rows) {
            // A label sits 30 lower than its box to line the two texts up. The project title with
            // top 600 gets its box at 270 and its label at 300.
            AddLabel(page, r.label, r.caption, pl.labelLeft, r.top - kTabRow + 30, 1950);
            AddText(page, r.box, -1, pl.boxLeft, r.top - kTabRow, 4968, 300);
        }
        AddLabel(page, pl.commentLabel, "Comment:", pl.labelLeft, pl.commentTop - kTabRow + 30, 1950);
        AddText(page, pl.commentBox, -1, pl.boxLeft, pl.commentTop - kTabRow, 4968, 1212, true);
        const GpdCheckField& c = GpdCheckFields()[static_cast<std::size_t>(p)];
        auto& chk = owned_.Add<forms::CheckBox>(page, c.box);
        chk.setCaption(c.caption);
        chk.Move(pl.boxLeft, pl.checkTop - kTabRow, 4968, 300);
        checks_[c.box] = &chk;
    }
}

// Builds the system data page: a left and a right column from tables, the water supply test block
// with two boxes to a row, and the two calculated boxes. A selector is created only for rows that
// name one.
void ProjectDataWindow::BuildPage4()
{
    forms::Container& page = tabMain_->page(4);
    const auto top = [](double t) { return t - kTabRow; };
    // Left column.
    struct Left {
        const char* label;
        const char* caption;
        const char* box;
        const char* selector;  // nullptr: none; "$/hr" style unit labels below
        const char* unitLabel;
        const char* unitCaption;
        const char* help;
        double top;
    };
    const std::vector<Left> left{
        {"lblInRackSprinklerAllowance", "In Rack Sprinkler Allow", "txtInRackSprinklerAllowance",
         "dimsoInRackSprinklerAllowance", nullptr, nullptr, "cmdInRackSprinklerAllow", 435},
        {"lblInsideHoseStreamAllowance", "Inside Hose Stream Allow", "txtInsideHoseStreamAllowance",
         "dimsoInsideHoseStreamAllowance", nullptr, nullptr, "cmdInsideHoseStreamAllow", 765},
        {"lblOutsideHoseStreamAllowance", "Outside Hose Strm Allow", "txtOutsideHoseStreamAllowance",
         "dimsoOutsideHoseStreamAllowance", nullptr, nullptr, "cmdOutsideHoseStreamAllow", 1080},
        {"lblDefaultPipeMaterial", "Default Pipe Material:", "txtPipeMaterialDescription", nullptr, nullptr, nullptr,
         "cmdDefaultPipeMaterial", 1455},
        {"lblDefaultKFactor", "Default K-Factor:", "txtDefaultKFactor", "dimsoKFactor", nullptr, nullptr,
         "cmdDefaultKFactor", 1785},
        {"lblSprinklerModel", "Sprinkler Model:", "txtSprinklerModel", nullptr, nullptr, nullptr, "cmdSprinklerModel",
         2145},
        {"lblSprinklerMake", "Sprinkler Make:", "txtSprinklerMake", nullptr, nullptr, nullptr, "cmdSprinklerMake",
         2460},
        {"lblTemperatureRating", "Temperature Rating:", "txtTemperatureRating", "dimsoTemperatureRating", nullptr,
         nullptr, "cmdTemperatureRating", 2805},
        {"lblSprinklerSize", "Sprinkler Size:", "txtSprinklerSize", nullptr, nullptr, nullptr, "cmdSprinklerSize",
         3120},
        {"lblLaborRate", "Labor Rate", "txtLaborRate", nullptr, "Label1", "$/hr", "cmdLaborRate", 3435},
        {"lblOtherLaborHours", "Other Labor Hours", "txtOtherLaborHours", nullptr, "Label2", "hr", "cmdOtherLaborHours",
         3765},
        {"lblOtherMaterialCosts", "Other Material Costs", "txtOtherMaterialCosts", nullptr, "Label3", "$",
         "cmdOtherMaterialCosts", 4080},
        {"Label6", "Primary Type of Discharge", "txtPrimDisch", nullptr, nullptr, nullptr, "cmdPrimDisch", 4400},
    };
    for (const Left& r : left) {
        AddLabel(page, r.label, r.caption, 180, top(r.top) + 30, 2200);
        const std::string box = r.box;
        // The default box starts at 2925 - 30 = 2895 and ends at 3595, just before the help button
        // at 3600. Boxes that hold words start further left, since they have no selector in
        // between.
        double boxLeft = 2925, width = 700;
        if (box == "txtSprinklerModel" || box == "txtSprinklerSize" || box == "txtSprinklerMake") {
            boxLeft = 1995;
            width = 1635;
        }
        if (box == "txtPrimDisch") {
            boxLeft = 2780;
            width = 860;
        }
        AddText(page, box, -1, boxLeft - 30, top(r.top), width, 285);
        if (r.selector) AddSelector(page, FindGpdSelector(r.selector), 2400, top(r.top) + 15);
        if (r.unitLabel) AddLabel(page, r.unitLabel, r.unitCaption, 2450, top(r.top) + 30, 420);
        AddHelpButton(page, r.help, 3600, top(r.top));
    }
    AddLabel(page, "lblSystemComment", "Comment:", 180, top(4675) + 30, 1200);
    AddText(page, "txtSystemComment", -1, 180, top(4885) + 20, 3795, 300, true);
    {
        // The fifth check field belongs to this page; the first four were placed by BuildPage0to3.
        const GpdCheckField& c = GpdCheckFields()[4];
        auto& chk = owned_.Add<forms::CheckBox>(page, c.box);
        chk.setCaption(c.caption);
        chk.Move(180, top(5200) + 40, 3795, 270);
        checks_[c.box] = &chk;
    }

    // Right column.
    struct Right {
        const char* label;
        const char* caption;
        const char* box;
        const char* selector;
        const char* help;
        double top;
        // Chooses the width alone, not the wiring. A text box is 2115 wide from 5955 and a number
        // box 780 wide from 7290, so both end at 8070, before the help button at 8100. The system
        // type is a word but uses the narrow box.
        bool text;
    };
    const std::vector<Right> right{
        {"lblHazardDescription", "Hazard Description", "txtHazardDescription", nullptr, "cmdHazardDescription", 435,
         true},
        {"lblMinimumDesiredDensity", "Min Desired Density", "txtMinimumDesiredDensity", "dimsoMinimumDesiredDensity",
         "cmdMinDesiredDensity", 765, false},
        {"lblSprinklerSystemType", "Sprinkler System Type:", "txtSprinklerSystemType", nullptr,
         "cmdSprinklerSystemType", 1080, false},
        {"lblAreaOfSprinklerOperation", "Area of Sprinkler Operation", "txtAreaOfSprinklerOperation",
         "dimsoAreaOfSprinklerOperation", "cmdAreaOfSprinklerOperation", 1455, false},
        {"lblMaximumAreaPerSprinkler", "Max Area Per Sprinkler", "txtMaximumAreaPerSprinkler",
         "dimsoMaximumAreaPerSprinkler", "cmdMaxAreaPerSprinkler", 1785, false},
        {"lblHydrantTestDate", "Hydrant Test Date:", "txtHydrantTestDate", nullptr, "cmdHydrantTestData", 2160, true},
        {"lblSourceOfInformation", "Source of Info.:", "txtSourceOfInformation", nullptr, "cmdSourceOfInformation",
         2475, true},
        {"lblHydrantID", "Hydrant ID:", "txtTestHydrantID", nullptr, "cmdHydrantID", 2805, true},
        {"lblHydrantElevation", "Hydrant Elevation", "txtHydrantElevation", "dimsoHydrantElevation",
         "cmdHydrantElevation", 3120, false},
    };
    for (const Right& r : right) {
        AddLabel(page, r.label, r.caption, 4095, top(r.top) + 30, 2300);
        const std::string box = r.box;
        if (box == "txtHazardDescription")
            AddText(page, box, -1, 6525, top(r.top), 1545, 285);
        else if (r.text)
            AddText(page, box, -1, 5955, top(r.top), 2115, 285);
        else
            AddText(page, box, -1, 7290, top(r.top), 780, 285);
        if (r.selector) AddSelector(page, FindGpdSelector(r.selector), 6500, top(r.top) + 15);
        AddHelpButton(page, r.help, 8100, top(r.top));
    }
    // The water supply test block: item 1 "Exterior hose", item 0 "No hose".
    AddHelpButton(page, "cmdTestExteriorHose", 4560, top(3440) + 10);
    AddLabel(page, "Label5", "Exterior hose", 4880, top(3440) + 60, 1080);
    AddSelector(page, FindGpdSelector("dimsoTestGPM"), 5980, top(3440) + 20);
    AddText(page, "txtTestGPM", -1, 6510, top(3440) + 20, 780, 270);
    AddLabel(page, "Label7", "No hose", 7400, top(3440) + 60, 700);
    const std::vector<Page4Row> tests{
        {"lblTestStaticPressure", "Test Static Pressure", "txtTestStaticPressure", 0, "cmdTestStaticPressure", 3695},
        {"lblTestResidualPressure", "Test Residual Pressure", "txtTestResidualPressure", 0, "cmdTestResidualPressure",
         4025},
        {"lblTestFlowRate", "Test Flow Rate", "txtTestFlowRate", 0, "cmdTestFlowRate", 4340},
    };
    // Runs parallel to the rows of tests: entry i is the selector for row i, and it serves both
    // boxes of that row.
    const char* testSelectors[] = {"dimsoTestStaticPressure", "dimsoTestResidualPressure", "dimsoTestFlowRate"};
    for (std::size_t i = 0; i < tests.size(); ++i) {
        const Page4Row& r = tests[i];
        AddLabel(page, r.label, r.caption, 4095, top(r.top) + 30, 1950);
        AddSelector(page, FindGpdSelector(testSelectors[i]), 6000, top(r.top) + 15);
        // Element 1 stands on the left, under the exterior hose flow, and element 0 on the right,
        // under "No hose". Swapping the indices would file one set of test values under the other.
        AddText(page, r.box, 1, 6510, top(r.top), 780, 285);
        AddText(page, r.box, 0, 7315, top(r.top), 760, 285);
        AddHelpButton(page, r.help, 8100, top(r.top));
    }
    AddLabel(page, "lblCalculatedResidualPressure", "Calculated Demand Pressure", 4095, top(4695) + 30, 2500);
    AddSelector(page, FindGpdSelector("dimsoCalculatedResidualPressure"), 6700, top(4695) + 15);
    AddText(page, "txtCalculatedResidualPressure", -1, 7350, top(4695), 725, 285);
    AddHelpButton(page, "cmdCalcDemandResPressure", 8100, top(4695));
    AddLabel(page, "lblCalculatedFlowRate", "Calculated Demand Flow Rate", 4095, top(5040) + 30, 2500);
    AddSelector(page, FindGpdSelector("dimsoCalculatedFlowRate"), 6700, top(5040) + 15);
    AddText(page, "txtCalculatedFlowRate", -1, 7350, top(5040), 725, 285);
    AddHelpButton(page, "cmdCalcDamandFlowRate", 8100, top(5040));

    // These two show results, so they are locked and tinted. OnLoad tints them again after the
    // colour handler has gone over the form.
    for (const char* name : {"txtCalculatedResidualPressure", "txtCalculatedFlowRate"}) {
        forms::TextBox* b = Box(name);
        b->setLocked(true);
        b->setBackColor(forms::rgb(255, 255, 225));
    }
    // The design text goes in before the box is wired: building the window is no
    // pick of a discharge type, and the project keeps its own.
    Box("txtPrimDisch")->setText("Sprinkler");
    for (const char* name : {"txtPrimDisch", "txtSprinklerSystemType"}) WireLocked(*Box(name));
}

// ---------------------------------------------------------------------------
// Event wiring

void ProjectDataWindow::WireNumber(NumberBox& nb)
{
    // The handlers wired below split an edit into stages: KeyDown judges Delete, KeyPress filters
    // characters, the paste hook filters pasted text, Change stores the number, and LostFocus
    // rounds it or raises it to the minimum.
    if (!nb.box) return;
    forms::TextBox& box = *nb.box;
    box.setMaxLength(40);
    const GpdNumberField& f = *nb.field;
    // Calculated boxes get no handlers at all, so drawing a result into them cannot lead to a
    // store, and the Tab key passes them by.
    if (f.keys == GpdKeys::Locked) {
        box.setTabStop(false);
        return;
    }
    box.GotFocus += [this, &nb] {
        formhelpers::HighlightFocusedField(*nb.box, ctx_.colors, ctx_.screen);
        ctx_.links.ClearHints();
        ShowNumberHints(nb);
    };
    box.LostFocus += [this, &nb] { LeaveNumber(nb); };
    box.KeyDown += [this, &nb](int& keyCode, int) {
        // Delete reaches a box as a key code and not as a character, so its effect on the number
        // is judged here; KeyPress would not see it.
        if (keyCode != forms::Key::Delete) return;
        const GpdNumberField& fl = *nb.field;
        if (!GpdDeleteAllowed(fl, formhelpers::keyBoxOf(*nb.box), ShownRange(fl), ctx_.attributes[fl.limits], Dec())) {
            keyCode = 0;
            return;
        }
        if (GpdKeyMarksInputs(fl, true)) ctx_.state.InputsChanged = -1;
    };
    box.KeyPress += [this, &nb](int& key) {
        const GpdNumberField& fl = *nb.field;
        // A fraction meant in a whole-number box is told: the digits typed next must not run on.
        if (const FieldAttribute shown = ShownRange(fl); IsDecimalInWholeNumber(key, shown, Dec())) {
            key = 0;
            ctx_.dialogs.msgBox(WholeNumberMessage(shown, Dec()), MsgButtons::OK, MessageIcon::None);
            return;
        }
        // The filter may set key to 0. The typed character is kept so that the notice about a
        // wrong decimal separator can compare what was typed with what was let through.
        const int typed = key;
        // The keys may take a different number of decimals than the box keeps in a converted unit.
        // What is typed finer than that is rounded by LeaveNumber.
        const FieldAttribute keys = KeyRange(fl);
        FilterGpdKeyPress(fl, key, formhelpers::keyBoxOf(*nb.box), keys, ctx_.attributes[fl.limits], Dec());
        formhelpers::TellOtherSeparatorRefused(*nb.box, typed, key, keys.Decimals > 0, Dec());
        if (key != 0 && GpdKeyMarksInputs(fl, false)) ctx_.state.InputsChanged = -1;
    };
    box.Change += [this, &nb] {
        // A text put in by SetText came from the record. Storing it again would replace the exact
        // value with the one rounded for display.
        if (filling_) return;
        StoreNumber(nb);
    };
    box.setPasteHook([this, &nb](const std::string& text, int selStart, int selLength,
                                 const std::string& pasted) -> std::optional<forms::TextBox::PasteResult> {
        const GpdNumberField& fl = *nb.field;
        const FieldAttribute shown = KeyRange(fl);
        const FieldAttribute& own = ctx_.attributes[fl.limits];
        // A paste is run through the key filter as if it were typed character by character, and it
        // is taken whole or not at all. This way pasted text cannot get round the limits that
        // typing has to keep.
        const auto r = TypeAllOrNothing({text, selStart, selLength}, pasted, [&](int& key, const KeyBox& b) {
            FilterGpdKeyPress(fl, key, b, shown, own, Dec());
        });
        if (!r) {
            formhelpers::HoldPasteRefusal(*nb.box, pasted, shown.Decimals > 0, Dec());
            return std::nullopt;
        }
        ctx_.state.InputsChanged = -1;
        return forms::TextBox::PasteResult{r->text, r->selStart};
    });
}

void ProjectDataWindow::WireText(forms::TextBox& box, const GpdTextField& f)
{
    // No Change handler is wired here: what is typed stays in the box until Commit copies it into
    // the project. The attribute is copied into the handlers, so they do not depend on this local
    // variable.
    box.setMaxLength(f.maxLength);
    const TextFieldAttribute attr = ctx_.attributes[f.attribute];
    box.GotFocus += [this, &box, attr] {
        formhelpers::HighlightFocusedField(box, ctx_.colors, ctx_.screen);
        ctx_.links.ClearHints();
        if (ctx_.links.setPanelText) {
            ctx_.links.setPanelText(2, TextLengthHint(attr));
            ctx_.links.setPanelText(3, "Units: Text");
        }
    };
    box.LostFocus += [this, &box] {
        formhelpers::RestoreFieldColors(box, ctx_.colors);
        ctx_.links.ClearHints();
    };
    // Delete produces no key press, so a field that marks edits needs this second handler beside
    // the length filter.
    if (f.marksInputs)
        box.KeyDown += [this](int& keyCode, int) {
            if (keyCode == forms::Key::Delete) ctx_.state.InputsChanged = -1;
        };
    if (f.filtersLength)
        box.KeyPress += [this, &box, attr, marks = f.marksInputs](int& key) {
            formhelpers::FilterTextKeyPress(key, box, attr);
            if (key != 0 && marks) ctx_.state.InputsChanged = -1;
        };
}

void ProjectDataWindow::WireLocked(forms::TextBox& box)
{
    // Serves the two boxes whose text is set by the program, as when a value is picked in the help
    // window. The discharge type acts on a change at once through OnDischargeChanged, while the
    // system type is merely checked and reaches the record with Commit.
    box.setLocked(true);
    box.setMaxLength(40);
    const bool discharge = box.Name() == "txtPrimDisch";
    box.GotFocus += [this, &box, discharge] {
        formhelpers::HighlightFocusedField(box, ctx_.colors, ctx_.screen);
        ctx_.links.ClearHints();
        if (!ctx_.links.setPanelText) return;
        if (discharge) {
            ctx_.links.setPanelText(3, "Units: Text");
        } else {
            ctx_.links.setPanelText(2, TextLengthHint(ctx_.attributes[TextField::SprinklerSystemType]));
            ctx_.links.setPanelText(3, "Units: None");
        }
    };
    box.LostFocus += [this, &box] {
        formhelpers::RestoreFieldColors(box, ctx_.colors);
        ctx_.links.ClearHints();
    };
    if (discharge) {
        box.Change += [this] { OnDischargeChanged(); };
    } else {
        box.KeyDown += [this](int& keyCode, int) {
            if (keyCode == forms::Key::Delete) ctx_.state.InputsChanged = -1;
        };
        box.KeyPress += [this](int& key) {
            if (key != 0) ctx_.state.InputsChanged = -1;
        };
        box.Change += [this, &box] {
            const std::string t = Trim(box.Text());
            // Clearing the text may raise Change once more. The test for an empty text ends that
            // second round, and it also lets a project without a system type show a blank box.
            if (t != "Wet" && t != "Dry" && !box.Text().empty()) box.setText("");
        };
    }
}

// ---------------------------------------------------------------------------
// Lifecycle

void ProjectDataWindow::Open()
{
    // Asked before the window is shown, because showing it loads the form and the answer would
    // then be true in either case.
    const bool fresh = !form_.isLoaded();
    ShowDataWindow(form_, ctx_.mdiHost, ctx_.links, *viewPort_, *vp_.view);
    // Loaded afresh, it takes the keys in its first box: the box an earlier
    // project left the focus in, given back as the window shows again, is no
    // choice for this one.
    if (fresh) FocusField(GpdPages()[0].firstField);
}

void ProjectDataWindow::OnLoad()
{
    // While this is set, the tab change below moves no focus and the unit changes write no hints.
    loading_ = true;
    // Filling the window is no edit, so the flag is noted here and put back at the end, whatever
    // the handlers did to it in between.
    const std::int16_t inputsChanged = ctx_.state.InputsChanged;
    wasDeactivated_ = false;
    tabMain_->setTab(0);
    ctx_.links.HelpContext(11);
    {
        // The window's own unit changes are no choice of the user's.
        ++refreshing_;
        // Three steps, where the later one wins: the table's base unit, the unit of the current
        // unit system, then the unit this project remembers. Starting from the base unit keeps a
        // unit chosen for the project shown before from lingering.
        for (std::size_t i = 0; i < selectors_.size(); ++i) {
            selectors_[i]->setDimsoUnits(GpdSelectors()[i].baseUnit);
            selectors_[i]->ConvertGroup(ctx_.state.UnitSystem);
        }
        ApplyRememberedUnits();
        --refreshing_;
    }
    // A project without an exterior hose flow opens with 500 gpm.
    if (ctx_.project.SystemData.ExteriorHoseFlow == 0) ctx_.project.SystemData.ExteriorHoseFlow = 500;
    // Comes after the units and the default flow are settled. The 500 was written straight into
    // the record, so its box shows it through this drawing.
    Refill();
    if (viewPort_) viewPort_->SetUpViewPort();
    if (ctx_.colorHandler) ctx_.colorHandler->SetFormColorsCLASS(form_);
    // The colour handler has just recoloured the form, so the tint of the calculated boxes has to
    // be set after it.
    for (const char* name : {"txtCalculatedResidualPressure", "txtCalculatedFlowRate"})
        Box(name)->setBackColor(forms::rgb(255, 255, 225));
    if (ctx_.links.joinUnitSwitchList) ctx_.links.joinUnitSwitchList(this);
    ctx_.state.InputsChanged = inputsChanged;
    loading_ = false;
}

void ProjectDataWindow::OnActivate()
{
    if (ctx_.links.setActiveUnitSwitchWindow) ctx_.links.setActiveUnitSwitchWindow(this);
    // True from a load up to the first deactivation. Coming back from another window later leaves
    // the page and the focus where the user had them.
    if (!wasDeactivated_) {
        tabMain_->setTab(0);
        // Freshly opened, the window takes the keys in its first box (unless a
        // click has already chosen a box).
        const forms::Control* at = form_.ActiveControl();
        if (!at || at->kind() != forms::ControlKind::TextBox) FocusField(GpdPages()[0].firstField);
    }
    ctx_.links.HelpContext(GpdHelpContext(tabMain_->Tab()));
}

// Commits what the boxes hold and then draws the numbers from the record again. A half-typed
// number that was not stored gives way to the value the record really has.
void ProjectDataWindow::OnDeactivate()
{
    wasDeactivated_ = true;
    Commit();
    DrawNumbers();
}

// The texts must be committed before the working copy is written, or the copy would lack what was
// typed since the last commit. The placement is saved while the form still exists.
void ProjectDataWindow::OnQueryUnload()
{
    Commit();
    if (ctx_.links.writeWorkingCopy) ctx_.links.writeWorkingCopy();
    if (ctx_.links.savePlacement) ctx_.links.savePlacement(form_);
    if (ctx_.links.leaveUnitSwitchList) ctx_.links.leaveUnitSwitchList(this);
}

// Sets each selector to the unit the project remembers for its slot. An empty name means nothing
// is remembered and leaves the unit as it is, as does a selector without a slot. The caller raises
// refreshing_ around this.
void ProjectDataWindow::ApplyRememberedUnits()
{
    for (std::size_t i = 0; i < selectors_.size(); ++i) {
        const GpdUnitSlot slot = GpdSelectors()[i].unitSlot;
        if (slot == GpdUnitSlot::None) continue;
        const std::string& u = ctx_.project.ProjectDataUnitNames[static_cast<std::size_t>(slot)];
        if (!u.empty()) selectors_[i]->setDimsoUnits(u);
    }
}

// ---------------------------------------------------------------------------
// Records and boxes

void ProjectDataWindow::SetText(forms::TextBox& box, const std::string& text)
{
    // A counter and not a flag, so that a nested call does not lift the guard of the outer one.
    // The Change handlers of the numeric boxes store nothing while it is above 0.
    ++filling_;
    box.setText(text);
    --filling_;
}

void ProjectDataWindow::Refill()
{
    FillTexts();
    DrawNumbers();
}

void ProjectDataWindow::FillTexts()
{
    Project& p = ctx_.project;
    for (const GpdTextField& f : GpdTextFields()) {
        forms::TextBox* b = Box(f.box);
        if (!b) continue;
        std::string t = f.get(p);
        // Today's date goes into the box alone; the record receives it with the next Commit.
        if (std::string_view(f.box) == "txtProjectDate" && t.empty()) t = Today();
        SetText(*b, t);
    }
    // A value other than 0 shows as ticked, and Commit writes a tick as 1. A record holding -1
    // therefore comes back as 1.
    for (const GpdCheckField& c : GpdCheckFields())
        if (auto* chk = Check(c.box)) chk->setValue(c.member(p) != 0 ? 1 : 0);
    // A project that holds no discharge type is a sprinkler project: the box
    // shows its design text, not the type of the project shown before.
    const std::string discharge = ShownText(p.SystemData.PrimaryTypeOfDischarge.str());
    // The Change this raises runs OnDischargeChanged, which stores the type and passes the wording
    // on to the open followers.
    Box("txtPrimDisch")->setText(discharge.empty() ? "Sprinkler" : discharge);
    SetText(*Box("txtSprinklerSystemType"), ShownText(p.SystemData.SprinklerSystemType.str()));
    // Set here as well, so the captions do not depend on a Change having come. A type that was
    // refused has left the box empty, and that gives the sprinkler wording.
    SetDischargeWording(Trim(Box("txtPrimDisch")->Text()) == "Hose");
}

// Converts a record value into the unit its selector shows: 100 in a field kept in ft² reads about
// 9.29 with the selector on m². A field without a selector is shown as it is stored. ToBase is the
// way back.
double ProjectDataWindow::ToShown(const GpdNumberField& f, double base) const
{
    if (f.selector < 0) return base;
    return selectors_[static_cast<std::size_t>(f.selector)]->ConvertFrom(f.baseUnit, base);
}

double ProjectDataWindow::ToBase(const GpdNumberField& f, double shown) const
{
    if (f.selector < 0) return shown;
    return selectors_[static_cast<std::size_t>(f.selector)]->ConvertTo(f.baseUnit, shown);
}

// Compares unit names, so it is false for a field without a selector and for one shown in the
// record's own unit.
bool ProjectDataWindow::ShowsOtherUnit(const GpdNumberField& f) const
{
    return f.selector >= 0 && selectors_[static_cast<std::size_t>(f.selector)]->DimsoUnits() != f.baseUnit;
}

// Gives 0 in the record's own unit, where the display format alone settles the decimals.
int ProjectDataWindow::KeptDecimals(const GpdNumberField& f) const
{
    return ShowsOtherUnit(f) ? ShownRange(f).Decimals : 0;
}

// The range the key filter works with. It differs from ShownRange in the decimals alone, and a
// whole-number field stays at 0 so that its keys go on refusing a separator.
FieldAttribute ProjectDataWindow::KeyRange(const GpdNumberField& f) const
{
    FieldAttribute a = ShownRange(f);
    if (a.Decimals > 0) a.Decimals = DecimalsTakenByKeys(a.Decimals, ShowsOtherUnit(f));
    return a;
}

// The field's limits and decimals in the unit on show. The conversion reads the stored attribute
// and writes to a copy, so switching units back and forth adds up no rounding in the limits.
FieldAttribute ProjectDataWindow::ShownRange(const GpdNumberField& f) const
{
    FieldAttribute a = ctx_.attributes[f.limits];
    if (f.selector < 0) return a;
    const Dimso& selector = *selectors_[static_cast<std::size_t>(f.selector)];
    ConvertFieldRangeToDisplayUnits(selector, f.baseUnit, ctx_.attributes[f.limits], a);
    // A box whose display shows decimals keeps a fraction of its unit in the record.
    if (GpdFormatShowsDecimals(f)) WidenWholeNumberDecimals(selector, f.baseUnit, a);
    return a;
}

// Draws the record's value and remembers the drawn text with the unrounded number. Suppose 1500
// ft² shows as 139.4 m²: read back, that text would give about 1500.49, but Held returns 1500 as
// long as the text is the same. The text is taken from the box, so the comparison uses what the
// box really holds.
void ProjectDataWindow::DrawNumber(const NumberBox& nb)
{
    if (!nb.box) return;
    const GpdNumberField& f = *nb.field;
    const double base = GetGpdValue(ctx_.project.SystemData, f.id);
    SetText(*nb.box, FormatGpdValue(f, ToShown(f, base), Dec(), KeptDecimals(f)));
    shown_.Remember(*nb.box, nb.box->Text(), base);
}

void ProjectDataWindow::DrawNumbers()
{
    for (const NumberBox& nb : numbers_) DrawNumber(nb);
}

// Turns the text of a box into a record value after each edit. Text that yields no value leaves
// the record alone and stays in the box, so a number can pass through incomplete states while it
// is typed.
void ProjectDataWindow::StoreNumber(const NumberBox& nb)
{
    const GpdNumberField& f = *nb.field;
    const std::string text = nb.box->Text();
    // The text the box was given (an edit undone, the same text typed again) is the record's value as it was.
    const std::optional<double> held = shown_.Held(*nb.box);
    const auto value = held ? held : GpdValueToStore(f, text, Dec(), [&](double v) { return ToBase(f, v); });
    if (f.keys == GpdKeys::Cost) {
        // Hours and costs hold no text that is not a number within their limits.
        const FieldAttribute& a = ctx_.attributes[f.limits];
        const auto n = ParseLocaleNumber(Trim(text), Dec());
        // The limits are floats, so the number is narrowed before it is compared. As a double,
        // 999.99 is larger than the float 999.99, which is 999.98999..., and would be refused at
        // its own maximum. An empty text does not count as bad.
        const bool bad =
            !Trim(text).empty() && (!n || static_cast<float>(*n) < a.Min || static_cast<float>(*n) > a.Max);
        if (bad && f.id != GpdNumber::LaborRate) {
            // Clearing the box may raise Change and bring this method back with an empty text. The
            // return then keeps the outer call from storing what it worked out from the old text.
            nb.box->setText("");
            return;
        }
    }
    if (!value) return;
    SetGpdValue(ctx_.project.SystemData, f.id, *value);
    // The free slots take the new default along with the record, so this must come after the value
    // is stored.
    if (f.id == GpdNumber::DefaultPipeMaterial)
        CopyDefaultMaterialToFreeSlots(ctx_.project, ctx_.session.ProjectReloaded);
    if (f.id == GpdNumber::MinimumDensity) ShareMinimumDensity();
}

void ProjectDataWindow::ShareMinimumDensity()
{
    // The records own the density: both hold what the user entered last, and
    // an open calculation window shows it, so no later commit brings back an older one.
    Project& p = ctx_.project;
    p.CalculationData.MinDesiredDensity = p.SystemData.MinimumDesiredDensity;
    if (ctx_.followers)
        for (ProjectDataFollower* w : ctx_.followers->Open())
            if (w->FollowerKind() == DischargeWindow::Calculation)
                w->ShowMinimumDesiredDensity(p.CalculationData.MinDesiredDensity);
}

// Finishes an edit when the focus goes: first rounding to the decimals the box keeps in a
// converted unit, then the minimum for fields that ask for it. Colours and hints are reset before
// the early returns, so they are restored in each case.
void ProjectDataWindow::LeaveNumber(const NumberBox& nb)
{
    const GpdNumberField& f = *nb.field;
    formhelpers::RestoreFieldColors(*nb.box, ctx_.colors);
    ctx_.links.ClearHints();
    // A box left as it was given holds the record's value: nobody typed a value to set or round.
    if (shown_.Held(*nb.box)) return;
    // A value typed finer than the box keeps is rounded to it, never cut.
    if (ShowsOtherUnit(f)) {
        const auto typed = ParseLocaleNumber(Trim(nb.box->Text()), Dec());
        const int kept = ShownRange(f).Decimals;
        if (typed && kept > 0 && RoundToDecimals(*typed, kept) != *typed) {
            // Set without the filling guard, so that Change stores the rounded number too. With
            // two decimals kept, 12.347 becomes 12.35 in the box and is converted from there for
            // the record.
            nb.box->setText(FormatGpdValue(f, RoundToDecimals(*typed, kept), Dec(), KeptDecimals(f)));
        }
    }
    if (!f.raiseToMinimum) return;
    const FieldAttribute shown = ShownRange(f);
    // An empty box counts as 0. The minimum is already as the box shows it.
    const auto n = ParseLocaleNumber(Trim(nb.box->Text()), Dec());
    // The empty second limit means no maximum is tested here. No result means the value may stay.
    const auto limit =
        formhelpers::ValueSetToLimit(n ? *n : 0.0, ShownLimit(f, shown.Min, true, KeptDecimals(f)), {}, -1);
    if (!limit) return;
    const double min = limit->shown;
    ctx_.dialogs.msgBox(limit->message, MsgButtons::OK, MessageIcon::None);
    // The minimum as the box shows it is what the record gets.
    SetGpdValue(ctx_.project.SystemData, f.id, f.selector >= 0 ? ToBase(f, min) : min);
    if (f.id == GpdNumber::DefaultPipeMaterial)
        CopyDefaultMaterialToFreeSlots(ctx_.project, ctx_.session.ProjectReloaded);
    if (f.id == GpdNumber::MinimumDensity) ShareMinimumDensity();
    // The record was written directly above, so the text goes in under the guard. Remembering it
    // with the record's value lets the next leave return early instead of giving the message
    // again.
    SetText(*nb.box, FormatGpdValue(f, min, Dec(), KeptDecimals(f)));
    shown_.Remember(*nb.box, nb.box->Text(), GetGpdValue(ctx_.project.SystemData, f.id));
    // Focus returns to the box with its text selected, so the user can type another value over the
    // minimum.
    nb.box->SetFocus();
    formhelpers::HighlightFocusedField(*nb.box, ctx_.colors, ctx_.screen);
    nb.box->setSelStart(0);
    // The text is UTF-8 and the selection counts characters, so the length in bytes would not do.
    nb.box->setSelLength(static_cast<int>(Utf8Length(nb.box->Text())));
}

// Copies into the project what is not stored as it is typed: texts, check boxes and the two locked
// boxes. Numbers are missing here because StoreNumber has already put them into the record.
void ProjectDataWindow::Commit()
{
    Project& p = ctx_.project;
    for (const GpdTextField& f : GpdTextFields())
        if (forms::TextBox* b = Box(f.box)) f.set(p, b->Text());
    for (const GpdCheckField& c : GpdCheckFields())
        if (auto* chk = Check(c.box)) c.member(p) = chk->Value() == 1 ? 1 : 0;
    // The version is stamped with each commit, so merely switching to another window sets it as
    // well.
    p.ProjectHeader.ProgramVersion = ProgramVersionNumber();
    p.SystemData.PrimaryTypeOfDischarge = Trim(Box("txtPrimDisch")->Text());
    p.SystemData.SprinklerSystemType = Trim(Box("txtSprinklerSystemType")->Text());
    ShareMinimumDensity();
    if (ctx_.followers)
        for (ProjectDataFollower* w : ctx_.followers->Open())
            if (w->FollowerKind() == DischargeWindow::PipeData) w->RefreshTotalSprinklerArea();
}

// ---------------------------------------------------------------------------
// Units

void ProjectDataWindow::OnSelectorChanged(int selector)
{
    // Runs after a selector took another unit, whether by the user's choice, a unit switch or the
    // load. It may remember the unit, then redraws the boxes that use this selector.
    const GpdSelector& s = GpdSelectors()[static_cast<std::size_t>(selector)];
    Dimso& d = *selectors_[static_cast<std::size_t>(selector)];
    // Either the window itself or the program as a whole may be refreshing. A user's choice is
    // remembered, the load's changes are not, and a save or a unit switch in progress is
    // remembered in spite of a refresh.
    const bool refreshing = refreshing_ > 0 || ctx_.flags.UnitsRefreshing != 0;
    if (s.unitSlot != GpdUnitSlot::None &&
        RememberUnitAfterChange(ctx_.session.SavingProject, ctx_.flags.UnitSwitchInProgress != 0, refreshing))
        ctx_.project.ProjectDataUnitNames[static_cast<std::size_t>(s.unitSlot)] = d.DimsoUnits();
    // The boxes are drawn from the records in the new unit.
    for (const NumberBox& nb : numbers_)
        if (nb.field->selector == selector) DrawNumber(nb);
    if (loading_) return;
    // If the focused box uses this selector, its hint still names the range and unit from before
    // the change, so it is written anew.
    if (const NumberBox* nb = NumberOf(form_.ActiveControl()); nb && nb->field->selector == selector)
        ShowNumberHints(*nb);
}

// Changes the selectors to the group one by one, then redraws the boxes once more, which includes
// those whose selector kept its unit.
void ProjectDataWindow::ConvertSelectors(int group)
{
    for (Dimso* d : selectors_) d->ConvertGroup(group);
    DrawNumbers();
}

// The group is not needed: the boxes are drawn in whatever unit their selectors hold at the
// moment.
void ProjectDataWindow::ShowInUnitGroup(int) { DrawNumbers(); }

// Takes psi and gpm whatever the selectors show, since these are the record's units; DrawNumber
// converts for display. Indexing numbers_ by the enum relies on its being in enum order.
void ProjectDataWindow::ShowCalculatedDemand(double psi, double gpm)
{
    ctx_.project.SystemData.CalculatedResidualPressure = static_cast<float>(psi);
    ctx_.project.SystemData.CalculatedFlowRate = static_cast<float>(gpm);
    DrawNumber(numbers_[static_cast<std::size_t>(GpdNumber::CalculatedPressure)]);
    DrawNumber(numbers_[static_cast<std::size_t>(GpdNumber::CalculatedFlow)]);
}

// Takes the value in the record's unit and writes both records itself. It does not go through
// ShareMinimumDensity, so the followers get no call back from here.
void ProjectDataWindow::ShowMinimumDesiredDensity(double gpmPerSquareFoot)
{
    const float d = static_cast<float>(gpmPerSquareFoot);
    ctx_.project.SystemData.MinimumDesiredDensity = d;
    ctx_.project.CalculationData.MinDesiredDensity = d;
    DrawNumber(numbers_[static_cast<std::size_t>(GpdNumber::MinimumDensity)]);
}

void ProjectDataWindow::TakeFocusAfterUnitSwitch()
{
    // Show is used to bring an open window forward. The test keeps a unit switch from opening one
    // that is hidden.
    if (form_.Visible()) form_.Show();
}

// ---------------------------------------------------------------------------
// Hints

void ProjectDataWindow::ShowNumberHints(const NumberBox& nb)
{
    // Fills panel 2 with what the box accepts and panel 3 with the unit. The material number has
    // no range hint; it shows the text length of its field instead.
    if (!ctx_.links.setPanelText) return;
    const GpdNumberField& f = *nb.field;
    if (f.keys == GpdKeys::Material) {
        ctx_.links.setPanelText(2, TextLengthHint(ctx_.attributes[TextField::DefaultPipeMaterial]));
        ctx_.links.setPanelText(3, "Units: None");
        return;
    }
    FieldAttribute range = ShownRange(f);
    // Leaving raises a value below the minimum as the box shows it, and a
    // temperature takes no minus sign: the hint names what the box takes.
    if (f.raiseToMinimum) range.Min = static_cast<float>(ShownLimit(f, range.Min, true, KeptDecimals(f)));
    // A minimum of 0 °F would read about -17.8 in °C; the hint then names 0, because the box takes
    // no minus sign.
    if (f.keys == GpdKeys::Temperature) range.Min = std::max(0.0f, range.Min);
    ctx_.links.setPanelText(2, NumericRangeHint(range, Dec()));
    std::string units;
    switch (f.id) {
    case GpdNumber::LaborRate: units = "$/hr"; break;
    case GpdNumber::OtherLaborHours: units = "Hours"; break;
    case GpdNumber::OtherMaterialCosts: units = "Dollars"; break;
    default: units = f.selector >= 0 ? selectors_[static_cast<std::size_t>(f.selector)]->DimsoUnits() : ""; break;
    }
    ctx_.links.setPanelText(3, "Units: " + units);
}

// ---------------------------------------------------------------------------
// Discharge type

void ProjectDataWindow::OnDischargeChanged()
{
    forms::TextBox& box = *Box("txtPrimDisch");
    const std::string t = Trim(box.Text());
    if (!IsDischargeType(t)) {
        // Clearing the box may bring this handler back with an empty text; the test above keeps
        // that second call from clearing it again.
        if (!box.Text().empty()) box.setText("");
        return;
    }
    ctx_.project.SystemData.PrimaryTypeOfDischarge = t;
    SetDischargeWording(t == "Hose");
    if (ctx_.followers)
        for (ProjectDataFollower* w : ctx_.followers->Open()) w->SetDischargeWording(t == "Hose");
}

// The caption table serves several windows, so rows for the others are passed over, as are
// captions whose label is not on this window.
void ProjectDataWindow::SetDischargeWording(bool hose)
{
    for (const DischargeCaption& c : DischargeCaptions())
        if (c.window == DischargeWindow::ProjectData)
            if (forms::Label* l = LabelNamed(c.control)) l->setCaption(hose ? c.hose : c.sprinkler);
}

// ---------------------------------------------------------------------------
// Commands and help

void ProjectDataWindow::PostCommand(const std::string& word)
{
    // Commands arrive as words, and a word not listed here does nothing. "Put" commits before it
    // writes the working copy, for the same reason as unloading does. The help command reads
    // HelpTopicKey and HelpPickedValue, which have to be set before it is sent.
    if (word == "Put") {
        Commit();
        if (ctx_.links.writeWorkingCopy) ctx_.links.writeWorkingCopy();
    } else if (word == "UpdateGPDFromHelpWindow") {
        UpdateFromHelpWindow(HelpTopicKey, HelpPickedValue);
    } else if (word == "Get Minimum Desired Density") {
        ctx_.project.CalculationData.MinDesiredDensity = ctx_.project.SystemData.MinimumDesiredDensity;
    }
}

// Puts a picked value into the box that belongs to the key and gives that box the focus. A key
// that fills no box changes nothing. For a numeric box the pick is read in the unit the box shows.
void ProjectDataWindow::UpdateFromHelpWindow(const std::string& key, std::string& pickedValue)
{
    if (const char* target = GpdHelpPickTarget(key)) {
        if (forms::TextBox* b = Box(target)) {
            b->setText(Trim(pickedValue));
            if (const NumberBox* nb = NumberOf(b)) {
                StoreNumber(*nb);
                // The pick is the value: leaving the box or a save keeps it, not the box's rounding of it.
                shown_.Remember(*b, b->Text(), GetGpdValue(ctx_.project.SystemData, nb->field->id));
            }
            b->SetFocus();
        }
    }
    // The picked value is used up even when the key has no box, so a later command cannot apply it
    // again.
    pickedValue.clear();
}

// Looks up the row of the clicked button and sends a request with the box's text, its place on the
// screen and this window as the receiver of the answer.
void ProjectDataWindow::AskForHelp(const std::string& button)
{
    if (!ctx_.help) return;
    for (const GpdHelpButton& b : GpdHelpButtons()) {
        if (button != b.button) continue;
        forms::TextBox* box = Box(b.field, b.index);
        if (!box) return;
        HelpRequest r;
        r.key = b.key;
        r.text = box->Text();
        // The request holds a plain pointer to this window. The answer comes through
        // ApplyHelpValue, ShownUnit and HelpClosed, so the window must outlive the request.
        r.reply = this;
        r.boxName = b.field;
        r.boxIndex = b.index;
        // The std::string is needed: comparing two const char* would compare addresses and not the
        // names.
        r.density = b.field == std::string("txtMinimumDesiredDensity");
        // The help window goes below the field.
        if (QWidget* w = box->widget()) {
            const QPoint at = w->mapToGlobal(QPoint(0, 0));
            r.anchorLeft = at.x();
            r.anchorTop = at.y();
            r.anchorWidth = w->width();
            r.anchorHeight = w->height();
        }
        ctx_.help->Request(r);
        return;
    }
}

void ProjectDataWindow::ApplyHelpValue(const HelpRequest& request, const std::string& value)
{
    // Works on a copy, because UpdateFromHelpWindow clears the string it is given.
    std::string picked = value;
    UpdateFromHelpWindow(request.key, picked);
}

// Gives an empty text when the box is not a numeric one or has no selector. An unknown box ends
// there too, as NumberOf accepts null.
std::string ProjectDataWindow::ShownUnit(const HelpRequest& request) const
{
    const NumberBox* nb = NumberOf(Box(request.boxName, request.boxIndex));
    if (!nb || nb->field->selector < 0) return {};
    return selectors_[static_cast<std::size_t>(nb->field->selector)]->DimsoUnits();
}

void ProjectDataWindow::HelpClosed(const HelpRequest& request)
{
    if (forms::TextBox* b = Box(request.boxName, request.boxIndex); b && form_.Visible()) b->SetFocus();
}

// Takes the factor in the record's unit and narrows it to the float the record holds. The box is
// then drawn through its selector, so a converted unit shows the converted number.
void ProjectDataWindow::StoreCalculatedKFactor(double k)
{
    ctx_.project.SystemData.DefaultKFactor = static_cast<float>(k);
    DrawNumber(numbers_[static_cast<std::size_t>(GpdNumber::DefaultKFactor)]);
}

// ---------------------------------------------------------------------------
// Keys and pages

void ProjectDataWindow::OnKeyDown(int& keyCode, int& shift)
{
    // The links are offered the key ahead of the window's own navigation, which then acts on the
    // focus-move keys alone.
    ctx_.links.OfferKeyDown(keyCode, shift);
    if (!IsFocusMoveKey(keyCode, shift)) return;
    forms::Control* active = form_.ActiveControl();
    if (!active || active->kind() != forms::ControlKind::TextBox) return;
    const GpdNeighbourRow* row = FindGpdNeighbours(tabMain_->Tab(), active->Name(), active->Index());
    if (!row) return;
    // Owns the targets until the key has been handled, since FocusNeighbours holds plain pointers.
    // Each target has its own allocation, so growth of the vector does not move those already
    // handed out.
    std::vector<std::unique_ptr<formhelpers::ControlFocusTarget>> targets;
    const auto target = [&](const GpdBoxRef& r) -> FocusTarget* {
        forms::TextBox* b = Box(r.name, r.index);
        if (!b) return nullptr;
        targets.push_back(std::make_unique<formhelpers::ControlFocusTarget>(*b));
        return targets.back().get();
    };
    FocusNeighbours n;
    n.left = target(row->left);
    n.right = target(row->right);
    n.up = target(row->up);
    n.down = target(row->down);
    n.enter = target(row->enter);
    formhelpers::HandleFocusMoveKey(active, keyCode, shift, n);
}

void ProjectDataWindow::OnKeyPress(int& charCode)
{
    const forms::Control* active = form_.ActiveControl();
    // With no active control, or one of another sort, the kind stays Other.
    FocusControlKind kind = FocusControlKind::Other;
    if (active && active->kind() == forms::ControlKind::TextBox) kind = FocusControlKind::TextBox;
    if (active && active->kind() == forms::ControlKind::ComboBox) kind = FocusControlKind::ComboBox;
    SwallowEnterKey(charCode, kind);
}

void ProjectDataWindow::OnTabClick()
{
    // OnLoad chooses the first page and the help context itself, so a click event raised meanwhile
    // must not move the focus.
    if (loading_) return;
    const int tab = tabMain_->Tab();
    if (tab < 0 || tab > 4) return;
    FocusField(GpdPages()[static_cast<std::size_t>(tab)].firstField);
    ctx_.links.HelpContext(GpdPages()[static_cast<std::size_t>(tab)].helpContext);
}

// Does nothing for an unknown box or while the form is hidden, so callers need no test of their
// own.
void ProjectDataWindow::FocusField(const std::string& name, int index)
{
    if (forms::TextBox* b = Box(name, index); b && form_.Visible()) b->SetFocus();
}

// ---------------------------------------------------------------------------
// Lookups

forms::TextBox* ProjectDataWindow::Box(const std::string& name, int index) const
{
    // A name and index that were not laid out give null, and callers that take names from a table
    // test for it.
    auto it = boxes_.find({name, index});
    return it == boxes_.end() ? nullptr : it->second;
}

forms::Label* ProjectDataWindow::LabelNamed(const std::string& name) const
{
    auto it = labels_.find(name);
    return it == labels_.end() ? nullptr : it->second;
}

Dimso* ProjectDataWindow::Selector(const std::string& name) const
{
    const int i = FindGpdSelector(name);
    return i < 0 ? nullptr : selectors_[static_cast<std::size_t>(i)];
}

forms::CheckBox* ProjectDataWindow::Check(const std::string& name) const
{
    auto it = checks_.find(name);
    return it == checks_.end() ? nullptr : it->second;
}

forms::ImageButton* ProjectDataWindow::HelpButton(const std::string& name) const
{
    auto it = helpButtons_.find(name);
    return it == helpButtons_.end() ? nullptr : it->second;
}

// Finds the numeric field of a control by comparing addresses, and gives null for text boxes and
// for no control. The result points into numbers_ and holds as long as that list is not rebuilt.
const ProjectDataWindow::NumberBox* ProjectDataWindow::NumberOf(const forms::Control* c) const
{
    if (!c) return nullptr;
    for (const NumberBox& nb : numbers_)
        if (nb.box == c) return &nb;
    return nullptr;
}

}  // namespace quella
