#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "calculation/run_input_gate.h"
#include "platform/forms/qt_test_app.h"

namespace quella {
namespace {

// A click sent straight to the button, as the window system would deliver it.
void Click(QPushButton& b)
{
    const QPointF at(b.width() / 2.0, b.height() / 2.0);
    const QPointF global = b.mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&b, &press);
    QApplication::sendEvent(&b, &release);
}

// While a run holds the gate, a question the run asks in a modal dialog can be
// answered; the other windows still take no clicks.
TEST(RunInputGateTest, TheRunsOwnModalQuestionTakesClicksAndNothingElseDoes)
{
    testing::qtApp();
    QWidget main;
    QPushButton other("Other", &main);
    other.resize(80, 30);
    main.show();
    int otherClicks = 0;
    QObject::connect(&other, &QPushButton::clicked, [&] { ++otherClicks; });

    RunInputGate gate([](const QWidget*) { return false; });
    Click(other);
    EXPECT_EQ(otherClicks, 0);

    QDialog question;
    question.setModal(true);
    auto* layout = new QVBoxLayout(&question);
    auto* yes = new QPushButton("Yes", &question);
    layout->addWidget(yes);
    int yesClicks = 0;
    QObject::connect(yes, &QPushButton::clicked, [&] { ++yesClicks; });
    question.show();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeModalWidget(), &question);
    Click(*yes);
    EXPECT_EQ(yesClicks, 1);
    Click(other);
    EXPECT_EQ(otherClicks, 0);

    question.hide();
    QApplication::processEvents();
    Click(*yes);  // no longer the modal window: swallowed again
    EXPECT_EQ(yesClicks, 1);
}

}  // namespace
}  // namespace quella
