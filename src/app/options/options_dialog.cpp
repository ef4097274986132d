/*
 * Runs the dialog for general options, text colours and the main window's background.
 * BuildControls makes the controls and wires their events, OnLoad fills them from the settings,
 * and unloading writes the general options back unless Cancel has set its flag. Colours and
 * background have Apply buttons of their own, and an enabled button also marks that there is
 * something to store, which OK relies on. The rest of the program is reached through the callbacks
 * in links_, each tested before it is called.
 */
#include "app/options/options_dialog.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <exception>

#include "app/shell/background.h"
#include "app/shell/options_defaults.h"
#include "formhelpers/fieldfilters.h"
#include "formhelpers/formplacement.h"
#include "platform/forms/keys.h"
#include "platform/forms/ole_color.h"
#include "platform/forms/screen.h"
#include "platform/forms/twips.h"
#include "platform/pictures/picture_file.h"
#include "project/numbers.h"
#include "project/paths.h"

namespace quella {

namespace {

// Section names in the settings. Values already stored are found under these spellings, so a
// change here would lose them.
constexpr const char* kOptions = "Options";
constexpr const char* kMisc = "Miscellaneous";
constexpr const char* kAutoFixedTitle = "Set Autosized diameters to fixed sizes?";
constexpr const char* kAutoFixedText =
    "This will change all Autosized calculated pipe diameters to fixed diameters.  This may make calculations run "
    "faster and/or converge.  Note that this will cause error messages to appear if any Autosize diameters have not "
    "been calculated and are set to 0.  Do you want to continue?";
// OnLoad builds the same texts to find the stored count in the list, and WriteOptionsToIni stores
// the first two characters, so each entry has to begin with its number.
constexpr const char* kPipeItems[] = {"3",           "4", "5",  "6 (640x480)",   "7",
                                      "8 (800x600)", "9", "10", "11 (1024x768)", "12"};
constexpr int kMaxRecentFiles = 20;

// Hands the control to the store and returns a plain pointer to it. The pointer stays good while
// the store grows, since the vector then moves the owning pointers and not the controls. The order
// of the store is the order of creation, which the destructor relies on.
template <class T>
T* keep(std::vector<std::unique_ptr<forms::Control>>& store, std::unique_ptr<T> c)
{
    T* raw = c.get();
    store.push_back(std::move(c));
    return raw;
}

// Turns a place given in twips into pixels for the colour pickers, which are placed through Qt
// directly and not through Move.
QRect pixelRect(double left, double top, double width, double height)
{
    return QRect(forms::pixelsFromTwipsX(left), forms::pixelsFromTwipsY(top), forms::pixelsFromTwipsX(width),
                 forms::pixelsFromTwipsY(height));
}

// A monitor drawn for the preview to sit in: its screen is where the preview lies.
QPixmap MonitorPicture(int w, int h, const QRect& screen)
{
    QPixmap p(w, h);
    // A new pixmap's contents are undefined, so it is cleared before drawing; what the monitor
    // does not cover stays see-through.
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QColor(60, 60, 60));
    g.setBrush(QColor(200, 200, 196));
    // The case reaches 10 pixels past the screen at the top, left and right and 16 below (26 -
    // 10), which leaves room for the green lamp at the bottom right.
    const QRect body(screen.left() - 10, screen.top() - 10, screen.width() + 20, screen.height() + 26);
    g.drawRoundedRect(body, 6, 6);
    g.setBrush(QColor(20, 20, 20));
    g.drawRect(screen.adjusted(-2, -2, 1, 1));
    // QRect::bottom() is the last row inside the rectangle, so the stand starts one row further
    // down.
    const int standTop = body.bottom() + 1;
    g.setBrush(QColor(170, 170, 166));
    g.drawRect(body.center().x() - 12, standTop, 24, 8);
    g.drawRoundedRect(body.center().x() - 40, standTop + 8, 80, 8, 3, 3);
    g.setBrush(QColor(90, 200, 90));
    g.drawEllipse(QPoint(body.right() - 10, body.bottom() - 8), 2, 2);
    return p;
}

}  // namespace

// Searches the defaults table for the key and returns the value of the first match. A key that is
// not in the table gives an empty text.
std::string OptionDefaultValue(const std::string& key)
{
    for (const auto& d : OptionDefaultsTable())
        if (key == d.key) return d.value;
    return {};
}

OptionsDialog::OptionsDialog(forms::Screen& screen, DialogService& dialogs, ProfileAccessorBase& settings,
                             ColorHandler& colors, ColorPickerShared& pickerShared, const ProgramState& state,
                             Project& project, Links links)
    : screen_(screen),
      dialogs_(dialogs),
      settings_(settings),
      colors_(colors),
      pickerShared_(pickerShared),
      state_(state),
      project_(project),
      links_(std::move(links)),
      form_(screen, "frmOptions")
{
    // Both colours get a usable value before the controls exist, because DrawPreview reads them.
    // MyDataGet replaces them with the stored ones when the form loads.
    fvLastCustomBackgroundColor = kAppWorkspaceColor;
    previewBackColor_ = kAppWorkspaceColor;
    BuildControls();
}

OptionsDialog::~OptionsDialog()
{
    // The two arrays sit on the Background tab, whose tab control belongs to controls_, so they go
    // before that store is emptied. Emptying it from the back then removes the controls in reverse
    // order of creation.
    optPictureOrColor_.reset();
    lblColTitleArray_.reset();
    // Children before the containers they sit on.
    while (!controls_.empty()) controls_.pop_back();
}

// Makes each container before the controls on it, the order the destructor undoes. Places and
// sizes are in twips. The events are wired at the end, so texts and values set while building run
// none of this class's handlers.
void OptionsDialog::BuildControls()
{
    auto& c = controls_;
    form_.setCaption("Options");
    form_.setBorderStyle(forms::BorderStyle::FixedDialog);
    // Lets the form's KeyDown and KeyUp handlers see keys typed while one of its controls has the
    // focus.
    form_.setKeyPreview(true);
    // A twip is 1/1440 inch, so at 96 dots per inch 15 twips make a pixel and the dialog is 528 by
    // 360 pixels.
    form_.setClientSize(7920, 5400);
    if (QWidget* w = form_.widget()) {
        QFont f(QStringLiteral("MS Sans Serif"));
        f.setPointSizeF(8.25);
        f.setBold(true);
        w->setFont(f);
    }

    vp_ = formhelpers::AddViewPortControls(viewPortControls_, form_);
    vp_.port->Move(0, 0, 7920, 5400);
    vp_.view->Move(0, 0, 7920, 5400);
    viewPort_ =
        std::make_unique<formhelpers::ViewPortForm>(form_, *vp_.port, *vp_.view, *vp_.hBar, *vp_.vBar, *vp_.corner);
    // All content sits on this panel inside the view and not on the form itself, so the view port
    // can scroll it when the main window leaves less room than the dialog needs.
    optPanel_ = keep(c, std::make_unique<forms::PictureBox>(*vp_.view, "OptPanel"));
    optPanel_->Move(0, 0, 7920, 5400);
    tabOptions_ = keep(c, std::make_unique<forms::TabControl>(*optPanel_, "TabOptions"));
    tabOptions_->Move(120, 120, 7680, 4620);
    tabOptions_->AddTab("General Options");
    tabOptions_->AddTab("Colors");
    tabOptions_->AddTab("Background");
    cmdOK_ = keep(c, std::make_unique<forms::CommandButton>(*optPanel_, "cmdOKButton"));
    cmdOK_->setCaption("&OK");
    // Enter presses this button while a box may still have the focus, so LostFocus cannot be
    // counted on to tidy the text first; WriteOptionsToIni therefore checks the typed texts
    // itself.
    cmdOK_->setDefault(true);
    cmdOK_->Move(5280, 4860, 1155, 375);
    cmdCancel_ = keep(c, std::make_unique<forms::CommandButton>(*optPanel_, "cmdCancelButton"));
    cmdCancel_->setCaption("&Cancel");
    cmdCancel_->setCancel(true);
    cmdCancel_->Move(6600, 4860, 1155, 375);

    // ---- General Options
    forms::Container& general = tabOptions_->page(0);
    fraOptions_ = keep(c, std::make_unique<forms::Frame>(general, "fraOptions"));
    fraOptions_->setCaption("Options");
    fraOptions_->Move(120, 120, 7380, 4020);
    // Makes one check box on the options frame, so the places are relative to that frame. The
    // boxes are 255 twips high and stand directly under each other: 240, 495, 750 and so on to
    // 1515.
    auto check = [&](const char* name, const char* caption, double l, double t, double w) {
        auto* b = keep(c, std::make_unique<forms::CheckBox>(*fraOptions_, name));
        b->setCaption(caption);
        b->Move(l, t, w, 255);
        return b;
    };
    chkExplorer_ = check("chkExplorer", "Show Project Explorer at Startup", 240, 240, 6900);
    chkLoadTips_ = check("chkLoadTipsAtStartup", "Show Tips at Startup", 240, 495, 6900);
    chkOpenLast_ = check("chkOpenLastProject", "Start a new project upon opening program", 240, 750, 6900);
    chkToolbarTips_ = check("chkToolbarTips", "Show Toolbar Tips", 240, 1005, 6900);
    chkAutoLoad_ = check("chkAutoLoad", "New Projects Copy AUTOLOAD.QLW", 240, 1260, 6900);
    chkAutoSave_ = check("chkAutoSave", "Auto Save every", 240, 1515, 2280);
    txtAutoSave_ = keep(c, std::make_unique<forms::TextBox>(*fraOptions_, "txtAutoSave"));
    txtAutoSave_->Move(2580, 1470, 540, 315);
    // Three characters hold the largest interval AutoSaveMinutesText accepts, 999.
    txtAutoSave_->setMaxLength(3);
    auto* lblAutoSave = keep(c, std::make_unique<forms::Label>(*fraOptions_, "lblAutoSave"));
    lblAutoSave->setCaption("Minutes.");
    lblAutoSave->Move(3210, 1530, 1200, 255);
    auto* lblExplorer = keep(c, std::make_unique<forms::Label>(*fraOptions_, "lblProjectExplorer"));
    lblExplorer->setCaption("Double-clicking on a project in the Project Explorer will:");
    lblExplorer->Move(240, 1860, 6900, 255);
    optOpen_ = keep(c, std::make_unique<forms::OptionButton>(*fraOptions_, "optOpenProject"));
    optOpen_->setCaption("Open the Selected Project.");
    optOpen_->Move(480, 2100, 6600, 255);
    optExpand_ = keep(c, std::make_unique<forms::OptionButton>(*fraOptions_, "optExpandProject"));
    optExpand_->setCaption("Expand the Project so as to view more project information.");
    optExpand_->Move(480, 2340, 6600, 255);
    auto* lblMru = keep(c, std::make_unique<forms::Label>(*fraOptions_, "lblMostRecentlyUsedFiles"));
    lblMru->setCaption("Number of Items on the Most Recently Used Files List on the File Menu (20 Max):");
    lblMru->setWordWrap(true);
    lblMru->Move(240, 2640, 5700, 435);
    // This style takes typed text as well as a choice, which is why the box needs the KeyPress,
    // Change and LostFocus handlers below. The box for visible pipes is a plain list and needs
    // none.
    cmbMru_ = keep(c, std::make_unique<forms::ComboBox>(*fraOptions_, "cmbMostRecentlyUsedFiles", -1,
                                                        forms::ComboStyle::DropdownCombo));
    cmbMru_->Move(6120, 2640, 900, 315);
    // The list offers 1 to 20, but a typed 0 is accepted too; RecentFilesChanged only corrects
    // values below 0 or above 20.
    for (int i = 1; i <= kMaxRecentFiles; ++i) cmbMru_->AddItem(std::to_string(i));
    auto* lblPipes = keep(c, std::make_unique<forms::Label>(*fraOptions_, "lblNumOfPipesToShow"));
    lblPipes->setCaption("Visible Pipes on Enter/Edit Pipe Data:");
    lblPipes->Move(240, 3180, 3600, 255);
    cboPipes_ = keep(
        c, std::make_unique<forms::ComboBox>(*fraOptions_, "cboNumOfPipesToShow", -1, forms::ComboStyle::DropdownList));
    cboPipes_->Move(3900, 3120, 1800, 315);
    cmdAutoFixed_ = keep(c, std::make_unique<forms::CommandButton>(*fraOptions_, "cmdAutoFixed"));
    cmdAutoFixed_->setCaption("Set Autosized Pipes to Fixed");
    cmdAutoFixed_->Move(240, 3540, 3000, 375);

    // ---- Colors
    forms::Container& colorsPage = tabOptions_->page(1);
    auto* lblInstr = keep(c, std::make_unique<forms::Label>(colorsPage, "lblInstructions"));
    lblInstr->setCaption("Click on an item below to change its text color.");
    lblInstr->Move(240, 240, 6600, 255);
    fraColor1_ = keep(c, std::make_unique<forms::Frame>(colorsPage, "fraColor1"));
    fraColor1_->setCaption("Frame Title");
    fraColor1_->Move(240, 720, 3480, 2760);
    lblLabelText_ = keep(c, std::make_unique<forms::Label>(*fraColor1_, "lblLabelText"));
    lblLabelText_->setCaption("Label Text");
    lblLabelText_->Move(240, 420, 1800, 255);
    txtColor1_ = keep(c, std::make_unique<forms::TextBox>(*fraColor1_, "txtColor1"));
    txtColor1_->setText("Normal Text");
    // Locked, so the sample words cannot be edited while the box still shows its colours.
    txtColor1_->setLocked(true);
    txtColor1_->Move(240, 900, 2400, 315);
    chkColor1_ = keep(c, std::make_unique<forms::CheckBox>(*fraColor1_, "chkColor1"));
    chkColor1_->setCaption("CheckBox Text");
    chkColor1_->Move(240, 1500, 2400, 255);
    optColor1_ = keep(c, std::make_unique<forms::OptionButton>(*fraColor1_, "optColor1"));
    optColor1_->setCaption("Option Text");
    optColor1_->Move(240, 2040, 2400, 255);
    // Caption-less labels over the samples: a click on them picks the colour.
    auto overlay = [&](forms::Container& on, const char* name, double l, double t, double w, double h) {
        auto* o = keep(c, std::make_unique<forms::Label>(on, name));
        // An opaque label would hide the sample under it. Setting a colour makes it opaque again,
        // so KeepOverlaysTransparent repeats this after such changes.
        o->setOpaque(false);
        o->Move(l, t, w, h);
        return o;
    };
    // These three use the same places and sizes as the text box, check box and option button
    // above. Move a sample and its overlay together, or clicks miss it.
    txtColor_ = overlay(*fraColor1_, "txtColor", 240, 900, 2400, 315);
    chkColor_ = overlay(*fraColor1_, "chkColor", 240, 1500, 2400, 255);
    optColor_ = overlay(*fraColor1_, "optColor", 240, 2040, 2400, 255);
    // Lies on the page and not in the frame, because the frame's title is on its top edge: the
    // frame starts at 720 and this overlay at 690.
    fraColor_ = overlay(colorsPage, "fraColor", 300, 690, 1200, 255);
    lblHelpCaption_ = keep(c, std::make_unique<forms::Label>(colorsPage, "lblHelpCaption"));
    lblHelpCaption_->setCaption("Help Text");
    lblHelpCaption_->setBorder(true);
    lblHelpCaption_->setAlignment(forms::Alignment::Center);
    lblHelpCaption_->Move(4080, 840, 3000, 1080);
    lblHelpCaptionText_ = overlay(colorsPage, "lblHelpCaptionText", 5040, 1200, 1080, 360);
    cmdDefaultColors_ = keep(c, std::make_unique<forms::CommandButton>(colorsPage, "cmdDefaultColors"));
    cmdDefaultColors_->setCaption("&Show Default Colors");
    cmdDefaultColors_->Move(4080, 2400, 3000, 375);
    cmdApplyColors_ = keep(c, std::make_unique<forms::CommandButton>(colorsPage, "cmdApplyColors"));
    cmdApplyColors_->setCaption("&Apply Colors");
    cmdApplyColors_->Move(4080, 2940, 3000, 375);
    // The picker is given the page's widget as its Qt parent, which deletes it, so it is not put
    // into controls_. It stays hidden until a sample is clicked.
    cpkText_ = new ColorPicker(pickerShared_, colorsPage.clientWidget());
    cpkText_->setObjectName(QStringLiteral("cpkText"));
    cpkText_->setGeometry(pixelRect(4080, 2040, 900, 315));
    cpkText_->hide();

    // ---- Background
    forms::Container& bg = tabOptions_->page(2);
    picMonitor_ = keep(c, std::make_unique<forms::PictureBox>(bg, "picMonitor"));
    picMonitor_->Move(240, 240, 2880, 2520);
    picPreview_ = keep(c, std::make_unique<forms::PictureBox>(bg, "picPreview"));
    picPreview_->Move(495, 810, 2290, 1350);
    // The index is also the number stored in the settings and tested in BackgroundOption and
    // DrawPreview: 0 the default colour, 1 the custom colour, 2 the wallpaper. Reordering the
    // captions would change what stored values mean.
    optPictureOrColor_ = std::make_unique<forms::ControlArray<forms::OptionButton>>(bg, "optPictureOrColor");
    const char* optionCaptions[] = {"D&efault", "&Custom color:", "&Wallpaper"};
    for (int i = 0; i < 3; ++i) {
        auto& o = optPictureOrColor_->add(i);
        o.setCaption(optionCaptions[i]);
        o.Move(3480, 360 + 420 * i, 1500, 255);
    }
    lblCustomColor_ = keep(c, std::make_unique<forms::Label>(bg, "lblCustomColor"));
    lblCustomColor_->setCaption("Custom Color");
    lblCustomColor_->Move(5280, 780, 1260, 255);
    cpkOptions_ = new ColorPicker(pickerShared_, bg.clientWidget());
    cpkOptions_->setObjectName(QStringLiteral("cpkOptions"));
    cpkOptions_->setGeometry(pixelRect(6600, 720, 900, 315));
    cpkOptions_->show();
    lblColTitleArray_ = std::make_unique<forms::ControlArray<forms::Label>>(bg, "lblColTitle");
    auto& display = lblColTitleArray_->add(0);
    display.setCaption("&Display:");
    display.Move(3720, 1680, 1000, 255);
    auto& file = lblColTitleArray_->add(1);
    file.setCaption("&Filename:");
    file.Move(3720, 2100, 1000, 255);
    cboPlacement_ =
        keep(c, std::make_unique<forms::ComboBox>(bg, "cboCenterTileStretchFit", -1, forms::ComboStyle::DropdownList));
    cboPlacement_->Move(4800, 1620, 1800, 315);
    txtWallpaper_ = keep(c, std::make_unique<forms::TextBox>(bg, "txtWallpaperPicture"));
    txtWallpaper_->Move(4800, 2040, 2640, 315);
    cmdBrowse_ = keep(c, std::make_unique<forms::CommandButton>(bg, "cmdBrowseForPicture"));
    cmdBrowse_->setCaption("B&rowse...");
    cmdBrowse_->Move(4800, 2460, 1200, 375);
    cmdApplyWallpaper_ = keep(c, std::make_unique<forms::CommandButton>(bg, "cmdApplyWallpaper"));
    cmdApplyWallpaper_->setCaption("&Apply Background");
    cmdApplyWallpaper_->Move(3480, 3360, 2400, 375);

    // ---- events
    form_.Load += [this] { OnLoad(); };
    form_.QueryUnload += [this](int& cancel, forms::UnloadMode mode) { OnQueryUnload(cancel, mode); };
    form_.Activate += [this] {
        if (links_.setActiveDataForm) links_.setActiveDataForm(&form_);
        screen_.setMousePointer(forms::Pointer::Default);
        HelpContextForTab();
    };
    tabOptions_->TabClick += [this](int) { HelpContextForTab(); };
    // Keys go to the main window's handler as well. When that handler reports a key as used, the
    // key is set to 0 so the focused control does not act on it a second time.
    form_.KeyDown += [this](int& key, int shift) {
        if (key == 86 && shift == forms::ShiftState::Ctrl) return;  // Ctrl+V stays with the control
        if (links_.forwardKeyDown && links_.forwardKeyDown(key, shift)) key = 0;
    };
    form_.KeyUp += [this](int& key, int shift) {
        if (links_.forwardKeyUp) links_.forwardKeyUp(key, shift);
    };
    // Opens the named menu on a click with button 2, the right one. The name is captured as a bare
    // pointer, so it has to outlive the control, as the string literals passed below do.
    auto popupOn = [this](forms::Control& ctl, const char* band) {
        ctl.MouseDown += [this, band](int button, int, double, double) {
            if (button == 2 && links_.popupBand) links_.popupBand(band);
        };
    };
    popupOn(*optPanel_, "Tools");
    popupOn(*tabOptions_, "Tools");
    popupOn(*txtAutoSave_, "Edit");
    popupOn(*txtWallpaper_, "Edit");

    // Both calls do nothing unless their Apply button is enabled, so untouched colours and
    // background are not stored again. The general options are written during the unload, by
    // OnQueryUnload.
    cmdOK_->Click += [this] {
        ApplyInputColors();
        ApplyBackground();
        form_.unload();
    };
    cmdCancel_->Click += [this] {
        // Has to be set before the unload starts, because OnQueryUnload reads it while the form is
        // closing.
        cancelled_ = true;
        form_.unload();
    };
    // What the General Options tab shows is kept by OK (or the close box) and
    // by nothing else: Cancel leaves the settings file, the File menu and the
    // toolbar as they were.
    chkAutoSave_->Click += [this] { txtAutoSave_->setEnabled(chkAutoSave_->Value() != 0); };
    // Whole minutes, 1 to 999: only digits go in, and anything else becomes the default.
    txtAutoSave_->KeyPress += [this](int& ch) {
        // The key is kept aside because ch becomes 0 when it is refused, and the helper is given
        // both to tell whether the other decimal separator was turned away.
        const int typed = ch;
        // 8 is Backspace, which has to pass or a wrong digit could not be taken back.
        if (ch != 8 && (ch < '0' || ch > '9')) ch = 0;
        formhelpers::TellOtherSeparatorRefused(*txtAutoSave_, typed, ch, false, state_.DecimalChar);
    };
    txtAutoSave_->LostFocus += [this] { txtAutoSave_->setText(AutoSaveMinutesText(txtAutoSave_->Text())); };
    cmbMru_->Change += [this] { RecentFilesChanged(); };
    // A count of entries takes digits only: any other character is refused and
    // leaves the box as it was (the other separator with the words).
    cmbMru_->KeyPress += [this](int& ch) {
        const int typed = ch;
        // Codes below 32 are control keys such as Backspace and pass unchanged; of the printable
        // characters only digits do.
        if (ch >= 32 && (ch < '0' || ch > '9')) ch = 0;
        formhelpers::TellOtherSeparatorRefused(*cmbMru_, typed, ch, false, state_.DecimalChar);
    };
    // Left without a number (emptied), the box holds the one entry a count
    // that does not read as one comes to.
    cmbMru_->LostFocus += [this] {
        if (!IsNumeric(cmbMru_->Text(), state_.DecimalChar)) cmbMru_->setText("1");
    };
    cmdAutoFixed_->Click += [this] { AutoFixed(); };

    // In these handlers the first argument gives the picker its place and starting colour, and the
    // second is what ColorSelected compares to decide which samples to recolour. A sample and its
    // overlay name the same target, so either click leads to the same change.
    lblLabelText_->Click += [this] { ShowColorPickerFor(*lblLabelText_, lblLabelText_, true); };
    fraColor_->Click += [this] { ShowColorPickerFor(*fraColor_, fraColor_, true); };
    fraColor1_->Click += [this] { ShowColorPickerFor(*fraColor1_, fraColor_, true); };
    chkColor_->Click += [this] { ShowColorPickerFor(*chkColor_, chkColor_, false); };
    chkColor1_->Click += [this] {
        // Clearing the tick can raise Click again from inside this handler; the flag makes that
        // inner call return at once. The sample thus never stays ticked, and the picker opens once
        // per click.
        if (untickingSample_) return;
        untickingSample_ = true;
        chkColor1_->setValue(0);
        untickingSample_ = false;
        ShowColorPickerFor(*chkColor1_, chkColor_, true);
    };
    optColor_->Click += [this] { ShowColorPickerFor(*optColor_, optColor_, false); };
    optColor1_->Click += [this] {
        // Guarded by the same flag as the check box sample, since setting the value back can raise
        // Click again.
        if (untickingSample_) return;
        untickingSample_ = true;
        optColor1_->setValue(false);
        untickingSample_ = false;
        ShowColorPickerFor(*optColor1_, optColor_, true);
    };
    txtColor_->Click += [this] { ShowColorPickerFor(*txtColor_, txtColor_, false); };
    txtColor1_->Click += [this] { ShowColorPickerFor(*txtColor1_, txtColor_, true); };
    lblHelpCaption_->Click += [this] { ShowColorPickerFor(*lblHelpCaption_, lblHelpCaption_, true); };
    lblHelpCaptionText_->Click += [this] { ShowColorPickerFor(*lblHelpCaptionText_, lblHelpCaptionText_, false); };
    QObject::connect(cpkText_, &ColorPicker::ColorSelected, cpkText_, [this](int& color) { ColorSelected(color); });
    cmdDefaultColors_->Click += [this] { ShowDefaultColors(); };
    cmdApplyColors_->Click += [this] { ApplyColorsClick(); };

    optPictureOrColor_->onElement(
        [this](forms::OptionButton& o, int index) { o.Click += [this, index] { BackgroundOption(index); }; });
    QObject::connect(cpkOptions_, &ColorPicker::ColorSelected, cpkOptions_, [this](int& color) {
        fvLastCustomBackgroundColor = color;
        forms::OptionButton& custom = optPictureOrColor_->at(1);
        // Choosing the option raises its Click, which runs BackgroundOption(1). If it is already
        // chosen there is no change to raise one, so the call is made directly to show the new
        // colour.
        if (!custom.Value())
            custom.setValue(true);
        else
            BackgroundOption(1);
    });
    cboPlacement_->Click += [this] { BackgroundOption(2); };
    txtWallpaper_->Change += [this] {
        // While the form is loading it is not visible, so filling the box from the settings does
        // not count as a change to apply.
        if (form_.Visible()) cmdApplyWallpaper_->setEnabled(true);
        BackgroundOption(CheckedBackgroundOption());
    };
    cmdBrowse_->Click += [this] { BrowseForPicture(); };
    // The button is disabled only after ApplyBackground has run, because that method does nothing
    // when the button is disabled. A later OK then finds nothing left to store.
    cmdApplyWallpaper_->Click += [this] {
        screen_.setMousePointer(forms::Pointer::Hourglass);
        ApplyBackground();
        cmdApplyWallpaper_->setEnabled(false);
        screen_.setMousePointer(forms::Pointer::Default);
    };
}

// Turns any text into a valid interval: " 15 " gives "15" and "007" gives "7", while "0", "1.5",
// "1000" and an empty text give the default from the table. It serves loading, leaving the box and
// saving alike.
std::string AutoSaveMinutesText(const std::string& text)
{
    const std::string t = Trim(text);
    // The limit of three digits also keeps std::stoi below from overflowing on a long row of
    // digits.
    const bool digits = !t.empty() && t.size() <= 3 && t.find_first_not_of("0123456789") == std::string::npos;
    const int minutes = digits ? std::stoi(t) : 0;
    return minutes >= 1 && minutes <= 999 ? std::to_string(minutes) : OptionDefaultValue("AutoSaveInterval");
}

// Reads a number from the Options section, with the defaults table supplying the value for a key
// that is not stored.
int OptionsDialog::ReadInt(const char* key)
{
    return settings_.MyGetAppProfileInteger(kOptions, key, static_cast<std::int16_t>(Val(OptionDefaultValue(key))));
}

void OptionsDialog::OnLoad()
{
    // The form can be loaded again after a Cancel; a flag left set would keep the next OK from
    // writing anything.
    cancelled_ = false;
    // Both Apply buttons start disabled, which tells ApplyInputColors and ApplyBackground that
    // there is nothing to store yet.
    cmdApplyColors_->setEnabled(false);
    cmdApplyWallpaper_->setEnabled(false);
    formhelpers::CenterFormOverOwner(form_, links_.mainWindow, screen_);
    // Gives the samples the user's current colours, so it has to run before the overlays copy them
    // below.
    colors_.SetFormColorsCLASS(form_);
    if (links_.setHelpContext) links_.setHelpContext(32);
    // Each sample's overlay holds the colour the sample shows.
    fraColor_->setForeColor(fraColor1_->ForeColor());
    chkColor_->setForeColor(chkColor1_->ForeColor());
    optColor_->setForeColor(optColor1_->ForeColor());
    txtColor_->setForeColor(txtColor1_->ForeColor());
    KeepOverlaysTransparent();

    chkOpenLast_->setValue(ReadInt("OpenLastProject") != 0 ? 1 : 0);
    chkAutoLoad_->setValue(ReadInt("NewProjectsCopyAutoload") != 0 ? 1 : 0);
    // The state of the tips is asked from the program, not read from the settings here, and goes
    // back the same way through setToolbarTips.
    chkToolbarTips_->setValue(links_.toolbarTips && links_.toolbarTips() ? 1 : 0);
    chkAutoSave_->setValue(ReadInt("AutoSave") != 0 ? 1 : 0);
    // The stored text goes through the same check as typed text, so a stored "0" shows the default
    // interval.
    txtAutoSave_->setText(AutoSaveMinutesText(
        settings_.MyGetAppProfileString(kOptions, "AutoSaveInterval", OptionDefaultValue("AutoSaveInterval"))));
    txtAutoSave_->setEnabled(chkAutoSave_->Value() != 0);

    // Any value but 0 means open and 0 means expand, matching what WriteOptionsToIni stores.
    if (ReadInt("Double-clicking in Explorer") != 0)
        optOpen_->setValue(true);
    else
        optExpand_->setValue(true);
    chkExplorer_->setValue(ReadInt("Show Explorer at Startup") != 0 ? 1 : 0);
    chkLoadTips_->setValue(ReadInt("Show Tips at Startup") != 0 ? 1 : 0);

    cmbMru_->setText(std::to_string(ReadInt("NumberOfPreviousProjectsOnFileMenu")));

    // The list is emptied first, since the form may load more than once and the entries would
    // otherwise be doubled.
    cboPipes_->Clear();
    for (const char* item : kPipeItems) cboPipes_->AddItem(item);
    const int pipes = ReadInt("NumOfPipesToDisplay");
    std::string pipeText;
    // 6, 8 and 11 are listed together with a screen size, so the plain number would not match
    // their entries. A count outside 1 to 12 leaves the text empty.
    if ((pipes >= 1 && pipes <= 5) || pipes == 7 || pipes == 9 || pipes == 10 || pipes == 12)
        pipeText = std::to_string(pipes);
    else if (pipes == 6)
        pipeText = "6 (640x480)";
    else if (pipes == 8)
        pipeText = "8 (800x600)";
    else if (pipes == 11)
        pipeText = "11 (1024x768)";
    // A count without a text, such as 13, or one not found in the list falls back to the first
    // entry, 3.
    const int found = pipeText.empty() ? -1 : formhelpers::FindOrAddComboItem(*cboPipes_, pipeText, false);
    cboPipes_->setListIndex(found >= 0 ? found : 0);

    // Each background option is as wide as its caption, plus room for the button.
    for (int i = 1; i <= 2; ++i) {
        // Option 0 is left out of this loop and keeps the width BuildControls gave it.
        forms::OptionButton& o = optPictureOrColor_->at(i);
        QFontMetrics fm(o.widget() ? o.widget()->font() : QFont());
        // The & that marks the access key is not drawn, so "&Wallpaper" is measured as
        // "Wallpaper".
        const QString caption = QString::fromStdString(forms::captionWithoutAccessKey(o.Caption()));
        o.setWidth(forms::twipsFromPixelsX(fm.horizontalAdvance(caption)) + 300);
    }
    // The preview lies 255 and 570 twips inside the monitor picture: 240 + 255 = 495 and 240 + 570
    // = 810, as in BuildControls. The screen drawn below uses the same four numbers, so all of
    // them have to change together.
    picPreview_->Move(picMonitor_->Left() + 255, picMonitor_->Top() + 570, 2290, 1350);
    {
        const QRect screenRect(forms::pixelsFromTwipsX(255), forms::pixelsFromTwipsY(570),
                               forms::pixelsFromTwipsX(2290), forms::pixelsFromTwipsY(1350));
        picMonitor_->setPicture(MonitorPicture(forms::pixelsFromTwipsX(picMonitor_->Width()),
                                               forms::pixelsFromTwipsY(picMonitor_->Height()), screenRect));
    }

    cboPlacement_->Clear();
    for (const char* p : {"Center", "Tile", "Stretch", "Fit"}) cboPlacement_->AddItem(p);
    const std::int32_t placement = settings_.MyGetAppProfileLong(kMisc, "WallPaperCenterTileStretchOrFit", 0);
    // A stored number outside 0 to 3 selects nothing, and ApplyBackground then stores 0.
    if (placement >= 0 && placement <= 3) cboPlacement_->setListIndex(placement);
    // Comes after the placement list is filled, because it ends by drawing the preview, which
    // reads the chosen placement.
    MyDataGet();
    if (links_.setActiveDataForm) links_.setActiveDataForm(&form_);
}

void OptionsDialog::MyDataGet()
{
    // Needed for the wallpaper option, which sets no colour of its own in DrawPreview: the picture
    // is laid over the colour last used.
    previewBackColor_ =
        settings_.MyGetAppProfileLong(kMisc, "MostRecentBackgroundColorWhetherCustomOrDefault", kAppWorkspaceColor);
    fvLastCustomBackgroundColor =
        settings_.MyGetAppProfileLong(kMisc, "WallpaperLastCustomColorSelected", kAppWorkspaceColor);
    cpkOptions_->setColor(fvLastCustomBackgroundColor);
    txtWallpaper_->setText(settings_.MyGetAppProfileString(kMisc, "WallpaperPictureFilename", ""));
    const std::int32_t option = settings_.MyGetAppProfileLong(kMisc, "WallpaperPictureOrColorOption", 0);
    // The range test keeps a damaged setting from being used as an index; the choice then stays as
    // it is.
    if (option >= 0 && option <= 2) optPictureOrColor_->at(option).setValue(true);
    // Draws once more with everything read, which also covers the case where choosing the option
    // raised no Click.
    DrawPreview();
}

void OptionsDialog::KeepOverlaysTransparent()
{
    // Setting a colour makes a label paint its background; the overlays must
    // keep showing the samples under them.
    for (forms::Label* o : {fraColor_, chkColor_, optColor_, txtColor_, lblHelpCaptionText_}) o->setOpaque(false);
}

// The three tabs have help numbers in a row from 32, so tab index 2, the background, gives 34. A
// new tab in between would shift the numbers after it.
void OptionsDialog::HelpContextForTab()
{
    if (links_.setHelpContext) links_.setHelpContext(32 + tabOptions_->Tab());
}

// Serves the first opening and a call while the dialog is already on screen. In both cases the
// dialog is loaded, centred on its owner and fitted to it; only a newly shown one has its view
// port set up.
void OptionsDialog::ShowOptionsDialog(forms::Form* owner)
{
    try {
        owner_ = owner;
        // The first owner becomes the main window if none was named. DrawPreview takes its scale
        // from that window, and OnLoad centres on it, so this has to come before the load.
        if (!links_.mainWindow) links_.mainWindow = owner;
        screen_.setMousePointer(forms::Pointer::Default);
        // Has to be asked before Show, after which the form is visible in either case.
        const bool wasShown = form_.Visible();
        // Loading before Show lets OnLoad fill the controls while the form is hidden, so the tests
        // for visibility leave Apply Background disabled.
        form_.load();
        formhelpers::CenterFormOverOwner(form_, owner, screen_);
        form_.setOwner(owner);
        form_.Show();
        if (!wasShown) {
            // Sized once it has its frame: the whole dialog, then what the main window has room for.
            forms::DoEvents();
            viewPort_->SetUpViewPort();
            // Centred a second time, because setting up the view port can change the size the
            // first centring went by.
            formhelpers::CenterFormOverOwner(form_, owner, screen_);
        }
        // Done on every call, since the owner may have been moved or resized while the dialog
        // stayed open.
        if (owner) viewPort_->FitWithin(owner->Left(), owner->Top(), owner->Width(), owner->Height());
    } catch (...) {
        // Opening the dialog never stops the caller.
    }
}

// "Put" stores the general options without closing the dialog; other words do nothing. Colours and
// background are not touched by it.
void OptionsDialog::Command(const std::string& word)
{
    if (word == "Put") WriteOptionsToIni();
}

void OptionsDialog::OnQueryUnload(int& cancel, forms::UnloadMode)
{
    // If another handler has already stopped the unload, the dialog stays open and nothing is
    // written yet.
    if (cancel) return;
    // The close box comes through here as OK does and so keeps the general options, but it does
    // not apply pending colours or a pending background; the OK button does that before it
    // unloads.
    if (!cancelled_) WriteOptionsToIni();
}

// Stores "1" or "0", which OnLoad reads back by testing for a value other than 0.
void OptionsDialog::WriteFlag(const char* key, bool on)
{
    settings_.MyWriteAppProfileString(kOptions, key, on ? "1" : "0");
}

// Writes what the General Options tab shows and then passes the recent file count and the toolbar
// tips on to the program, so both take effect without a restart.
void OptionsDialog::WriteOptionsToIni()
{
    WriteFlag("OpenLastProject", chkOpenLast_->Value() != 0);
    WriteFlag("NewProjectsCopyAutoload", chkAutoLoad_->Value() != 0);
    WriteFlag("AutoSave", chkAutoSave_->Value() != 0);
    settings_.MyWriteAppProfileString(kOptions, "AutoSaveInterval", AutoSaveMinutesText(txtAutoSave_->Text()));
    // The first two characters hold the count: "11 (1024x768)" gives "11", and "6 (640x480)" gives
    // "6" with a space after it.
    const QString pipes = QString::fromStdString(cboPipes_->Text()).left(2);
    settings_.MyWriteAppProfileString(kOptions, "NumOfPipesToDisplay", pipes.toStdString());
    // With neither button chosen nothing is written, and the stored value stays as it was.
    if (optExpand_->Value())
        settings_.MyWriteAppProfileString(kOptions, "Double-clicking in Explorer", "0");
    else if (optOpen_->Value())
        settings_.MyWriteAppProfileString(kOptions, "Double-clicking in Explorer", "1");
    WriteFlag("Show Explorer at Startup", chkExplorer_->Value() != 0);
    WriteFlag("Show Tips at Startup", chkLoadTips_->Value() != 0);
    // A box still empty (Enter pressed in it) counts as leaving it does.
    const std::string recent = Trim(cmbMru_->Text()).empty() ? std::string("1") : cmbMru_->Text();
    settings_.MyWriteAppProfileString(kOptions, "NumberOfPreviousProjectsOnFileMenu", recent);
    if (links_.recentFileCountChanged)
        links_.recentFileCountChanged(static_cast<int>(TextToDouble(recent, state_.DecimalChar)));
    if (links_.setToolbarTips) links_.setToolbarTips(chkToolbarTips_->Value() != 0);
}

// ---- recent files

void OptionsDialog::RecentFilesChanged()
{
    // The texts this method puts in the box, "1", "20" and "0", pass all its tests, so a Change
    // raised by a correction ends without another one.
    const std::string text = cmbMru_->Text();
    // Emptied as the user types a new count (Backspace over the old one), the
    // box waits for his digits; leaving it empty gives 1.
    if (Trim(text).empty()) return;
    // A decimal separator is refused even where the number is valid: with a point as separator,
    // "2.5" becomes "1".
    const bool number = IsNumeric(text, state_.DecimalChar) && text.find(state_.DecimalChar) == std::string::npos;
    if (!number) {
        cmbMru_->setText("1");
        return;
    }
    const double value = TextToDouble(text, state_.DecimalChar);
    // The File menu holds 0 to 20 entries: a count beyond is brought to the nearest end.
    if (value > kMaxRecentFiles) {
        // For example, a typed 35 becomes 20.
        cmbMru_->setText(std::to_string(kMaxRecentFiles));
        return;
    }
    if (value < 0) cmbMru_->setText("0");
}

// ---- set autosized pipes to fixed

void OptionsDialog::AutoFixed()
{
    // Without an open project or calculated pipes there are no sized diameters to fix, so the
    // question is not asked.
    if (!(links_.projectOpen && links_.projectOpen()) || project_.CalcPipeCount == 0) return;
    if (dialogs_.msgBox(kAutoFixedText, MsgButtons::OKCancel, MessageIcon::None, kAutoFixedTitle) != MsgResult::OK)
        return;
    // The pipe rows themselves tell which diameter the program sized; a row
    // still without a diameter stays to be sized.
    const int rows = std::min<int>(project_.PipeCount, static_cast<int>(project_.PipeDataRows.size()) - 1);
    // Rows count from 1. The limit is the smaller of the pipe count and the last index of the
    // table, so a count that is too large cannot lead past the end.
    for (int i = 1; i <= rows; ++i) {
        PipeDataRow& row = project_.PipeDataRows[i];
        // 0 marks a diameter left to the program and -1 a given one. A row with 0 and a diameter
        // of 1.25 becomes given; one with 0 and no diameter is left alone.
        if (row.DiameterGiven == 0 && row.Diameter > 0) row.DiameterGiven = -1;
    }
    // The rows were changed behind the pipe data window, which would otherwise go on showing the
    // old state.
    if (links_.refillPipeDataWindow) links_.refillPipeDataWindow();
}

// ---- colours

void OptionsDialog::ShowColorPickerFor(forms::Control& element, forms::Control* target, bool clearsDefault)
{
    if (clearsDefault) colors_.setShowDefaultColors(false);
    try {
        screen_.setMousePointer(forms::Pointer::Hourglass);
        // Set before the selector opens, because ColorSelected goes by it when a colour is picked.
        colorTarget_ = target;
        cpkText_->hide();
        cpkText_->setColor(element.BackColor());
        // The element's position on the Colors page.
        double left = element.Left(), top = element.Top();
        // A control's place is relative to its container, but the picker sits on the page, so the
        // frame's own place is added for controls in the frame. The check box overlay at 240, 1500
        // and 2400 wide puts the picker at 240 + 240 + 1200 = 1680 across and 1500 + 720 = 2220
        // down.
        if (&element.container() == static_cast<forms::Container*>(fraColor1_)) {
            left += fraColor1_->Left();
            top += fraColor1_->Top();
        }
        left += element.Width() / 2;
        cpkText_->move(forms::pixelsFromTwipsX(left), forms::pixelsFromTwipsY(top));
        cpkText_->ShowColorSelector();
    } catch (...) {
        // Opening the picker is best effort.
    }
    screen_.setMousePointer(forms::Pointer::Default);
}

// Puts the picked colour on the sample that the last click named and, where it has one, on its
// overlay, so the two keep agreeing. Nothing is stored here; the enabled Apply button marks the
// change for Apply Colors or OK.
void OptionsDialog::ColorSelected(int color)
{
    forms::Control* t = colorTarget_;
    if (!t) return;
    if (t == lblLabelText_) {
        lblLabelText_->setForeColor(color);
    } else if (t == fraColor_) {
        fraColor_->setForeColor(color);
        fraColor1_->setForeColor(color);
    } else if (t == chkColor_) {
        chkColor_->setForeColor(color);
        chkColor1_->setForeColor(color);
    } else if (t == optColor_) {
        optColor_->setForeColor(color);
        optColor1_->setForeColor(color);
    } else if (t == txtColor_) {
        txtColor_->setForeColor(color);
        txtColor1_->setForeColor(color);
    } else if (t == lblHelpCaption_) {
        // The help sample stands for two colours: a click on the box picks its background, and a
        // click on the overlay over its words picks the text colour.
        lblHelpCaption_->setBackColor(color);
        lblHelpCaptionText_->setBackColor(color);
    } else if (t == lblHelpCaptionText_) {
        lblHelpCaption_->setForeColor(color);
    } else {
        return;
    }
    KeepOverlaysTransparent();
    // A pick is applied on OK like the default colours are.
    cmdApplyColors_->setEnabled(true);
}

// Puts the default colours on the samples only. Nothing is stored until Apply Colors or OK, and
// the overlays get these colours when ApplyColorsClick copies them from the samples.
void OptionsDialog::ShowDefaultColors()
{
    lblLabelText_->setForeColor(colors_.DefaultColorlblDefault());
    fraColor1_->setForeColor(colors_.DefaultColorFrame());
    chkColor1_->setForeColor(colors_.DefaultColorSSCheck());
    optColor1_->setForeColor(colors_.DefaultColorOption());
    txtColor1_->setForeColor(colors_.DefaultColorTextText());
    lblHelpCaption_->setBackColor(colors_.DefaultColorLblHelpCaptionBackground());
    lblHelpCaption_->setForeColor(colors_.DefaultColorLblHelpCaptionText());
    cmdApplyColors_->setEnabled(true);
    colors_.setShowDefaultColors(true);
}

void OptionsDialog::ApplyColorsClick()
{
    screen_.setMousePointer(forms::Pointer::Hourglass);
    // The panel is hidden while the colours change, so the controls are not seen being repainted
    // one after another.
    optPanel_->setVisible(false);
    ApplyInputColors();
    // ApplyInputColors recolours the whole form, overlays included, so they take their samples'
    // colours again afterwards.
    chkColor_->setForeColor(chkColor1_->ForeColor());
    optColor_->setForeColor(optColor1_->ForeColor());
    fraColor_->setForeColor(fraColor1_->ForeColor());
    txtColor_->setForeColor(txtColor1_->ForeColor());
    KeepOverlaysTransparent();
    // Only now, since ApplyInputColors returns at once when this button is disabled.
    cmdApplyColors_->setEnabled(false);
    optPanel_->setVisible(true);
    screen_.setMousePointer(forms::Pointer::Default);
}

// Passes the samples' colours to the colour handler, saves them and then recolours this form and
// the other loaded windows. The order matters: recolouring first would still use the old colours.
void OptionsDialog::ApplyInputColors()
{
    if (!cmdApplyColors_->Enabled()) return;
    colors_.setColorlblDefault(lblLabelText_->ForeColor());
    colors_.setColorFrame(fraColor1_->ForeColor());
    // One sample serves two kinds of check box, and the option sample below likewise two kinds of
    // option button, so both kinds always get the same colour.
    colors_.setColorSSCheck(chkColor1_->ForeColor());
    colors_.setColorCheck(chkColor1_->ForeColor());
    colors_.setColorOption(optColor1_->ForeColor());
    colors_.setColorSSOption(optColor1_->ForeColor());
    colors_.setColorLblHelpCaptionBackground(lblHelpCaption_->BackColor());
    colors_.setColorLblHelpCaptionText(lblHelpCaption_->ForeColor());
    colors_.setColorTextText(txtColor1_->ForeColor());
    colors_.SaveColorsToIni();
    colors_.SetFormColorsCLASS(form_);
    KeepOverlaysTransparent();
    // This form was coloured just above and is skipped here, as are empty entries in the list.
    if (links_.loadedWindows)
        for (forms::Container* w : links_.loadedWindows())
            if (w && w != &form_) colors_.SetFormColorsCLASS(*w);
}

// ---- background

int OptionsDialog::CheckedBackgroundOption() const
{
    for (int i = 0; i <= 2; ++i)
        if (optPictureOrColor_->at(i).Value()) return i;
    // With no option chosen the default background counts, so the number that gets stored is
    // always 0, 1 or 2.
    return 0;
}

// Runs when an option is chosen and when something belonging to it changes. Placement, file name
// and Browse are open only for the wallpaper, and the preview is drawn again each time.
void OptionsDialog::BackgroundOption(int index)
{
    screen_.setMousePointer(forms::Pointer::Hourglass);
    if (form_.Visible()) cmdApplyWallpaper_->setEnabled(true);
    const bool picture = index == 2;
    formhelpers::SetControlLocked(!picture, *cboPlacement_, true, true);
    formhelpers::SetControlLocked(!picture, *txtWallpaper_, true, true);
    cmdBrowse_->setEnabled(picture);
    DrawPreview();
    screen_.setMousePointer(forms::Pointer::Default);
}

// Fills the preview with the background colour and, for the wallpaper, lays the picture over it.
// It also updates previewBackColor_, which ApplyBackground stores, so it has to run after a new
// colour is chosen and before that is saved.
void OptionsDialog::DrawPreview()
{
    const int option = [this] {
        for (int i = 0; i <= 2; ++i)
            if (optPictureOrColor_->at(i).Value()) return i;
        // Unlike CheckedBackgroundOption, no choice gives -1 here, so the colour read from the
        // settings is kept and not replaced by the default.
        return -1;
    }();
    if (option == 0) previewBackColor_ = kAppWorkspaceColor;
    if (option == 1) previewBackColor_ = fvLastCustomBackgroundColor;
    const int w = forms::pixelsFromTwipsX(picPreview_->Width());
    const int h = forms::pixelsFromTwipsY(picPreview_->Height());
    if (w <= 0 || h <= 0) return;
    QPixmap canvas(w, h);
    const QPalette pal = picPreview_->widget() ? picPreview_->widget()->palette() : QPalette();
    canvas.fill(toQColorOrFace(previewBackColor_, pal));
    if (option == 2) {
        // Read as the project's files are: never through another user's link.
        const QImage img = ReadPictureFile(txtWallpaper_->Text());
        // An empty name or an unreadable picture gives a null image, and the preview then shows
        // the plain colour.
        if (!img.isNull()) {
            // The preview is the main window's background at the monitor's scale.
            const double scale = links_.mainWindow && links_.mainWindow->Width() > 0
                                     ? picPreview_->Width() / links_.mainWindow->Width()
                                     : 0.2;
            // The scale is the preview's width over the main window's, both in twips: 2290 over
            // 11450 gives 0.2, which is also the value used when there is no main window to
            // measure.
            const auto layout =
                LayoutWallpaper(cboPlacement_->ListIndex(), w, h, img.width(), img.height(), scale, w, 8);
            QPainter g(&canvas);
            for (const auto& r : layout.rects) g.drawImage(QRectF(r.x, r.y, r.w, r.h), img);
        }
    }
    picPreview_->setPicture(canvas);
}

void OptionsDialog::BrowseForPicture()
{
    try {
        FileDialogRequest r;
        const std::string current = txtWallpaper_->Text();
        // The dialog starts in the current picture's folder, or in the program's folder when no
        // picture is set.
        r.initialDir = current.empty() ? links_.programFolder : GetFolderPart(current);
        r.defaultExt = "";
        r.title = "Wallpaper Picture";
        // A file that is no longer there is not offered as the name, though its folder is still
        // used as the starting place.
        r.fileName = FileExists(current) ? current : std::string();
        r.filter = "Pictures|*.BMP;*.WMF;*.emf;*.dib;*.ico;*.gif;*.jpg";
        r.flags = 2627604;
        r.owner = form_.widget();
        const FileDialogResult result = dialogs_.showOpen(r);
        if (!result.accepted) return;
        txtWallpaper_->setText(result.fileName);
        BackgroundOption(2);
        // The preview shows no picture through another user's link; say why.
        if (const auto refused = PictureLinkRefusal(result.fileName))
            dialogs_.msgBox(*refused, MsgButtons::OK, MessageIcon::Exclamation, {}, MsgDefault::First, form_.widget());
    } catch (const std::exception&) {
        dialogs_.msgBox("Oops!", MsgButtons::OK);
    }
}

void OptionsDialog::ApplyBackground()
{
    // Nothing has changed since the last apply or since loading, so the settings and the main
    // window are left alone.
    if (!cmdApplyWallpaper_->Enabled()) return;
    // With no placement chosen the first one ("Center") is stored, never -1.
    const int placement = cboPlacement_->ListIndex() < 0 ? 0 : cboPlacement_->ListIndex();
    settings_.MyWriteAppProfileString(kMisc, "WallPaperCenterTileStretchOrFit", std::to_string(placement));
    settings_.MyWriteAppProfileString(kMisc, "WallpaperPictureOrColorOption",
                                      std::to_string(CheckedBackgroundOption()));
    settings_.MyWriteAppProfileString(kMisc, "WallpaperPictureFilename", txtWallpaper_->Text());
    // Stored whichever option is chosen, so the custom colour is still there when the user comes
    // back to it.
    settings_.MyWriteAppProfileString(kMisc, "WallpaperLastCustomColorSelected",
                                      std::to_string(fvLastCustomBackgroundColor));
    settings_.MyWriteAppProfileString(kMisc, "MostRecentBackgroundColorWhetherCustomOrDefault",
                                      std::to_string(previewBackColor_));
    // Comes last, so that all five values are stored before the main window draws its background
    // again.
    if (links_.drawMainBackground) links_.drawMainBackground();
}

}  // namespace quella
