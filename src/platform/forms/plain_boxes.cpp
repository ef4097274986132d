/*
 * Gives a plain combo box the forms' typing rules. An event filter judges key presses, pastes and
 * input-method commits before the widget sees them, and reports typed characters to the caller; a
 * validator on the line edit applies the same test to text that arrives by other ways.
 */
#include "platform/forms/plain_boxes.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

#include "platform/forms/keys.h"

namespace quella::forms {

namespace {

using Test = std::function<bool(char32_t)>;

bool allTaken(const QString& text, const Test& takes)
{
    // No test means every character is taken; calling an empty function would throw.
    if (!takes) return true;
    for (const char32_t c : text.toUcs4())
        if (!takes(c)) return false;
    return true;
}

// Whatever way the text changes, a refused character never stands in it.
class TakenCharacters final : public QValidator {
public:
    TakenCharacters(Test takes, QObject* parent) : QValidator(parent), takes_(std::move(takes)) {}
    // Invalid, not Intermediate, makes the line edit turn the change down.
    State validate(QString& input, int&) const override { return allTaken(input, takes_) ? Acceptable : Invalid; }

private:
    Test takes_;
};

class BoxTyping final : public QObject {
public:
    BoxTyping(Test takes, TypedCharacterTold told, QObject* parent)
        : QObject(parent), takes_(std::move(takes)), told_(std::move(told))
    {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (altKeyTypesNothing(*k)) return true;
            // A paste with a character the box refuses goes in nowhere, told as
            // that character typed.
            if (k->matches(QKeySequence::Paste)) {
                // The first refused character stops the whole paste and is the one told; a paste
                // that passes is left to the widget and not told.
                for (const char32_t c : QApplication::clipboard()->text().toUcs4()) {
                    if (!takes_ || takes_(c)) continue;
                    if (told_) told_(c, true);
                    return true;
                }
                return false;
            }
            const QString t = k->text();
            // Arrows, Backspace and other keys without printable text go on untouched and untold.
            if (t.isEmpty() || !t.at(0).isPrint()) return false;
            const bool refused = !allTaken(t, takes_);
            if (told_) told_(t.toUcs4().value(0), refused);
            return refused;
        }
        if (e->type() != QEvent::InputMethod || resending_) return false;
        // The committed characters the box takes go on, as one commit without
        // the composing text; the rest goes nowhere.
        const auto* im = static_cast<QInputMethodEvent*>(e);
        QString commit;
        // With the digit test, a commit of "1a2" goes on as "12".
        for (const char32_t c : im->commitString().toUcs4())
            if (!takes_ || takes_(c)) commit += QString::fromUcs4(&c, 1);
        QInputMethodEvent plain;
        plain.setCommitString(commit);
        // The event sent below comes back through this filter; without the flag it would be
        // rebuilt and sent again without end.
        resending_ = true;
        QCoreApplication::sendEvent(watched, &plain);
        resending_ = false;
        return true;
    }

private:
    Test takes_;
    TypedCharacterTold told_;
    bool resending_ = false;
};

}  // namespace

void TypeAsABox(QComboBox& box, std::function<bool(char32_t)> takes, TypedCharacterTold told)
{
    box.setCompleter(nullptr);
    // The test is copied here because the validator below takes the original. The box owns the
    // filter.
    auto* typing = new BoxTyping(takes, std::move(told), &box);
    box.installEventFilter(typing);
    // A box that is not editable has no line edit, so make it editable before this call or the
    // validator is not set.
    if (QLineEdit* edit = box.lineEdit()) {
        edit->installEventFilter(typing);
        if (takes) edit->setValidator(new TakenCharacters(std::move(takes), edit));
    }
}

}  // namespace quella::forms
