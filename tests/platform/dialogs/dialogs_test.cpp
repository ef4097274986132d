#include <gtest/gtest.h>

#include <QTimer>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/dialogs/qt_dialog_service.h"
#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/qt_test_app.h"

namespace quella {
namespace {

TEST(ScriptedDialogs, AnswersFromTheQueueAndRecordsEveryBox) {
    ScriptedDialogService d("QUELLA");
    d.queueMessage(MsgResult::No);
    EXPECT_EQ(d.msgBox("The project file has changed.  Do you wish to save this project?", MsgButtons::YesNoCancel,
                       MsgIcon::Question),
              MsgResult::No);
    EXPECT_EQ(d.msgBox("Select pipe material before entering pipe length."), MsgResult::OK);  // unscripted: first button
    EXPECT_EQ(d.msgBox("x", MsgButtons::YesNo, MsgIcon::None, "Input Data Error"), MsgResult::Yes);
    ASSERT_EQ(d.records().size(), 3u);
    EXPECT_EQ(d.records()[0].title, "QUELLA");  // the program title by default
    EXPECT_EQ(d.records()[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(d.records()[0].icon, MsgIcon::Question);
    EXPECT_EQ(d.records()[2].title, "Input Data Error");
    EXPECT_EQ(d.messageTexts()[1], "Select pipe material before entering pipe length.");
    EXPECT_TRUE(d.allAnswersUsed());
}

TEST(ScriptedDialogs, FileDialogsCancelAsANormalResult) {
    ScriptedDialogService d;
    FileDialogRequest r;
    r.title = "Wallpaper Picture";
    r.filter = "Pictures|*.BMP;*.WMF";
    r.flags = FileFlags::HideReadOnly | FileFlags::FileMustExist;
    EXPECT_FALSE(d.showOpen(r).accepted);
    d.queueFile("/tmp/p/Plant.qlw", 2);
    const auto res = d.showSave(r);
    EXPECT_TRUE(res.accepted);
    EXPECT_EQ(res.fileTitle, "Plant.qlw");
    EXPECT_EQ(res.filterIndex, 2);
    EXPECT_EQ(d.last().kind, ScriptedDialogService::Kind::Save);
    EXPECT_EQ(d.last().filter, "Pictures|*.BMP;*.WMF");
    EXPECT_EQ(d.inputBox("Name?").accepted, false);
    d.queueInput("Plant 2");
    EXPECT_EQ(d.inputBox("Name?").text, "Plant 2");
    EXPECT_EQ(d.last().title, "QUELLA");
    EXPECT_EQ(d.browseForFolder({"Projects", "/tmp"}), "");
}

TEST(QtDialogs, FiltersAndMessageBoxButtons) {
    EXPECT_EQ(toQtNameFilters("Pictures|*.BMP;*.WMF|All Files (*.*)|*.*").toStdString(),
              "Pictures (*.BMP *.WMF);;All Files (*.*) [*.*]");
    EXPECT_TRUE(toQtNameFilters("").isEmpty());
    testing::qtApp();
    QtDialogService d("QUELLA");
    // Answer the box from the event loop: press its second button (No).
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                EXPECT_EQ(box->windowTitle().toStdString(), "QUELLA");
                box->button(QMessageBox::No)->click();
            }
    });
    EXPECT_EQ(d.msgBox("Save?", MsgButtons::YesNoCancel, MsgIcon::Question), MsgResult::No);
}

}  // namespace
}  // namespace quella
