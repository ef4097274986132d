// Smaller faults of the windows, each met as a user meets it: a node pair
// another pipe has, left by Tab or a click; a click on the Global Editor's
// selected scope; the Window menu's arrangements; the Options dialog's
// background preview; a Supply project's inflow pressure after the Tree
// Builder; a pipe library with more materials than the program reads; a data
// window restored after starts, or a reopening, that left it maximised.

#include "journeys/journey_fixture.h"
#include "journeys/list_picks.h"
#include "journeys/placed_windows.h"
#include "journeys/saved_projects.h"

#include "project/numbers.h"
#include "project/pipelibrary.h"

#include <QComboBox>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

#include <fstream>
#include <iterator>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* PipeData = "frmEEPipeData";
constexpr const char* DuplicatePair = "Invalid Node. There is a pipe section has the same beginning node and end node";

// The open child windows by their form's name, as the main window's area holds them.
std::map<std::string, QMdiSubWindow*> Frames(const Journey& j)
{
    std::map<std::string, QMdiSubWindow*> out;
    auto* area = j.Main() ? j.Main()->findChild<QMdiArea*>() : nullptr;
    if (!area) return out;
    for (QMdiSubWindow* sub : area->subWindowList())
        if (sub->isVisible() && sub->widget()) out[sub->widget()->objectName().toStdString()] = sub;
    return out;
}

// A click on the Window menu's entry, the menu built as it opens.
bool WindowMenu(Journey& j, const char* tool)
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->objectName() == QStringLiteral("Window"))
            emit menu->aboutToShow();
    return j.TriggerInMenu(QStringLiteral("Window"), QString::fromLatin1(tool));
}

// ---------------------------------------------------------------------------
// A node pair another pipe has

// Pipe 1 runs from node 1 to 2; pipe 2 typed from 2 to 1 is the same pair.
// However its end node box is left (Enter, Tab, a click into the next box),
// the user is told once, the box gets back what it held, the focus stays in
// it and the saved file holds no second pipe between 1 and 2.
TEST(WindowFaultsJourney, ANodePairAnotherPipeHasIsRefusedHoweverItsBoxIsLeft)
{
    const struct Road {
        const char* what;
        std::function<void(Journey&)> leave;
    } roads[] = {
        {"Enter", [](Journey&) { Journey::Key(Qt::Key_Return); }},
        {"Tab", [](Journey&) { Journey::Key(Qt::Key_Tab); }},
        {"a click into the length",
         [](Journey& j) { Journey::Click(j.TextBoxIn(PipeData, "txtPipeLength", 2)->widget()); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        Journey j;
        const fs::path file = WriteChain(j.ProjectsFolder() / "Pair.qlw", 1);
        j.Start();
        j.Main()->resize(1400, 900);
        Settle();
        j.Open(file);
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
        forms::TextBox* beg = j.TextBoxIn(PipeData, "txtBNodeNumber", 2);
        forms::TextBox* end = j.TextBoxIn(PipeData, "txtENodeNumber", 2);
        ASSERT_NE(beg, nullptr);
        ASSERT_NE(end, nullptr);
        ASSERT_NE(j.TextBoxIn(PipeData, "txtPipeLength", 2), nullptr);
        j.TypeOver(beg, QStringLiteral("2"));
        j.TypeOver(end, QStringLiteral("1"));
        j.dialogs.queueMessage(MsgResult::OK);
        road.leave(j);
        Settle(50);
        EXPECT_EQ(j.Told(DuplicatePair), 1);
        EXPECT_EQ(end->Text(), "");
        EXPECT_TRUE(end->widget()->hasFocus()) << "the focus stays in the end node box";
        j.Save();
        const Project saved = ReadSavedProject(file);
        EXPECT_EQ(saved.PipeDataRows[1].BegNode, "1");
        EXPECT_EQ(saved.PipeDataRows[1].EndNode, "2");
        EXPECT_NE(saved.PipeDataRows[2].EndNode, "1") << "a second pipe from 2 to 1 was saved";
    }
}

// ---------------------------------------------------------------------------
// The Global Editor's scope

// A click on the Node frame's scope option that is already selected leaves it
// selected: the current K-factors are listed and Execute changes the node.
TEST(WindowFaultsJourney, AClickOnTheSelectedNodeScopeKeepsItSelected)
{
    Journey j;
    const fs::path file = WriteRunnableChain(j.ProjectsFolder() / "Scope.qlw");
    j.Start();
    j.Main()->resize(1400, 900);
    Settle();
    j.Open(file);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    ASSERT_TRUE(j.ClickTab(PipeData, QStringLiteral("Global Editor")));
    for (const char* scope : {"optGlobalEditAllNodes", "optGlobalEditAllPipes"}) {
        auto* option = j.FindVisible<QRadioButton>(QString::fromLatin1(scope));
        ASSERT_NE(option, nullptr) << scope;
        ASSERT_TRUE(option->isChecked()) << scope;
        Journey::Click(option);
        EXPECT_TRUE(option->isChecked()) << scope << " unselected by a click on it";
    }
    Journey::Click(j.FindVisible(QStringLiteral("chkGlobalNewKFactor")));
    ASSERT_TRUE(PickRow(j, j.FindVisible(QStringLiteral("cmdGlobalCurrentKFactor")), "5.6"))
        << "the current K-factors are listed";
    j.TypeOver(j.TextBoxIn(PipeData, "txtGlobalNewKFactor"), QStringLiteral("8"));
    j.dialogs.queueMessage(MsgResult::OK);
    Journey::Click(j.FindVisible(QStringLiteral("cmdNodeExecute")));
    EXPECT_EQ(j.Told("1 change"), 1) << (j.dialogs.messageTexts().empty() ? "" : j.dialogs.messageTexts().back());
    j.Save();
    EXPECT_EQ(Trim(ReadSavedProject(file).PipeDataRows[3].EndKFactor.str()), "8");
}

// ---------------------------------------------------------------------------
// Tile, then Cascade or Restore

struct ArrangedWindows : Journey {
    // The project's data window, its pipe rows and the Branch Line calculator
    // (a window of a fixed size), each at the size it opened with.
    std::map<std::string, QSize> Open()
    {
        WriteRunnableChain(ProjectsFolder() / "Arranged.qlw");
        Start();
        Main()->resize(1400, 900);
        Settle();
        Journey::Open(ProjectsFolder() / "Arranged.qlw");
        for (const char* tool : {"ToolGPD", "ToolEnterEditPipeData", "ToolBranchLineCalculator"})
            EXPECT_TRUE(Trigger(QString::fromLatin1(tool))) << tool;
        std::map<std::string, QSize> sizes;
        for (const auto& [form, sub] : Frames(*this)) sizes[form] = sub->size();
        return sizes;
    }
};

constexpr const char* BranchLine = "frmBranchLineCalc";

// Tile Vertical narrows the windows but never the calculator; Cascade then
// gives every window back the size it had.
TEST(WindowFaultsJourney, CascadeAfterATileGivesEachWindowItsOwnSize)
{
    ArrangedWindows j;
    const std::map<std::string, QSize> own = j.Open();
    ASSERT_EQ(own.count(BranchLine), 1u);
    ASSERT_GE(own.size(), 3u);
    ASSERT_TRUE(WindowMenu(j, "ToolTileVertical"));
    for (const auto& [form, sub] : Frames(j)) {
        if (form == BranchLine)
            EXPECT_EQ(SizeText(sub->size()), SizeText(own.at(form))) << "the tile cut " << form;
        else
            EXPECT_LT(sub->width(), own.at(form).width()) << form << " is tiled";
    }
    ASSERT_TRUE(WindowMenu(j, "ToolCascade"));
    for (const auto& [form, sub] : Frames(j))
        EXPECT_TRUE(AtItsOwnSize(sub->size(), own.at(form)))
            << form << " is " << SizeText(sub->size()) << ", its own size " << SizeText(own.at(form));
}

// Tile Vertical, the pipe rows maximised and restored: back at their own size.
TEST(WindowFaultsJourney, RestoreAfterATileGivesTheWindowItsOwnSize)
{
    ArrangedWindows j;
    const std::map<std::string, QSize> own = j.Open();
    ASSERT_EQ(own.count(PipeData), 1u);
    ASSERT_TRUE(WindowMenu(j, "ToolTileVertical"));
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));  // in front
    ASSERT_TRUE(WindowMenu(j, "ToolMaximizeWindow"));
    ASSERT_TRUE(Frames(j).at(PipeData)->isMaximized());
    ASSERT_TRUE(WindowMenu(j, "ToolRestoreWindow"));
    const QSize shown = Frames(j).at(PipeData)->size();
    EXPECT_TRUE(AtItsOwnSize(shown, own.at(PipeData)))
        << SizeText(shown) << ", its own size " << SizeText(own.at(PipeData));
}

// Tile Vertical, the pipe rows minimised and given back by the restore button
// of their own title bar (the window's own restore): back at their own size.
TEST(WindowFaultsJourney, TheWindowsOwnRestoreAfterATileGivesItsOwnSize)
{
    ArrangedWindows j;
    const std::map<std::string, QSize> own = j.Open();
    ASSERT_EQ(own.count(PipeData), 1u);
    ASSERT_TRUE(WindowMenu(j, "ToolTileVertical"));
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));  // in front
    ASSERT_TRUE(WindowMenu(j, "ToolMinimizeWindow"));
    QMdiSubWindow* sub = Frames(j).at(PipeData);
    ASSERT_TRUE(sub->isMinimized());
    // The restore button of its own title bar.
    QStyleOptionTitleBar bar;
    bar.initFrom(sub);
    bar.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub));
    bar.titleBarFlags = sub->windowFlags();
    bar.titleBarState = sub->windowState();
    bar.subControls = QStyle::SC_All;
    const QPoint restore =
        sub->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarNormalButton, sub).center();
    QTest::mouseMove(sub, restore);
    QTest::mouseClick(sub, Qt::LeftButton, {}, restore);
    Settle();
    ASSERT_FALSE(sub->isMinimized()) << "the double click restores it";
    EXPECT_TRUE(AtItsOwnSize(sub->size(), own.at(PipeData)))
        << SizeText(sub->size()) << ", its own size " << SizeText(own.at(PipeData));
}

// ---------------------------------------------------------------------------
// Data windows maximised over starts

// The maximised window restored: at its own rectangle, every button inside the area.
void ExpectRestoredToItsOwn(const char* tool, QMdiSubWindow& sub, const QMdiArea& area, const QRect& own)
{
    sub.showNormal();
    Settle(50);
    SCOPED_TRACE(std::string(tool) + " restored");
    ExpectAtItsOwnRectangle(sub, area, own);
}

// A data window maximised at Exit opens maximised at the next start; restored,
// it has the rectangle it opened with before it was ever maximised, every
// button inside the area; three rounds of maximise, Exit, start and restore.
TEST(WindowFaultsJourney, ADataWindowRestoredFromMaximisedOverStartsHasItsOwnRectangle)
{
    for (const char* tool : kPlacedWindows) {
        SCOPED_TRACE(tool);
        std::string settings;
        QRect own;
        for (int round = 0; round <= 3; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            Journey j;
            j.AnswerEveryQuestion();  // the first start's update question and the tip
            if (!settings.empty()) std::ofstream(j.SettingsFile(), std::ios::binary | std::ios::trunc) << settings;
            const fs::path project = WriteRunnableChain(j.ProjectsFolder() / "Placed.qlw");
            j.Start();
            j.Main()->resize(1400, 900);
            Settle();
            j.Open(project);
            ASSERT_TRUE(j.Trigger(QString::fromLatin1(tool)));
            Settle(50);
            auto* area = j.Main()->findChild<QMdiArea*>();
            ASSERT_NE(area, nullptr);
            QMdiSubWindow* sub = area->activeSubWindow();
            ASSERT_NE(sub, nullptr);
            if (round == 0) {
                own = sub->geometry();
            } else {
                EXPECT_TRUE(sub->isMaximized()) << "saved maximised, it opens maximised";
                ExpectRestoredToItsOwn(tool, *sub, *area, own);
            }
            sub->showMaximized();
            Settle(50);
            ASSERT_TRUE(j.Trigger(QStringLiteral("ToolExit")));
            ASSERT_TRUE(SettleUntil([&] { return j.ended; }));
            std::ifstream in(j.SettingsFile(), std::ios::binary);
            settings.assign(std::istreambuf_iterator<char>(in), {});
        }
    }
}

// The same in one session: maximised, closed by its close box or by its frame's
// menu, opened again and restored, it has its own rectangle, every button inside.
TEST(WindowFaultsJourney, ADataWindowClosedMaximisedAndReopenedRestoresToItsOwnRectangle)
{
    const struct Road {
        const char* what;
        std::function<void(QMdiSubWindow&)> close;
    } roads[] = {
        {"its close box", [](QMdiSubWindow& sub) { sub.close(); }},
        {"its frame's menu",
         [](QMdiSubWindow& sub) {
             ASSERT_NE(sub.systemMenu(), nullptr);
             for (QAction* a : sub.systemMenu()->actions())
                 if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Close")) return a->trigger();
             ADD_FAILURE() << "no Close in the frame's menu";
         }},
    };
    for (const char* tool : kPlacedWindows)
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(tool) + " closed by " + road.what);
            Journey j;
            j.AnswerEveryQuestion();
            const fs::path project = WriteRunnableChain(j.ProjectsFolder() / "Placed.qlw");
            j.Start();
            j.Main()->resize(1400, 900);
            Settle();
            j.Open(project);
            auto* area = j.Main()->findChild<QMdiArea*>();
            ASSERT_NE(area, nullptr);
            ASSERT_TRUE(j.Trigger(QString::fromLatin1(tool)));
            Settle(50);
            QMdiSubWindow* sub = area->activeSubWindow();
            ASSERT_NE(sub, nullptr);
            const QRect own = sub->geometry();
            for (int round = 1; round <= 2; ++round) {
                SCOPED_TRACE("round " + std::to_string(round));
                sub->showMaximized();
                Settle(50);
                road.close(*sub);
                Settle(50);
                ASSERT_TRUE(j.Trigger(QString::fromLatin1(tool)));
                Settle(50);
                sub = area->activeSubWindow();
                ASSERT_NE(sub, nullptr);
                ExpectRestoredToItsOwn(tool, *sub, *area, own);
            }
        }
}

// ---------------------------------------------------------------------------
// The Options dialog's background preview

// The bounding box of the pixels of that colour in the widget's picture.
QRect PixelsOfColour(QWidget* w, QRgb colour)
{
    const QImage shown = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if ((shown.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) box |= QRect(x, y, 1, 1);
    return box;
}

// A centred 200 x 100 picture shows in the preview at the preview's scale of
// the main window, once.
TEST(WindowFaultsJourney, TheBackgroundPreviewScalesThePictureOnce)
{
    Journey j;
    const fs::path picture = j.home / "home" / "Wall.bmp";
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string()), "BMP"));
    j.Start();
    j.Main()->resize(1400, 900);
    Settle();
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolOptions")));
    QWidget* options = j.FindVisible(QStringLiteral("frmOptions"));
    ASSERT_NE(options, nullptr);
    for (QTabBar* bar : options->findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i).remove(QLatin1Char('&')) == QStringLiteral("Background"))
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    Settle(5);
    Journey::Click(j.FindElement(QStringLiteral("optPictureOrColor"), 2));
    j.dialogs.queueFile(picture.string());
    Journey::Click(j.FindVisible(QStringLiteral("cmdBrowseForPicture")));
    Settle(20);
    QWidget* preview = j.FindVisible(QStringLiteral("picPreview"));
    ASSERT_NE(preview, nullptr);
    const double scale = double(preview->width()) / j.Main()->frameGeometry().width();
    const QRect drawn = PixelsOfColour(preview, qRgb(255, 0, 0));
    ASSERT_FALSE(drawn.isEmpty()) << "the picture shows";
    EXPECT_NEAR(drawn.width(), 200 * scale, 2) << "drawn " << SizeText(drawn.size());
    EXPECT_NEAR(drawn.height(), 100 * scale, 2) << "drawn " << SizeText(drawn.size());
    EXPECT_NEAR(drawn.center().x(), preview->width() / 2.0, 2);
    Journey::Click(j.FindVisible(QStringLiteral("cmdOKButton")));
}

// ---------------------------------------------------------------------------
// A Supply project's inflow pressure

// Not calculated, the calculation window shows the pressure the Supply mode
// is given; a Tree Builder network added to the rows with Yes leaves it shown.
TEST(WindowFaultsJourney, ASupplyProjectKeepsShowingItsGivenPressureAfterTheTreeBuilder)
{
    Journey j;
    const fs::path file = WriteRunnableChain(j.ProjectsFolder() / "Supply.qlw", [](Project& p) {
        p.CalculationData.DemandMode = 0;
        p.CalculationData.SupplyMode = -1;
        p.CalculationData.InflowResidualPressure[0] = 65;
    });
    j.Start();
    j.Main()->resize(1400, 900);
    Settle();
    j.Open(file);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
    forms::TextBox* given = j.TextBoxIn("frmCalculation", "txtMinReqdResidPressAtSysInflowNode");
    ASSERT_NE(given, nullptr);
    ASSERT_EQ(given->Text(), "65.000");
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    ASSERT_TRUE(j.TypeTreeBuilderExample());
    // Its source node apart from the chain's nodes.
    j.TypeOver(j.TextBoxIn(PipeData, "txtTreeBuilderNetWorkData", 1), QStringLiteral("100"));
    j.dialogs.queueMessage(MsgResult::Yes);  // the network added to the rows
    Journey::Click(j.FindVisible(QStringLiteral("cmdTreeCreation")));
    Settle(20);
    ASSERT_EQ(j.dialogs.messageTexts().size(), 1u) << j.dialogs.messageTexts().back();
    ASSERT_TRUE(j.ClickTab(PipeData, QStringLiteral("Pipe Data")));
    EXPECT_NE(j.FindVisible(QString::fromLatin1(PipeData))->windowTitle().toStdString().find("31 Pipes Defined"),
              std::string::npos)
        << j.FindVisible(QString::fromLatin1(PipeData))->windowTitle().toStdString();
    EXPECT_EQ(given->Text(), "65.000");
    j.AnswerEveryQuestion();  // the changed project's question as the journey ends
}

// ---------------------------------------------------------------------------
// A pipe library with more materials than the program reads

// The shipped library with ten materials after its 50: the program says so,
// and the pipe library window lists the file's first 50 materials, as the
// calculation reads them.
TEST(WindowFaultsJourney, APipeLibraryWithMoreThanFiftyMaterialsIsReadAsTheCalculationReadsIt)
{
    Journey j;
    const fs::path folder = j.home / "data" / "quella";
    fs::create_directories(folder);
    std::string bytes;
    {
        std::ifstream in(fs::path(QUELLA_SOURCE_DATA_DIR) / PipeLibraryFileName, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_EQ(bytes.size(), PipeLibraryRecordLength * PipeLibraryMaterials - 398);
    bytes.resize(PipeLibraryRecordLength * PipeLibraryMaterials, '\0');
    for (int m = 51; m <= 60; ++m) {
        PipeMaterialRecord extra;
        extra.Description = "Extra material " + std::to_string(m);
        extra.CValue = 120;
        std::string record = EncodePipeMaterialRecord(extra);
        record.resize(PipeLibraryRecordLength, '\0');
        bytes += record;
    }
    {
        std::ofstream out(folder / PipeLibraryFileName, std::ios::binary);
        out << bytes;
    }
    PipeLibrary shipped;
    ASSERT_TRUE(ReadPipeLibraryFile(shipped, QUELLA_SOURCE_DATA_DIR).ok);

    const std::string told = "The pipe library file ";
    j.dialogs.queueMessage(MsgResult::OK);
    j.Start();
    EXPECT_EQ(j.Told(told), 1) << "told at the start";
    j.dialogs.queueMessage(MsgResult::OK);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPipeDB")));
    EXPECT_EQ(j.Told(told), 2) << "told as the pipe library window opens";
    auto* list = j.FindVisible<QComboBox>(QStringLiteral("cboPipeDescription"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), PipeLibraryMaterials);
    for (int m : {1, 4, 50}) {
        const std::string description = Trim(shipped[m].Description.str());
        if (description.empty()) continue;
        EXPECT_NE(list->itemText(m - 1).toStdString().find(description), std::string::npos)
            << "material " << m << " lists as \"" << list->itemText(m - 1).toStdString() << "\"";
    }
    const std::string messages = [&] {
        std::string all;
        for (const std::string& t : j.dialogs.messageTexts()) all += t + "\n";
        return all;
    }();
    EXPECT_NE(messages.find("more than 50 pipe materials"), std::string::npos) << messages;
}

}  // namespace
}  // namespace quella::testing
