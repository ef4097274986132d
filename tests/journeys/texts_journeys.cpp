// Texts as a user reads them: captions that show what they mean, hints that
// belong to the window in front, windows that open where they opened before.

#include "journeys/journey_fixture.h"

#include "app/windows/main_window.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>

namespace quella::testing {
namespace {

// Customize Toolbar: "&Band:" shows its access key, not an ampersand, and the
// tools it offers are tools, not the File menu's recent-file entries.
TEST(TextsJourney, CustomizeToolbarShowsItsAccessKeyAndOffersNoRecentFileEntry)
{
    Journey j;
    j.Start();
    bool seen = false, bandLabelKeyed = false;
    QStringList offered;
    j.OnModal("frmCustomizeToolbar", [&](QWidget& dialog) {
        seen = true;
        for (QLabel* l : dialog.findChildren<QLabel*>())
            if (l->text() == QStringLiteral("&Band:")) bandLabelKeyed = l->buddy() != nullptr;
        if (auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstTools")))
            for (int i = 0; i < list->count(); ++i) offered << list->item(i)->text();
        if (auto* d = qobject_cast<QDialog*>(&dialog)) d->reject();
    });
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCustomizeToolbar")));
    ASSERT_TRUE(SettleUntil([&] { return seen; }));
    EXPECT_TRUE(bandLabelKeyed) << "the label's ampersand is shown as it is";
    ASSERT_FALSE(offered.isEmpty());
    const QRegularExpression recentEntry(QStringLiteral("^([A-Za-z ]+: )?\\d+: ?$"));
    for (const QString& t : offered) EXPECT_FALSE(recentEntry.match(t).hasMatch()) << t.toStdString();
}

// A hint of the branch-line calculator's box does not stay in the status bar
// once the calculator is closed.
TEST(TextsJourney, AClosedCalculatorLeavesNoHintInTheStatusBar)
{
    Journey j;
    j.Start();
    QWidget* main = j.Find(QStringLiteral("frmMDI"));
    ASSERT_NE(main, nullptr);
    main->activateWindow();
    QTest::keyClick(main, Qt::Key_N, Qt::ControlModifier);
    Settle();
    ASSERT_NE(j.FindVisible(QStringLiteral("frmGPD")), nullptr);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolBranchLineCalculator")));
    forms::TextBox* k = j.TextBoxIn("frmBranchLineCalc", "txtCalcKFact");
    ASSERT_NE(k, nullptr);
    Journey::Click(k->widget());
    MainWindow& m = j.program().Main();
    ASSERT_EQ(m.PanelText(3), "Units: K");
    Journey::Click(j.FindVisible(QStringLiteral("btnClose")));
    Settle();
    ASSERT_EQ(j.FindVisible(QStringLiteral("frmBranchLineCalc")), nullptr);
    EXPECT_EQ(m.PanelText(2).find("326.99"), std::string::npos) << m.PanelText(2);
    EXPECT_NE(m.PanelText(3), "Units: K");
}

// The autosizing note under the Pipe Sizing/Constraints tab's frames is read to
// its end: its text fits the label, and the label its tab page.
TEST(TextsJourney, TheAutosizingNoteIsReadToItsEnd)
{
    Journey j;
    j.Start();
    QWidget* main = j.Find(QStringLiteral("frmMDI"));
    ASSERT_NE(main, nullptr);
    main->activateWindow();
    QTest::keyClick(main, Qt::Key_N, Qt::ControlModifier);
    Settle();
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
    ASSERT_TRUE(j.ClickTab("frmCalculation", QStringLiteral("Pipe Sizing/Constraints")));
    auto* note = j.FindVisible<QLabel>(QStringLiteral("lblAutosizing"));
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(note->text().contains(QStringLiteral("use with caution")));
    QWidget* page = note->parentWidget();
    const int needed = note->heightForWidth(note->width());
    EXPECT_LE(needed, note->height()) << "the label is too low for its text";
    for (QWidget* frame : {page->findChild<QWidget*>(QStringLiteral("Frame5"))})
        if (frame) {
            EXPECT_LE(frame->geometry().bottom(), note->geometry().top()) << "the frame above lies over it";
        }
    EXPECT_LE(note->geometry().bottom(), page->height() - 1)
        << "the tab page cuts the label at " << page->height() << " of " << note->geometry().bottom();
    j.Screenshot("journey-autosizing-note.png");
}

// The Units dialog opens where it opened the first time, over the main window.
TEST(TextsJourney, TheUnitsDialogOpensInTheSamePlaceEachTime)
{
    Journey j;
    j.Start();
    QRect shown[2];
    for (QRect& at : shown) {
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolUnits")));
        QWidget* units = j.FindVisible(QStringLiteral("frmDataUnits"));
        ASSERT_NE(units, nullptr);
        Settle();
        at = units->frameGeometry();
        Journey::Click(units->findChild<QWidget*>(QStringLiteral("cmdCancel")));
        ASSERT_EQ(j.FindVisible(QStringLiteral("frmDataUnits")), nullptr);
    }
    EXPECT_EQ(shown[1], shown[0]);
}

}  // namespace
}  // namespace quella::testing
