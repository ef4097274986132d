/*
 * Drives the pipe library window with simulated keys, tool clicks and unit changes, then checks
 * box texts, recorded questions and the bytes of PIPE.DAT. Each test builds a LibRig, which owns a
 * temporary folder with its own PIPE.DAT and the services the window works on. The order matters:
 * a test first sets up the library and the copy list, then calls Opened(), and queues an answer
 * before the action that asks for it. Saved results are checked twice over where it counts, in the
 * shared library in memory and at fixed offsets in the file.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/pipe_library_window.h"
#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/qt_test_app.h"
#include "platform/forms/screen.h"
#include "platform/profile/temp_folder.h"
#include "project/numbers.h"
#include "units/dimso_server.h"
#include "units/ui/dimso_module.h"

namespace quella::testing {
namespace {

// Binary mode keeps line-end bytes untouched, so two results can be compared byte for byte. A file
// that cannot be opened gives an empty string.
std::string Bytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// memcpy is used because an offset in the file need not be aligned for a float. The caller must
// keep offset + 4 within bytes; nothing is checked here.
float SingleAt(const std::string& bytes, std::size_t offset)
{
    float f;
    std::memcpy(&f, bytes.data() + offset, 4);
    return f;
}

std::int16_t IntegerAt(const std::string& bytes, std::size_t offset)
{
    std::int16_t v;
    std::memcpy(&v, bytes.data() + offset, 2);
    return v;
}

// The window on a copy of the shipped PIPE.DAT (or a library of the test's own).
struct LibRig {
    // The comma expression runs qtApp() first and keeps the result of Create. Members are built in
    // the order they are declared, so the Qt application exists before server, units, screen and
    // the rest; moving server further down would break that.
    explicit LibRig(int unitSystem = 0, std::string dec = ".")
        : server((qtApp(), DimsoServer::Create(QUELLA_SOURCE_DATA_DIR))), units(*server)
    {
        std::filesystem::copy_file(std::filesystem::path(QUELLA_SOURCE_DATA_DIR) / "PIPE.DAT", folder / "PIPE.DAT");
        InitFieldAttributes(attributes);
        state.UnitSystem = static_cast<std::int16_t>(unitSystem);
        state.DecimalChar = std::move(dec);
        // Read from the copy made above, so shared starts out equal to the file the window will
        // load.
        ReadPipeLibraryFile(shared, folder.Path());
    }
    // Call this before Opened(), so that file and shared library agree when the window starts.
    // ASSERT_TRUE leaves only this helper: after a failed write shared keeps its old content and
    // the calling test goes on, marked as failed.
    void UseLibrary(const PipeLibrary& lib)
    {
        ASSERT_TRUE(WritePipeLibraryFile(lib, folder.Path()).ok);
        shared = lib;
    }
    PipeLibraryWindow& Opened()
    {
        PipeLibraryContext ctx{screen, dialogs, state, attributes, colors, units, shared, nullptr, nullptr, {}};
        // The links capture this and look at the rig when they are called. A test can therefore
        // change failWrites or pick while the window is open, whereas withCopyList counts only at
        // the moment of opening.
        ctx.links.readLibrary = [this](PipeLibrary& lib) { return ReadPipeLibraryFile(lib, folder.Path()); };
        ctx.links.writeLibrary = [this](const PipeLibrary& lib) {
            ++writes;
            if (failWrites) return FileResult{false, 61, "Disk full"};
            return WritePipeLibraryFile(lib, folder.Path());
        };
        // Without withCopyList the link stays empty, which is how a test gets a window that has no
        // copy list.
        if (withCopyList) ctx.links.pickPipeToCopy = [this] { return pick; };
        ctx.links.forwardKeyDown = [this](int& k, int& s) {
            offered.push_back({k, s});
            return false;
        };
        ctx.links.setPanelText = [this](int panel, const std::string& t) { panels[panel] = t; };
        window = std::make_unique<PipeLibraryWindow>(std::move(ctx));
        window->Open();
        Pump();
        return *window;
    }
    // Handling one event can post others, as a focus change may, so a single pass might leave work
    // behind. The fixed count keeps the helper from looping for ever.
    static void Pump()
    {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    std::string File() const { return Bytes(folder / "PIPE.DAT"); }
    // Usable only after Opened(), since window is null until then. The default index of -1 is for
    // a box that stands alone; boxes in a numbered row, such as txtFitEqLen, are given their
    // number.
    forms::TextBox& Box(const std::string& name, int index = -1) { return *window->Box(name, index); }
    // The event goes straight to the control, not through Qt's focus handling, so a test can send
    // a key to a control that is not the active one.
    void Key(forms::Control& c, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent e(QEvent::KeyPress, qtKey, mods, text);
        c.processKey(e);
    }
    // The character's own code serves as the key code. For digits and the point that equals Qt's
    // code; for lowercase letters it does not, and the text argument carries the character.
    void Type(forms::Control& c, const std::string& chars)
    {
        for (char ch : chars) Key(c, ch, Qt::NoModifier, QString(QChar(ch)));
    }
    // Focus is set and pumped first, so that whatever the window does on focus is over before the
    // whole text is selected. The first typed character then replaces the selection; an empty text
    // types nothing and leaves the box as it was.
    void Replace(forms::TextBox& box, const std::string& text)
    {
        box.SetFocus();
        Pump();
        box.setSelStart(0);
        box.setSelLength(static_cast<int>(box.Text().size()));
        Type(box, text);
    }
    // Answers wait in a queue, so this comes before the step that raises the question.
    void Answer(MsgResult r) { dialogs.queueMessage(r); }

    TempFolder folder;
    std::shared_ptr<DimsoServer> server;
    DimsoModule units;
    forms::Screen screen;
    ScriptedDialogService dialogs;
    ProgramState state;
    FieldAttributes attributes;
    FieldColors colors;
    PipeLibrary shared;
    bool withCopyList = false;
    std::optional<int> pick;
    bool failWrites = false;
    int writes = 0;
    std::vector<std::pair<int, int>> offered;
    std::map<int, std::string> panels;
    // Declared last and so destroyed first, while the screen, dialogs, libraries and the rig its
    // links point to still exist.
    std::unique_ptr<PipeLibraryWindow> window;
};

// Every value is derived from the nominal size, so entries of different sizes are told apart after
// a move. Diameter(4) has about 3.6 inside, 4.4 outside, and equivalent lengths 4, 5, 6 and so on.
// For sizes above 0 none is zero, which the save checks would refuse.
PipeDiameterEntry Diameter(float nominal)
{
    PipeDiameterEntry e;
    e.NominalDiameter = nominal;
    e.InnerDiameter = nominal * 0.9f;
    e.OuterDiameter = nominal * 1.1f;
    for (std::size_t i = 0; i < FittingKinds; ++i) e.FittingEquivLength[i] = nominal + static_cast<float>(i);
    return e;
}

// Type 2 leaves a gap between 2 and 4, so a new diameter can fall inside the list, behind it or on
// an existing entry. Type 1 has no diameters, and type 3 and up stay undefined. Slots are counted
// from 1.
PipeLibrary Library124()
{
    PipeLibrary lib;
    lib[1].Description = "Steel";
    lib[1].CValue = 120;
    lib[2].Description = "Copper";
    lib[2].CValue = 150;
    lib[2].Diameters[1] = Diameter(1);
    lib[2].Diameters[2] = Diameter(2);
    lib[2].Diameters[3] = Diameter(4);
    return lib;
}

TEST(PipeLibraryWindowTest, OpensOnTypeTwoWithItsFirstDiameter)
{
    LibRig rig;
    PipeLibraryWindow& w = rig.Opened();
    EXPECT_EQ(w.form().Caption(), "Enter/Edit Pipe Library Data");
    EXPECT_EQ(w.CurrentType(), 2);
    EXPECT_EQ(w.TypeBox().Text(), "2  " + rig.shared[2].Description.trimmed());
    EXPECT_EQ(w.TypeBox().ListCount(), 50);
    // The expected inner diameter is read from slot 1, so the test also relies on slot 1 being the
    // first one used in the shipped type 2.
    const auto used = UsedDiameterSlots(rig.shared[2]);
    ASSERT_FALSE(used.empty());
    EXPECT_EQ(w.CurrentSlot(), used.front());
    EXPECT_EQ(rig.Box("txtInnerDia").Text(), SingleToText(rig.shared[2].Diameters[1].InnerDiameter));
    EXPECT_EQ(rig.Box("txtPipeCValue").Text(), std::to_string(rig.shared[2].CValue));
    auto& tb = w.Toolbar();
    EXPECT_FALSE(tb["ToolRemoveADiameter"].Enabled());
    EXPECT_FALSE(tb["ToolCopyPipe"].Enabled());  // no copy list yet
    EXPECT_FALSE(tb["ToolCancel"].Enabled());
    EXPECT_TRUE(tb["ToolSave"].Enabled());
}

TEST(PipeLibraryWindowTest, AddingADiameterKeepsTheOrder)
{
    // One size for each outcome: 3 goes between 2 and 4, 5 goes to the end, and 2 is there
    // already.
    for (float added : {3.0f, 5.0f, 2.0f}) {
        LibRig rig;
        rig.UseLibrary(Library124());
        PipeLibraryWindow& w = rig.Opened();
        w.RunTool("ToolAddNewDiameter");
        ASSERT_TRUE(w.Adding());
        EXPECT_FALSE(w.TypeBox().Enabled());
        // Only the nominal diameter is typed; the save is expected to pass without a visit to the
        // other boxes.
        rig.Type(w.NominalBox(), DoubleToText(added));
        rig.Answer(MsgResult::Yes);
        w.RunTool("ToolSave");
        EXPECT_FALSE(w.Adding());
        const std::string bytes = rig.File();
        const std::size_t rec = 2500;  // type 2
        std::vector<float> nominals;
        // A slot begins with its nominal diameter, so slot d lies at 2500 + 32 + 136 * (d - 1).
        // For d = 3 that is byte 2804.
        for (int d = 1; d <= 5; ++d) nominals.push_back(SingleAt(bytes, rec + 32 + 136 * (d - 1)));
        if (added == 3) {
            EXPECT_EQ(nominals, (std::vector<float>{1, 2, 3, 4, 0}));
            // The flags start behind the fifteen slots, 32 + 15 * 136 = 2072 bytes into the
            // record, two bytes each. Slot 4 was empty before, and its flag must be set now that 4
            // has moved there.
            EXPECT_EQ(IntegerAt(bytes, rec + 2072 + 2 * 3), 1);  // SlotInUse(4)
        } else if (added == 5) {
            EXPECT_EQ(nominals, (std::vector<float>{1, 2, 4, 5, 0}));
        } else {
            // A size that exists already gets no second slot, though the add mode still ends.
            EXPECT_EQ(nominals, (std::vector<float>{1, 2, 4, 0, 0}));
        }
        EXPECT_EQ(rig.shared[2], w.WorkingCopy()[2]);
    }
}

TEST(PipeLibraryWindowTest, FifteenDiametersAskFirst)
{
    LibRig rig;
    PipeLibrary lib = Library124();
    // Fills all fifteen slots with sizes 1 to 15, so the next addition has no free slot to go to.
    for (int s = 1; s <= 15; ++s) lib[2].Diameters[static_cast<std::size_t>(s)] = Diameter(static_cast<float>(s));
    rig.UseLibrary(lib);
    PipeLibraryWindow& w = rig.Opened();
    const std::string before = rig.File();
    // No to the question must stop before the add mode starts.
    rig.Answer(MsgResult::No);
    w.RunTool("ToolAddNewDiameter");
    ASSERT_EQ(rig.dialogs.records().size(), 1u);
    EXPECT_EQ(rig.dialogs.records()[0].title, "Maximum number of diameters reached");
    EXPECT_FALSE(w.Adding());
    EXPECT_EQ(rig.File(), before);

    rig.Answer(MsgResult::Yes);
    w.RunTool("ToolAddNewDiameter");
    rig.Type(w.NominalBox(), "2.5");
    rig.Answer(MsgResult::Yes);
    w.RunTool("ToolSave");
    const std::string bytes = rig.File();
    // 2.5 takes slot 3, sizes 3 to 14 each move up by one, and slot 15, at 136 * 14 behind the
    // head, now holds 14.
    EXPECT_EQ(SingleAt(bytes, 2500 + 32 + 136 * 2), 2.5f);
    EXPECT_EQ(SingleAt(bytes, 2500 + 32 + 136 * 14), 14.0f);  // 15 is gone
}

TEST(PipeLibraryWindowTest, SaveChecksAndTheConfirmation)
{
    LibRig rig;
    rig.UseLibrary(Library124());
    // With a copy list present, the disabled copy tool further down can only come from the unsaved
    // edit, not from a missing list.
    rig.withCopyList = true;
    PipeLibraryWindow& w = rig.Opened();
    const std::string before = rig.File();
    rig.Replace(rig.Box("txtFitEqLen", 3), "0");
    w.RunTool("ToolSave");
    // A single record shows that the failed check stopped the save before the confirmation was
    // asked. These error messages need no queued answer.
    ASSERT_EQ(rig.dialogs.records().size(), 1u);
    EXPECT_EQ(rig.dialogs.records()[0].text,
              "All Fitting Equivalent Lengths Should Be Given For the Current Diameter.");
    EXPECT_EQ(rig.dialogs.records()[0].title, "Input Data Error");
    // The length is put right first, so that the next save gets as far as the inner-diameter
    // check.
    rig.Replace(rig.Box("txtFitEqLen", 3), "2");
    rig.Replace(rig.Box("txtInnerDia"), "0");
    w.RunTool("ToolSave");
    EXPECT_EQ(rig.dialogs.messageTexts().back(), "An inner diameter must be entered for this pipe diameter.");
    rig.Replace(rig.Box("txtInnerDia"), "0.95");
    rig.Answer(MsgResult::No);
    w.RunTool("ToolSave");
    EXPECT_EQ(rig.dialogs.records().back().title, "Confirm Pipe Database Save");
    EXPECT_EQ(rig.File(), before);
    // No leaves the edit unsaved, and the copy tool stays off as long as it is.
    EXPECT_FALSE(w.Toolbar()["ToolCopyPipe"].Enabled());
    rig.Answer(MsgResult::Yes);
    w.RunTool("ToolSave");
    // The inner diameter is the second float of a slot, hence the extra 4 bytes: 2500 + 32 + 4 =
    // 2536.
    EXPECT_FLOAT_EQ(SingleAt(rig.File(), 2500 + 32 + 4), 0.95f);
    EXPECT_FLOAT_EQ(rig.shared[2].Diameters[1].InnerDiameter, 0.95f);
}

TEST(PipeLibraryWindowTest, AFailedWriteChangesNothing)
{
    LibRig rig;
    rig.UseLibrary(Library124());
    PipeLibraryWindow& w = rig.Opened();
    const std::string before = rig.File();
    // A copy by value: comparing with rig.shared itself afterwards would prove nothing.
    const PipeLibrary shared = rig.shared;
    rig.Replace(rig.Box("txtInnerDia"), "0.97");
    rig.failWrites = true;
    // This Yes goes to the save confirmation; the write is tried only after it, and the error
    // message follows from the failed result.
    rig.Answer(MsgResult::Yes);
    w.RunTool("ToolSave");
    EXPECT_EQ(rig.dialogs.messageTexts().back(),
              "An error occurred while trying to save the pipe library.  PIPE.DAT was not changed.");
    EXPECT_EQ(rig.dialogs.records().back().title, "Save Pipe Library Error");
    EXPECT_EQ(rig.File(), before);
    EXPECT_EQ(rig.shared.Materials, shared.Materials);
    EXPECT_EQ(rig.Box("txtInnerDia").Text(), "0.97");  // kept for another try
    // The same window must be able to save on the next try, without the value being typed again.
    rig.failWrites = false;
    rig.Answer(MsgResult::Yes);
    w.RunTool("ToolSave");
    EXPECT_FLOAT_EQ(rig.shared[2].Diameters[1].InnerDiameter, 0.97f);
}

TEST(PipeLibraryWindowTest, SteppingThroughEverythingChangesNoByte)
{
    // System 1 shows converted, rounded numbers. If merely leaving a box stored its text back, the
    // stored float would shift and the byte comparison would catch it.
    for (int system : {0, 1}) {
        LibRig rig(system);
        PipeLibraryWindow& w = rig.Opened();
        const std::string before = rig.File();
        for (int type = 1; type <= PipeLibraryMaterials; ++type) {
            if (!PipeTypeDefined(rig.shared, type)) continue;
            w.ChooseType(type);
            const int n = static_cast<int>(UsedDiameterSlots(rig.shared[type]).size());
            for (int p = 0; p < n; ++p) {
                w.ChooseDiameter(p);
                forms::TextBox& start = rig.Box("txtInnerDia");
                start.SetFocus();
                rig.Pump();
                for (int i = 0; i < 36; ++i) {
                    // Each Enter goes to whichever control has the focus by then, so the walk
                    // follows the window's own order. Losing the focus altogether ends the test.
                    forms::Control* at = w.form().ActiveControl();
                    ASSERT_NE(at, nullptr);
                    rig.Key(*at, Qt::Key_Return, Qt::NoModifier, "\r");
                    rig.Pump();
                }
            }
            // Saved although nothing was edited, so the file is really written again and the
            // comparison below covers the write as well as the walk. Types without diameters are
            // stepped past.
            if (n > 0) {
                rig.Answer(MsgResult::Yes);
                w.RunTool("ToolSave");
            }
        }
        EXPECT_EQ(rig.File(), before) << system;
        // Makes sure at least one save was confirmed; with no messages the loop below would pass
        // without checking a thing. Any range warning met on the walk fails that loop by its text.
        EXPECT_TRUE(rig.dialogs.messageTexts().size() >= 1u);
        for (const std::string& m : rig.dialogs.messageTexts())
            EXPECT_EQ(m, "Do you really want to update pipe database?");
    }
}

TEST(PipeLibraryWindowTest, CopyAPipeMovesTheValuesAndAsksOnce)
{
    LibRig rig;
    PipeLibrary lib = Library124();
    lib[2].Diameters[4] = Diameter(6);  // 1, 2, 4, 6
    lib[3].Description = "Target";
    lib[3].CValue = 100;
    // The target has six diameters, 0.5 to 3, against four in the source. Slots 5 and 6 must
    // therefore be emptied, not left standing behind the copied ones.
    for (int s = 1; s <= 6; ++s) lib[3].Diameters[static_cast<std::size_t>(s)] = Diameter(s * 0.5f);
    rig.UseLibrary(lib);
    rig.withCopyList = true;
    PipeLibraryWindow& w = rig.Opened();
    w.ChooseType(3);
    ASSERT_TRUE(w.Toolbar()["ToolCopyPipe"].Enabled());
    rig.pick = 2;
    const std::string before = rig.File();
    // The pick is made, but No must leave both the file and the working copy of type 3 as they
    // were.
    rig.Answer(MsgResult::No);
    w.RunTool("ToolCopyPipe");
    EXPECT_EQ(rig.File(), before);
    EXPECT_EQ(w.WorkingCopy()[3], lib[3]);
    rig.Answer(MsgResult::Yes);
    w.RunTool("ToolCopyPipe");
    EXPECT_EQ(rig.dialogs.messageTexts().size(), 2u);  // one question each time
    const PipeLibrary& now = rig.shared;
    EXPECT_EQ(now[3].CValue, 150);
    // The C value and the diameters come from the source, while the target keeps its own name.
    EXPECT_EQ(now[3].Description.trimmed(), "Target");
    for (int s = 1; s <= 4; ++s)
        EXPECT_EQ(now[3].Diameters[static_cast<std::size_t>(s)], lib[2].Diameters[static_cast<std::size_t>(s)]);
    EXPECT_EQ(now[3].Diameters[5], PipeDiameterEntry{});
    EXPECT_EQ(now[3].Diameters[6], PipeDiameterEntry{});
    // Reading the file back shows that the copy is saved by the tool itself; ToolSave is not run
    // in this test.
    PipeLibrary read;
    ReadPipeLibraryFile(read, rig.folder.Path());
    EXPECT_EQ(read[3], now[3]);
    EXPECT_FALSE(w.Toolbar()["ToolCopyPipe"].Enabled());
}

TEST(PipeLibraryWindowTest, KeysFollowTheGrid)
{
    LibRig rig;
    rig.UseLibrary(Library124());
    PipeLibraryWindow& w = rig.Opened();
    auto& eq7 = rig.Box("txtFitEqLen", 7);
    eq7.SetFocus();
    rig.Pump();
    // With the caret behind the last character, Right has nowhere to go in the text and moves on
    // to the next control instead.
    eq7.setSelStart(static_cast<int>(eq7.Text().size()));
    rig.Key(eq7, Qt::Key_Right);
    rig.Pump();
    EXPECT_EQ(w.form().ActiveControl(), &w.NominalBox());
    auto& weight7 = rig.Box("txtFitWeight", 7);
    weight7.SetFocus();
    rig.Pump();
    rig.Key(weight7, Qt::Key_Return, Qt::NoModifier, "\r");
    rig.Pump();
    EXPECT_EQ(w.form().ActiveControl(), &w.TypeBox());
    // Drops the keys offered during the moves above, so that the check sees just what Ctrl+V
    // brings.
    rig.offered.clear();
    // Character 22 is the control character that goes with Ctrl+V. The window must keep the paste
    // key to itself: 86 is the code of V and 2 the mask for Ctrl in the pairs it offers.
    rig.Key(weight7, Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    for (const auto& [k, s] : rig.offered) EXPECT_FALSE(k == 86 && s == 2);
    // Outside the add mode nothing is typed into the nominal diameter.
    const std::string nominal = w.NominalBox().Text();
    rig.Type(w.NominalBox(), "7");
    EXPECT_EQ(w.NominalBox().Text(), nominal);
}

TEST(PipeLibraryWindowTest, UnitsCommaAndCValue)
{
    LibRig rig(0, ",");
    rig.UseLibrary(Library124());
    PipeLibraryWindow& w = rig.Opened();
    rig.Replace(rig.Box("txtInnerDia"), "2,5");
    // The 2.5 inches typed are shown as 2.5 * 25.4 = 63.5 mm, with the comma, while the stored
    // value stays in inches.
    w.Selector("dimsoDiameter")->setDimsoUnits("mm");
    EXPECT_EQ(rig.Box("txtInnerDia").Text(), "63,5");
    EXPECT_FLOAT_EQ(w.WorkingCopy()[2].Diameters[1].InnerDiameter, 2.5f);
    rig.Replace(rig.Box("txtPipeCValue"), "120,5");
    rig.Key(rig.Box("txtPipeCValue"), Qt::Key_Return, Qt::NoModifier, "\r");
    // A half is rounded to the even neighbour: 120.5 becomes 120 here, and 121.5 becomes 122
    // below. Rounding halves up would give 121 for the first.
    EXPECT_EQ(w.WorkingCopy()[2].CValue, 120);
    rig.Replace(rig.Box("txtPipeCValue"), "121,5");
    rig.Key(rig.Box("txtPipeCValue"), Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(w.WorkingCopy()[2].CValue, 122);
    // A C value below 1 is never stored: leaving the box sets 1.
    rig.Replace(rig.Box("txtPipeCValue"), "0");
    rig.Box("txtInnerDia").SetFocus();
    rig.Pump();
    EXPECT_EQ(rig.dialogs.messageTexts().back(), "Value is too low.  Entry has been set to minimum allowed value.");
    EXPECT_EQ(rig.Box("txtPipeCValue").Text(), "1");
}

TEST(PipeLibraryWindowTest, ANewTypeGetsItsNameCValueAndFirstDiameter)
{
    LibRig rig;
    rig.UseLibrary(Library124());
    PipeLibraryWindow& w = rig.Opened();
    // Library124 leaves type 5 undefined, hence the empty name and the empty diameter list.
    w.ChooseType(5);
    EXPECT_EQ(w.TypeBox().Text(), "");
    EXPECT_EQ(w.NominalBox().ListCount(), 0);
    w.TypeBox().SetFocus();
    rig.Pump();
    // Name and C value are typed before the add mode starts, because the type box is disabled
    // while it lasts.
    rig.Type(w.TypeBox(), "Brass");
    rig.Replace(rig.Box("txtPipeCValue"), "130");
    w.RunTool("ToolAddNewDiameter");
    ASSERT_TRUE(w.Adding());
    rig.Type(w.NominalBox(), "1.5");
    rig.Replace(rig.Box("txtInnerDia"), "1.4");
    // All seven lengths are needed, since a save refuses a zero among them. Box n belongs to
    // element n - 1, so box 7 is checked as FittingEquivLength[6].
    for (int n = 1; n <= 7; ++n) rig.Replace(rig.Box("txtFitEqLen", n), std::to_string(n));
    rig.Answer(MsgResult::Yes);
    w.RunTool("ToolSave");
    const PipeMaterialRecord& r = rig.shared[5];
    EXPECT_EQ(r.Description.trimmed(), "Brass");
    EXPECT_EQ(r.CValue, 130);
    EXPECT_FLOAT_EQ(r.Diameters[1].NominalDiameter, 1.5f);
    EXPECT_FLOAT_EQ(r.Diameters[1].InnerDiameter, 1.4f);
    EXPECT_FLOAT_EQ(r.Diameters[1].FittingEquivLength[6], 7.0f);
    EXPECT_EQ(r.SlotInUse[1], 1);
    // List() counts from 0, so type 5 is entry 4. The entry must pick up the new name without the
    // window being opened again.
    EXPECT_EQ(w.TypeBox().List(4), "5  Brass");
    EXPECT_EQ(w.TypeBox().Text(), "5  Brass");
    // A new diameter of 0 is refused and writes nothing.
    w.RunTool("ToolAddNewDiameter");
    rig.Type(w.NominalBox(), "0");
    const std::string before = rig.File();
    rig.Answer(MsgResult::Yes);
    w.RunTool("ToolSave");
    EXPECT_EQ(rig.dialogs.messageTexts().back(),
              "A new pipe diameter must be greater than 0.  Please enter this diameter or cancel.");
    EXPECT_EQ(rig.File(), before);
    // The refusal keeps the add mode, so the user can correct the size or cancel.
    EXPECT_TRUE(w.Adding());
    rig.Answer(MsgResult::Yes);  // the discard question of Cancel
    w.RunTool("ToolCancel");
    EXPECT_FALSE(w.Adding());
    // Cancel takes the unfinished entry out of the list again and leaves the saved 1.5.
    EXPECT_EQ(w.NominalBox().ListCount(), 1);
}

TEST(PipeLibraryWindowTest, PickingAnotherTypeAfterAnEditAsks)
{
    LibRig rig;
    rig.UseLibrary(Library124());
    PipeLibraryWindow& w = rig.Opened();
    rig.Replace(rig.Box("txtOuterDia"), "1.25");
    // No has to keep both the type and the typed text; the same pick is then repeated with Yes.
    rig.Answer(MsgResult::No);
    w.ChooseType(1);
    EXPECT_EQ(rig.dialogs.records().back().title, "Discard changes?");
    EXPECT_EQ(w.CurrentType(), 2);
    EXPECT_EQ(rig.Box("txtOuterDia").Text(), "1.25");
    rig.Answer(MsgResult::Yes);
    w.ChooseType(1);
    EXPECT_EQ(w.CurrentType(), 1);
    EXPECT_EQ(rig.dialogs.messageTexts().back(),
              "Data for the last specified pipe material has been changed.  Do you really want to discard changes and "
              "view this new pipe material?");
}

TEST(PipeLibraryWindowTest, TheUnitSystemSwitchAsksForUnsavedEditsAndKeepsThem)
{
    LibRig rig;
    rig.UseLibrary(Library124());
    PipeLibraryWindow& w = rig.Opened();
    rig.Replace(rig.Box("txtInnerDia"), "0.5");
    rig.Answer(MsgResult::No);  // keep the edit
    w.PostCommand("Renew Diameter List");
    EXPECT_EQ(rig.dialogs.records().back().title, "Discard changes?");
    w.ConvertSelectors(1);
    EXPECT_EQ(w.Selector("dimsoDiameter")->DimsoUnits(), "mm");
    EXPECT_EQ(rig.Box("txtInnerDia").Text(), "12.7");
    // Only the display is converted: 0.5 inches reads 12.7 in mm, and the stored value is still
    // 0.5. That is why switching back gives exactly 0.5 again.
    EXPECT_FLOAT_EQ(w.WorkingCopy()[2].Diameters[1].InnerDiameter, 0.5f);
    EXPECT_EQ(w.NominalBox().List(0), "25.4");
    w.ConvertSelectors(0);
    EXPECT_EQ(rig.Box("txtInnerDia").Text(), "0.5");
    EXPECT_EQ(w.NominalBox().List(0), "1");
}

// Type 2's record in PIPE.DAT: the 32 bytes of name and C value, then fifteen
// diameter slots of 136 bytes.
constexpr std::size_t kType2 = 2500, kSlot = 136;
// Slots count from 1 to 15: slot 1 starts at byte 2532 and slot 3 at 2804. A copy is returned, so
// slots from two states of the file can be compared.
std::string SlotBytes(const std::string& file, int slot)
{
    return file.substr(kType2 + 32 + kSlot * (slot - 1), kSlot);
}

// The diameter added while the units change, or while another diameter is
// picked, or while Tools > Units switches the system, is saved as typed, in
// the unit it was typed in; nothing else in PIPE.DAT changes.
TEST(PipeLibraryWindowTest, AddModeSavesTheTypedDiameterWhateverHappensMeanwhile)
{
    enum class Meanwhile { SelectorUnits, ListPickAndStepperRefused, UnitSystemSwitch };
    for (Meanwhile m : {Meanwhile::SelectorUnits, Meanwhile::ListPickAndStepperRefused, Meanwhile::UnitSystemSwitch}) {
        SCOPED_TRACE(static_cast<int>(m));
        LibRig rig;
        rig.UseLibrary(Library124());
        PipeLibraryWindow& w = rig.Opened();
        const std::string before = rig.File();
        w.RunTool("ToolAddNewDiameter");
        ASSERT_TRUE(w.Adding());
        rig.Type(w.NominalBox(), "3");
        rig.Replace(rig.Box("txtInnerDia"), "2.75");
        rig.Replace(rig.Box("txtFitEqLen", 1), "10");
        switch (m) {
        case Meanwhile::SelectorUnits:
            // 10 feet are 3.048 m, shown as 3.0. Reading that text back would give about 9.84
            // feet, so the 10 expected in the saved entry proves that the typed value was kept.
            w.Selector("dimsoFitEqLen")->setDimsoUnits("m");
            w.Selector("dimsoDiameter")->setDimsoUnits("mm");
            EXPECT_EQ(rig.Box("txtFitEqLen", 1).Text(), "3.0");
            EXPECT_EQ(w.NominalBox().Text(), "76.2");
            EXPECT_EQ(rig.Box("txtInnerDia").Text(), "69.85");
            EXPECT_EQ(w.NominalBox().List(2), "101.6");
            break;
        case Meanwhile::ListPickAndStepperRefused: {
            rig.Answer(MsgResult::No);
            w.ChooseDiameter(2);  // the 4-inch entry
            ASSERT_EQ(rig.dialogs.records().size(), 1u);
            EXPECT_EQ(rig.dialogs.records()[0].text,
                      "Data for the last specified pipe diameter has been changed.  Do you really want to discard "
                      "changes and view this new pipe diameter?");
            EXPECT_TRUE(w.Adding());
            EXPECT_EQ(w.NominalBox().Text(), "3");
            EXPECT_EQ(w.NominalBox().ListIndex(), -1) << "the typed entry, no listed one";
            // The stepper is a second way to pick a diameter and must ask in the same way; Cancel,
            // like No, keeps the entry being typed.
            rig.Answer(MsgResult::Cancel);
            w.Stepper().setValue(3);
            EXPECT_EQ(rig.dialogs.records().size(), 2u);
            EXPECT_TRUE(w.Adding());
            EXPECT_EQ(w.NominalBox().Text(), "3");
            EXPECT_EQ(rig.Box("txtInnerDia").Text(), "2.75");
            EXPECT_FALSE(w.Toolbar()["ToolAddNewDiameter"].Enabled());
            break;
        }
        case Meanwhile::UnitSystemSwitch:
            // What Tools > Units does with the open pipe library window.
            w.PostCommand("Renew Diameter List");
            w.ConvertSelectors(1);
            EXPECT_TRUE(w.Adding());
            EXPECT_EQ(w.NominalBox().Text(), "76.2");
            EXPECT_EQ(rig.Box("txtFitEqLen", 1).Text(), "3.0");
            // Filling the boxes again must bring back the entry being added, not a stored
            // diameter.
            w.Refill();
            EXPECT_EQ(w.NominalBox().Text(), "76.2");
            break;
        }
        rig.Answer(MsgResult::Yes);
        w.RunTool("ToolSave");
        EXPECT_FALSE(w.Adding());
        const std::string after = rig.File();
        // Sizes are compared first because the substr calls below assume the same layout in both
        // states.
        ASSERT_EQ(after.size(), before.size());
        const PipeDiameterEntry& added = rig.shared[2].Diameters[3];
        EXPECT_FLOAT_EQ(added.NominalDiameter, 3.0f);
        EXPECT_FLOAT_EQ(added.InnerDiameter, 2.75f);
        EXPECT_FLOAT_EQ(added.FittingEquivLength[0], 10.0f);
        EXPECT_FLOAT_EQ(SingleAt(after, kType2 + 32 + kSlot * 2), 3.0f);
        // Everything else as it was: the other types, type 2's head, its 1 and
        // 2 inch slots, and the 4-inch slot moved up by one.
        EXPECT_EQ(after.substr(0, kType2 + 32), before.substr(0, kType2 + 32));
        // Type 3's record starts at 2 * 2500. The part of type 2 behind its fifteen slots is left
        // out of these comparisons, since slot 4 comes into use there.
        EXPECT_EQ(after.substr(2 * kType2), before.substr(2 * kType2));
        EXPECT_EQ(SlotBytes(after, 1), SlotBytes(before, 1));
        EXPECT_EQ(SlotBytes(after, 2), SlotBytes(before, 2));
        EXPECT_EQ(SlotBytes(after, 4), SlotBytes(before, 3));
        for (int slot = 5; slot <= 15; ++slot) EXPECT_EQ(SlotBytes(after, slot), SlotBytes(before, slot)) << slot;
    }
}

// A pick while adding with nothing typed keeps the blank entry; with an entry
// typed, Yes to the question leaves the add mode and shows the pick, saving nothing.
TEST(PipeLibraryWindowTest, APickWhileAddingKeepsTheBlankEntryOrShowsThePickOnYes)
{
    LibRig rig;
    rig.UseLibrary(Library124());
    PipeLibraryWindow& w = rig.Opened();
    const std::string before = rig.File();
    w.RunTool("ToolAddNewDiameter");
    // Nothing has been typed yet, so there is nothing to discard and no answer is queued.
    w.ChooseDiameter(2);
    EXPECT_TRUE(rig.dialogs.records().empty());
    EXPECT_TRUE(w.Adding());
    EXPECT_EQ(w.NominalBox().ListIndex(), w.NominalBox().ListCount() - 1);
    EXPECT_EQ(w.NominalBox().Text(), "");
    rig.Type(w.NominalBox(), "3");
    rig.Answer(MsgResult::Yes);
    w.ChooseDiameter(2);
    EXPECT_FALSE(w.Adding());
    // The pick counts list entries from 0 and slots count from 1, so entry 2 is slot 3, the 4-inch
    // one.
    EXPECT_EQ(w.CurrentSlot(), 3);
    EXPECT_EQ(w.NominalBox().Text(), "4");
    EXPECT_EQ(w.NominalBox().ListCount(), 3);
    EXPECT_TRUE(w.TypeBox().Enabled());
    EXPECT_EQ(rig.File(), before);
}

// The pipe-type box takes no more of a name than the library stores, and its
// hint says how much that is.
TEST(PipeLibraryWindowTest, ThePipeTypeBoxTakesWhatTheLibraryStores)
{
    LibRig rig;
    rig.UseLibrary(Library124());
    PipeLibraryWindow& w = rig.Opened();
    w.ChooseType(5);
    w.TypeBox().SetFocus();
    rig.Pump();
    EXPECT_EQ(rig.panels[2], "Range: Up to 30 characters");
    EXPECT_EQ(rig.panels[3], "Units: Text");
    rig.Type(w.TypeBox(), std::string(40, 'b'));
    EXPECT_EQ(w.TypeBox().Text(), std::string(30, 'b'));
    rig.Replace(rig.Box("txtPipeCValue"), "130");
    w.RunTool("ToolAddNewDiameter");
    rig.Type(w.NominalBox(), "1");
    rig.Replace(rig.Box("txtInnerDia"), "0.9");
    for (int n = 1; n <= 7; ++n) rig.Replace(rig.Box("txtFitEqLen", n), "1");
    rig.Answer(MsgResult::Yes);
    w.RunTool("ToolSave");
    EXPECT_EQ(rig.shared[5].Description.trimmed(), std::string(30, 'b'));
    // The listed name "5  bbb…" keeps its number in front of the 30 characters.
    w.TypeBox().SetFocus();
    rig.Pump();
    w.TypeBox().setSelStart(static_cast<int>(w.TypeBox().Text().size()));
    // The number and two spaces in front make the text 33 characters long. They do not count
    // towards the 30, yet one more letter is still refused.
    rig.Type(w.TypeBox(), "c");
    EXPECT_EQ(w.TypeBox().Text(), "5  " + std::string(30, 'b'));
}

}  // namespace
}  // namespace quella::testing
