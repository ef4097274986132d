// The options dialog's settings and its tag factor check; the edition list
// with what is installed, its stored position and its OK.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstdlib>

#include "app/windows/drawing_import_dialogs.h"
#include "app_fixture.h"

namespace quella::testing {
namespace {

// The order matters: the write test pairs Keys[i] with expected[i], and the first five names
// follow the check box indices it uses. Check(0) is read back under RepositionTags and Check(3)
// under ExcludeFittings.
const char* const Keys[6] = {"RepositionTags",  "ExcludeDiameters", "ChangeColors",
                             "ExcludeFittings", "IncludeNStdData",  "TagFactor"};

TEST(ImportOptionsDialog, OkWritesTheSixKeysAndCancelWritesNone)
{
    TempFolder root;
    ProgramRun run(root);
    {
        // The cancelled dialog lives in its own block, so it is gone before the settings are read
        // back. Text that is no number does not stop Cancel, since the factor is judged on OK.
        ImportOptionsDialog d(run.screen, run.settings, run.dialogs, ".", {});
        d.Load(nullptr);
        EXPECT_EQ(d.form().Caption(), "AutoCAD MEP Drawing Import Options");
        for (int i = 0; i < 5; ++i) EXPECT_EQ(d.Check(i).Value(), 0);
        EXPECT_EQ(d.TagFactor().Text(), "1");
        d.Check(0).setValue(1);
        d.Check(3).setValue(1);
        d.TagFactor().setText("hello");
        d.ClickCancel();
        EXPECT_FALSE(d.Result());
    }
    for (const char* key : Keys) EXPECT_EQ(run.Ini("Miscellaneous", key), "<missing>") << key;
    ImportOptionsDialog d(run.screen, run.settings, run.dialogs, ".", {});
    d.Load(nullptr);
    d.Check(0).setValue(1);
    d.Check(3).setValue(1);
    d.TagFactor().setText("2.5");
    d.ClickOk();
    // Stops the test here if OK gave no result, because the next lines dereference the optional.
    ASSERT_TRUE(d.Result());
    EXPECT_TRUE(d.Result()->repositionTags && d.Result()->excludeFittings);
    EXPECT_FALSE(d.Result()->excludeDiameters || d.Result()->changeColors || d.Result()->includeNStdData);
    EXPECT_FLOAT_EQ(d.Result()->tagFactor, 2.5f);
    // OK writes a key for an unticked box too, as "0", so a stored file names all six settings and
    // not just the ticked ones.
    const char* expected[6] = {"1", "0", "0", "1", "0", "2.5"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(run.Ini("Miscellaneous", Keys[i]), expected[i]) << Keys[i];
    Pump();
    // The next opening shows what was stored.
    ImportOptionsDialog again(run.screen, run.settings, run.dialogs, ".", {});
    again.Load(nullptr);
    EXPECT_EQ(again.Check(3).Value(), 1);
    EXPECT_EQ(again.TagFactor().Text(), "2.5");
}

TEST(ImportOptionsDialog, ATagFactorOutsideItsRangeIsRefused)
{
    TempFolder root;
    ProgramRun run(root);
    struct Case {
        const char* text;
        bool accepted;
    };
    // Both ends of the range belong to it: 0.1 and 10 pass, while 0.09 and 10.5 fall just outside.
    // Text that is no number, an empty box and a negative number are refused in the same way as a
    // number out of range.
    const Case cases[] = {{"0.1", true},  {"10", true}, {"0.09", false}, {"10.5", false},
                          {"abc", false}, {"", false},  {"-1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ImportOptionsDialog d(run.screen, run.settings, run.dialogs, ".", {});
        d.Load(nullptr);
        // Cleared after Load, so the count below covers what OK itself shows.
        run.dialogs.clearRecords();
        d.TagFactor().setText(c.text);
        d.ClickOk();
        EXPECT_EQ(d.Result().has_value(), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(run.dialogs.records().empty());
            continue;
        }
        ASSERT_EQ(run.dialogs.records().size(), 1u);
        EXPECT_EQ(run.dialogs.last().text, TagFactorErrorText);
        EXPECT_EQ(run.dialogs.last().title, "Input Data Error");
        EXPECT_EQ(run.dialogs.last().icon, MessageIcon::Information);
    }
    EXPECT_EQ(run.Ini("Miscellaneous", "TagFactor"), "10");  // the last accepted, never a refused one
    Pump();
}

// Installs only the editions it is given.
struct SomeInstalled final : DrawingProgramLocator {
    std::vector<long> installed;
    // A match sets path and returns true through the comma operator. Without a match path keeps
    // the caller's value, so it means something only after a true return.
    bool FindInstalledDrawingProgram(long i, std::string& path) const override
    {
        for (long e : installed)
            if (e == i) return path = "acad", true;
        return false;
    }
};

TEST(SelectVersionDialog, NothingInstalledShowsGreyNoRowsAndNoOk)
{
    TempFolder root;
    ProgramRun run(root);
    const std::string ini = (root / "versions.ini").string();
    UnavailableDrawingProgramLocator locator;
    SelectVersionDialog d(run.screen, locator, {});
    d.Load(nullptr, ini);
    EXPECT_EQ(d.form().Caption(), "Select AutoCAD MEP Version");
    forms::ListView& list = d.List();
    ASSERT_EQ(list.ItemCount(), 4);
    EXPECT_EQ(list.ColumnText(1), "Version");
    EXPECT_EQ(list.ColumnText(2), "Installed");
    const char* names[4] = {"Autodesk Building Systems 2006", "Autodesk Building Systems 2007.1", "AutoCAD MEP 2008",
                            "AutoCAD MEP 2009"};
    // List rows count from 1 and the names array from 0, hence names[i - 1].
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(list.ItemText(i), names[i - 1]);
        EXPECT_EQ(list.SubItem(i, 2), "No");
        EXPECT_EQ(list.ItemForeColor(i), forms::SysColor::grayText());
    }
    // If the two system colours were equal, the grey check in the loop would prove nothing about
    // missing editions.
    EXPECT_NE(forms::SysColor::grayText(), forms::SysColor::windowText());
    EXPECT_EQ(list.SelectedItem(), 4);  // no stored position
    // The edition index is one less than the selected row: row 4 gives edition 3.
    EXPECT_EQ(d.SelectedEditionIndex, 3);
    EXPECT_FALSE(d.OkButton().Enabled());
    // Clicking a row that is not installed still moves the selection, and OK stays off.
    d.ClickItem(2);
    EXPECT_FALSE(d.OkButton().Enabled());
    EXPECT_TRUE(d.form().unload());
    CINIFileHandler stored;
    stored.SetAppProfileFileName(ini);
    // Unloading stores the row and not the edition index, so the click on row 2 is stored as "2".
    EXPECT_EQ(stored.MyGetAppProfileString("frmSelectABSVersion", "frmSelectABSVersion.lvwMain", ""), "2");

    // Runs only when the variable names a picture file. The dialog was unloaded above, so it has
    // to be loaded again before it can be shown and grabbed.
    if (const char* shot = std::getenv("QUELLA_EDITION_SHOT")) {
        d.Load(nullptr, ini);
        d.form().Show();
        Pump();
        d.form().widget()->grab().save(QString::fromLocal8Bit(shot));
    }
    d.form().unload();
    Pump();
}

TEST(SelectVersionDialog, AStoredZeroSelectsTheFirstAndOnlyAnInstalledRowConfirms)
{
    TempFolder root;
    ProgramRun run(root);
    const std::string ini = (root / "versions.ini").string();
    CINIFileHandler stored;
    stored.SetAppProfileFileName(ini);
    // Zero is below the first row number. It selects row 1, unlike a missing entry, which selects
    // the last row as the test above shows.
    stored.MyWriteAppProfileString("frmSelectABSVersion", "frmSelectABSVersion.lvwMain", "0");
    SomeInstalled locator;
    // Edition 2 is row 3 of the list, so rows 1, 2 and 4 remain not installed.
    locator.installed = {2};
    SelectVersionDialog d(run.screen, locator, {});
    std::vector<long> chosen;
    d.SelectionMade += [&](long& v) { chosen.push_back(v); };
    d.Load(nullptr, ini);
    EXPECT_EQ(d.List().SelectedItem(), 1);
    EXPECT_EQ(d.SelectedEditionIndex, 0);
    EXPECT_FALSE(d.OkButton().Enabled());
    EXPECT_EQ(d.List().SubItem(3, 2), "Yes");
    EXPECT_EQ(d.List().ItemForeColor(3), forms::SysColor::windowText());
    // Row 3 is installed, so the click turns OK on. OK then passes edition 2 to the event, while
    // unloading stores row 3: the two numbers differ by one for the same choice.
    d.ClickItem(3);
    ASSERT_TRUE(d.OkButton().Enabled());
    d.OkButton().doClick();
    EXPECT_EQ(chosen, std::vector<long>{2});
    d.form().unload();
    EXPECT_EQ(stored.MyGetAppProfileString("frmSelectABSVersion", "frmSelectABSVersion.lvwMain", ""), "3");
    Pump();
}

}  // namespace
}  // namespace quella::testing
