#include "platform/forms/textbox.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QValidator>

#include "platform/forms/form.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"

namespace quella::forms {

// Under the layer, the widget's own roads into its text (the middle button, a
// drop, its own undo, a key binding of the platform) are refused as they come:
// the widget takes back any edit it made itself, before it shows or tells it.
class TextBox::OwnTextOnly : public QValidator {
public:
    explicit OwnTextOnly(QObject* parent) : QValidator(parent) {}
    State validate(QString& input, int&) const override { return open || input == held ? Acceptable : Invalid; }
    bool open = false;  // while the layer sets the text
    QString held;       // the text the layer last put in
};

namespace {
// Text dragged onto a box is no road into it: the drag is refused where it enters.
class NoDrops : public QObject {
public:
    explicit NoDrops(QObject* parent) : QObject(parent) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: e->ignore(); return true;
        default: return false;
        }
    }
};

// A line edit drops its selection as the menu bar takes the keys (Alt+E): it
// is given back once the line edit has done so, so that the menu's commands
// (Edit > Paste over a selected text) see the box as it showed it.
class SelectionKeptForMenus final : public QObject {
public:
    explicit SelectionKeptForMenus(QLineEdit* line) : QObject(line), line_(line) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::FocusOut || static_cast<QFocusEvent*>(e)->reason() != Qt::MenuBarFocusReason ||
            !line_->hasSelectedText())
            return false;
        const QString text = line_->text();
        const int start = line_->selectionStart();
        const int length = line_->selectionLength();
        QMetaObject::invokeMethod(
            this,
            [this, text, start, length] {
                if (line_->text() == text && !line_->hasSelectedText()) line_->setSelection(start, length);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QLineEdit* line_;
};

}  // namespace

TextBox::TextBox(Container& parent, std::string name, int index, bool multiLine)
    : Control(parent, std::move(name), index), multiLine_(multiLine)
{
    QWidget* w;
    if (multiLine_) {
        plain_ = new QPlainTextEdit(parent.clientWidget());
        plain_->setTabChangesFocus(true);
        plain_->setAcceptDrops(false);
        plain_->viewport()->setAcceptDrops(false);
        plain_->viewport()->installEventFilter(new NoDrops(plain_->viewport()));
        QObject::connect(plain_, &QPlainTextEdit::textChanged, plain_, [this] { showHeldAgain(); });
        w = plain_;
        attachPart(plain_->viewport());
    } else {
        line_ = new QLineEdit(parent.clientWidget());
        line_->setDragEnabled(false);
        line_->setAcceptDrops(false);
        line_->setFrame(true);
        ownText_ = new OwnTextOnly(line_);
        line_->setValidator(ownText_);
        line_->installEventFilter(new SelectionKeptForMenus(line_));
        w = line_;
    }
    // Input methods stay on, so that dead keys and compose sequences give their
    // characters; the layer takes every input-method event itself (Control), so
    // a commit goes through KeyPress like a typed key, whether the box is
    // locked, read-only toggled or not, and composing text is never shown.
    w->setAttribute(Qt::WA_InputMethodEnabled, true);
    w->installEventFilter(new NoDrops(w));
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(w, &QWidget::customContextMenuRequested, w, [this](const QPoint& p) { showContextMenu(p); });
    attach(w);
}

void TextBox::showHeldAgain()
{
    // An edit the widget made by a road of its own (there should be none):
    // what the layer put in is shown again, once the widget is done.
    if (settingText_ > 0) return;
    QTimer::singleShot(0, widget_.data(), [this] {
        if (qtext() == held_) return;
        const int at = SelStart();
        setWidgetText(held_);
        setSelection(at, 0);
    });
}

QString TextBox::qtext() const
{
    if (line_) return line_->text();
    if (plain_) return plain_->toPlainText();
    return {};
}

std::string TextBox::Text() const { return qtext().toStdString(); }

void TextBox::setWidgetText(const QString& t)
{
    ++settingText_;
    if (ownText_) ownText_->open = true;
    if (line_) line_->setText(t);
    if (plain_) plain_->setPlainText(t);
    held_ = t;
    if (ownText_) {
        ownText_->held = t;
        ownText_->open = false;
    }
    --settingText_;
}

void TextBox::setText(const std::string& text)
{
    const QString t = QString::fromStdString(text);
    if (t == qtext()) return;
    // Code that sets the text outside a user edit's Change starts afresh.
    if (userEdit_ == 0) {
        undoText_.reset();
        typingRun_ = false;
        entry_ = Shown{t, 0, 0};
    }
    setWidgetText(t);
    setSelection(0, 0);
    Change();
}

TextBox::Shown TextBox::shownNow() const { return Shown{qtext(), SelStart(), SelLength()}; }

void TextBox::giveBack(const Shown& before)
{
    if (givingBack_) return;
    givingBack_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{givingBack_};
    undoText_.reset();
    typingRun_ = false;
    const bool differs = before.text != qtext();
    if (differs) setWidgetText(before.text);
    setSelection(before.start, before.length);
    if (differs) Change();
}

void TextBox::leavingRulesFailed()
{
    if (entry_) giveBack(*entry_);
}

void TextBox::enteredAgain() { entry_ = shownNow(); }

void TextBox::setSelection(int start, int length)
{
    const int n = static_cast<int>(qtext().size());
    start = std::clamp(start, 0, n);
    length = std::clamp(length, 0, n - start);
    if (line_) {
        if (length == 0)
            line_->setCursorPosition(start);
        else
            line_->setSelection(start, length);
    } else if (plain_) {
        QTextCursor c = plain_->textCursor();
        c.setPosition(start);
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        plain_->setTextCursor(c);
    }
}

int TextBox::SelStart() const
{
    if (line_) return line_->hasSelectedText() ? line_->selectionStart() : line_->cursorPosition();
    if (plain_) return plain_->textCursor().selectionStart();
    return 0;
}

int TextBox::SelLength() const
{
    if (line_) return line_->hasSelectedText() ? line_->selectionLength() : 0;
    if (plain_) {
        const QTextCursor c = plain_->textCursor();
        return c.selectionEnd() - c.selectionStart();
    }
    return 0;
}

void TextBox::setSelStart(int start) { setSelection(start, 0); }
void TextBox::setSelLength(int length) { setSelection(SelStart(), length); }

std::string TextBox::SelText() const { return qtext().mid(SelStart(), SelLength()).toStdString(); }

void TextBox::setLocked(bool v)
{
    locked_ = v;
    if (line_) line_->setReadOnly(v);
    if (plain_) plain_->setReadOnly(v);
}

void TextBox::setAlignment(Alignment a)
{
    alignment_ = a;
    if (!line_) return;
    Qt::Alignment q = Qt::AlignLeft;
    if (a == Alignment::Right) q = Qt::AlignRight;
    if (a == Alignment::Center) q = Qt::AlignHCenter;
    line_->setAlignment(q | Qt::AlignVCenter);
}

void TextBox::setBorder(bool on)
{
    if (line_) line_->setFrame(on);
    if (plain_) plain_->setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TextBox::copyFrom(const Control& other)
{
    Control::copyFrom(other);
    if (auto* o = dynamic_cast<const TextBox*>(&other)) {
        maxLength_ = o->maxLength_;
        setLocked(o->locked_);
        setAlignment(o->alignment_);
        if (line_ && o->line_) line_->setFrame(o->line_->hasFrame());
        setWidgetText(o->qtext());
    }
}

void TextBox::replaceText(const QString& t, int caret, bool typed)
{
    const QString before = qtext();
    if (t == before) {
        setSelection(caret, 0);
        return;
    }
    const bool joins = typed && typingRun_ && before == runText_ && SelLength() == 0 && SelStart() == runCaret_;
    if (!joins) undoText_ = before;
    putUserText(t, caret, shownNow());
    typingRun_ = typed;
    runText_ = qtext();
    runCaret_ = SelStart();
}

void TextBox::setTextKeepingUndo(const std::string& text)
{
    const std::optional<QString> undo = undoText_;
    setText(text);
    if (undo && *undo != qtext()) undoText_ = undo;
    typingRun_ = false;
}

bool TextBox::CanUndo() const { return undoText_.has_value() && !locked_; }

void TextBox::Undo()
{
    if (!CanUndo()) return;
    const QString back = *undoText_;
    undoText_.reset();
    typingRun_ = false;
    if (back == qtext()) return;
    const bool was = undoing_;
    undoing_ = true;
    struct Done {
        bool& flag;
        bool was;
        ~Done() { flag = was; }
    } done{undoing_, was};
    putUserText(back, static_cast<int>(back.size()), shownNow());
}

void TextBox::typeText(const std::string& text, int caret)
{
    replaceText(QString::fromStdString(text), caret, true);
    // The caret the handler asked for, even when Change set the text again.
    setSelection(caret, 0);
    runText_ = qtext();
    runCaret_ = SelStart();
}

void TextBox::putUserText(const QString& t, int caret, const Shown& before)
{
    noteUserEdit();
    setWidgetText(t);
    setSelection(caret, 0);
    if (pasting_ > 0) return;
    bool failed = false;
    {
        // Text the Change handlers set is part of this edit.
        ++userEdit_;
        struct Done {
            int& n;
            ~Done() { --n; }
        } done{userEdit_};
        failed = Change();
    }
    // A fault told leaves no edit half made: the box shows what its record holds.
    if (failed) giveBack(before);
}

void TextBox::SelectAll() { setSelection(0, static_cast<int>(qtext().size())); }

bool TextBox::applyEditKey(int keyCode, int shift)
{
    if (shift != ShiftState::Ctrl) return false;
    if (keyCode == 'Z') {
        Undo();
        return true;
    }
    if (keyCode == 'A') {
        SelectAll();
        return true;
    }
    // The clipboard's keys are commands, as Shift+Insert and Ctrl+Insert are:
    // what a paste brings is judged whole by the gate, not its key by the filter.
    if (keyCode == 'V') {
        if (!locked_) offer(QApplication::clipboard()->text(), false);
        return true;
    }
    if (keyCode == 'C') {
        copy();
        return true;
    }
    return false;
}

void TextBox::focusArrived()
{
    // A press that brings the focus reaches the box right after this, within
    // the same event; a later press is a click in a box that has the focus.
    entry_ = shownNow();
    keepFocusSelection_ = SelLength() > 0;
    if (keepFocusSelection_ && widget_) QTimer::singleShot(0, widget_.data(), [this] { keepFocusSelection_ = false; });
}

bool TextBox::holdsMouseEvent(const QMouseEvent& e)
{
    // The middle button's paste is the layer's own, through the gate; the
    // widget never sees the button.
    if (e.button() == Qt::MiddleButton) {
        if (e.type() == QEvent::MouseButtonRelease) pasteSelectionAt(e.position().toPoint());
        return true;
    }
    // The whole text that GotFocus selected stays selected through the click
    // that brought the focus, so typing replaces it.
    if (e.type() == QEvent::MouseButtonPress) {
        holdingPress_ = keepFocusSelection_ && e.button() == Qt::LeftButton;
        keepFocusSelection_ = false;
        return holdingPress_;
    }
    if (!holdingPress_) return false;
    if (e.type() == QEvent::MouseButtonRelease) holdingPress_ = false;
    return true;
}

void TextBox::typeChar(int charCode)
{
    if (charCode == 22) {  // Ctrl+V
        if (!locked_) paste(QApplication::clipboard()->text().toStdString());
        return;
    }
    if (charCode == 3) {  // Ctrl+C
        copy();
        return;
    }
    if (charCode == 24) {  // Ctrl+X
        if (!locked_) cut();
        return;
    }
    if (locked_) return;
    const QString t = qtext();
    const int s = SelStart(), l = SelLength();
    if (charCode == Key::Back) {
        if (l > 0)
            replaceText(t.left(s) + t.mid(s + l), s);
        else if (s > 0)
            replaceText(t.left(s - 1) + t.mid(s), s - 1);
        return;
    }
    QString ins;
    if (charCode == Key::Return) {
        if (!multiLine_) return;
        ins = QStringLiteral("\n");
    } else if (charCode < 32) {
        return;
    } else {
        const char32_t c = static_cast<char32_t>(charCode);
        ins = QString::fromUcs4(&c, 1);
    }
    const QString next = t.left(s) + ins + t.mid(s + l);
    if (maxLength_ > 0 && next.size() > maxLength_) return;
    replaceText(next, s + static_cast<int>(ins.size()), true);
}

QString TextBox::fitting(const QString& pasted) const
{
    if (maxLength_ <= 0) return pasted;
    // The room the box has once the selection is replaced, counted in the
    // characters that go in (a line break ends a single-line paste, other
    // control characters are passed over).
    int room = maxLength_ - (static_cast<int>(qtext().size()) - SelLength());
    QString kept;
    for (const char32_t c : pasted.toUcs4()) {
        if (c == '\n' && !multiLine_) break;
        const bool goesIn = c >= 32 || c == '\n';
        if (goesIn && room <= 0) break;
        kept += QString::fromUcs4(&c, 1);
        if (goesIn) --room;
    }
    return kept;
}

std::optional<TextBox::PasteResult> TextBox::askPasteHook(const std::string& text, int selStart, int selLength,
                                                          const std::string& pasted)
{
    try {
        return pasteHook_(text, selStart, selLength, pasted);
    } catch (...) {
        // The hook is the box's key filter for a paste: a fault told refuses the paste.
        if (!handlerFailed("KeyPress", std::current_exception())) throw;
        return std::nullopt;
    }
}

void TextBox::paste(const std::string& whole) { offer(QString::fromStdString(whole), false); }

bool TextBox::offer(const QString& all, bool typed)
{
    if (locked_) return false;
    // A text longer than the box takes is cut to what fits, as typing it would
    // stop; the rest goes in whole or not at all.
    const QString kept = fitting(all);
    const std::string text = kept.toStdString();
    // Words a filter gives for the character that refuses the text wait for its end.
    if (Form* f = form()) f->screen().holdPasteRefusal({});
    if (pasteHook_) {
        // A character cut off that the box would refuse where the last kept one
        // stands is still refused: the text goes in whole or not at all.
        if (kept.size() < all.size() && !kept.isEmpty()) {
            const QString t = qtext();
            const int s = SelStart(), l = SelLength();
            const QString lead = kept.left(kept.size() - 1);
            const std::string around = (t.left(s) + lead + t.mid(s + l)).toStdString();
            const int at = s + static_cast<int>(lead.size());
            for (const char32_t c : all.mid(kept.size()).toUcs4()) {
                if (c == '\n' && !multiLine_) break;
                if (c < 32) continue;
                if (!askPasteHook(around, at, 0, QString::fromUcs4(&c, 1).toStdString())) {
                    pasteRefused();
                    return false;
                }
            }
        }
        if (auto r = askPasteHook(Text(), SelStart(), SelLength(), text)) {
            replaceText(QString::fromStdString(r->text), r->caret, typed);
            return true;
        }
        pasteRefused();
        return false;
    }
    // Without a hook of its own the box tries the text through KeyPress, a
    // character at a time as typed keys; it goes in as one edit only if every
    // character passes. A refused one leaves the box as it was, and Change,
    // which stores the box, waits for the whole text.
    const QString before = qtext();
    const int start = SelStart(), length = SelLength();
    const std::optional<QString> undoBefore = undoText_;
    const bool runBefore = typingRun_;
    const QString runTextBefore = runText_;
    const int runCaretBefore = runCaret_;
    bool refused = false;
    {
        ++pasting_;
        struct Done {
            int& n;
            ~Done() { --n; }
        } done{pasting_};
        const auto keyCode = [this](char32_t c) {
            if (c == '\r' || (c < 32 && c != '\n')) return 0;
            if (c == '\n') return multiLine_ ? static_cast<int>(Key::Return) : -1;
            return static_cast<int>(c);
        };
        const QList<uint> keptChars = kept.toUcs4();
        const QList<uint> cutOff = all.mid(kept.size()).toUcs4();
        qsizetype lastIn = -1;
        for (qsizetype i = 0; i < keptChars.size(); ++i) {
            const int code = keyCode(keptChars[i]);
            if (code < 0) break;
            if (code > 0) lastIn = i;
        }
        for (qsizetype i = 0; i <= lastIn && !refused; ++i) {
            int code = keyCode(keptChars[i]);
            if (code == 0) continue;
            if (i == lastIn && !cutOff.isEmpty()) {
                // The characters cut off at the box's length are tried where
                // the last one that goes in stands: one the box refuses there
                // refuses the text, as the length alone does not.
                const QString at = qtext();
                const int atStart = SelStart(), atLength = SelLength();
                for (const char32_t c : cutOff) {
                    const int cut = keyCode(c);
                    if (cut < 0) break;
                    if (cut == 0) continue;
                    refused = raiseKeyPress(cut) == 0 && qtext() == at;
                    if (qtext() != at || SelStart() != atStart || SelLength() != atLength) {
                        setWidgetText(at);
                        setSelection(atStart, atLength);
                    }
                    if (refused) break;
                }
                if (refused) break;
            }
            const QString at = qtext();
            code = raiseKeyPress(code);
            // A handler that put the character in itself leaves the text changed.
            if (code == 0 && qtext() == at) {
                refused = true;
                break;
            }
            if (code == 0 || code == 22 || code == 24 || code == 3) continue;
            typeChar(code);
        }
    }
    if (refused) {
        setWidgetText(before);
        setSelection(start, length);
        undoText_ = undoBefore;
        typingRun_ = runBefore;
        runText_ = runTextBefore;
        runCaret_ = runCaretBefore;
        // Refused whole: the user hears it, as nothing went in.
        pasteRefused();
        return false;
    }
    if (qtext() == before) {
        undoText_ = undoBefore;
        typingRun_ = runBefore;
        runText_ = runTextBefore;
        runCaret_ = runCaretBefore;
        return true;
    }
    // Typed text that follows the run before it at its caret joins its undo step.
    const bool joins =
        typed && runBefore && before == runTextBefore && length == 0 && start == runCaretBefore && undoBefore;
    undoText_ = joins ? undoBefore : std::optional<QString>(before);
    putUserText(qtext(), SelStart(), Shown{before, start, length});
    typingRun_ = typed;
    runText_ = qtext();
    runCaret_ = SelStart();
    return true;
}

void TextBox::applyCommit(const QString& committed)
{
    // One character is a typed key (a dead key, a compose sequence); a longer
    // commit is a text that goes in whole or not at all.
    if (committed.toUcs4().size() == 1)
        Control::applyCommit(committed);
    else
        offer(committed, true);
}

void TextBox::pasteSelectionAt(const QPoint& pos)
{
    QClipboard* clipboard = QApplication::clipboard();
    if (locked_ || !clipboard->supportsSelection()) return;
    const QWidget* area = line_ ? static_cast<QWidget*>(line_) : plain_ ? plain_->viewport() : nullptr;
    if (!area || !area->rect().contains(pos)) return;
    // Where the button is, as the desktop's paste goes; a refused text leaves
    // the selection the box had.
    const Shown before = shownNow();
    setSelection(line_ ? line_->cursorPositionAt(pos) : plain_->cursorForPosition(pos).position(), 0);
    if (!offer(clipboard->text(QClipboard::Selection), false)) setSelection(before.start, before.length);
}

void TextBox::pasteRefused()
{
    if (Form* f = form())
        f->screen().pasteRefused(widget_);
    else
        QApplication::beep();
}

void TextBox::cut()
{
    if (SelLength() == 0) return;
    copy();
    const QString t = qtext();
    const int s = SelStart(), l = SelLength();
    replaceText(t.left(s) + t.mid(s + l), s);
}

void TextBox::copy() const
{
    if (SelLength() > 0) QApplication::clipboard()->setText(QString::fromStdString(SelText()));
}

void TextBox::deleteForward()
{
    if (locked_) return;
    const QString t = qtext();
    const int s = SelStart(), l = SelLength();
    if (l > 0)
        replaceText(t.left(s) + t.mid(s + l), s);
    else if (s < t.size())
        replaceText(t.left(s) + t.mid(s + 1), s);
}

bool TextBox::applyChar(int charCode, QKeyEvent&)
{
    typeChar(charCode);
    return true;
}

bool TextBox::applyNonCharKey(int keyCode, int shift, QKeyEvent& original)
{
    if (keyCode == Key::Delete) {
        if (shift & ShiftState::Shift) {
            if (!locked_) cut();
        } else {
            deleteForward();
        }
        return true;
    }
    if (keyCode == Key::Insert) {
        if (shift & ShiftState::Shift) {
            if (!locked_) paste(QApplication::clipboard()->text().toStdString());
            return true;
        }
        if (shift & ShiftState::Ctrl) {
            copy();
            return true;
        }
    }
    // Anything else the editor would do to the text by itself is disabled.
    if (original.matches(QKeySequence::Undo) || original.matches(QKeySequence::Redo) ||
        original.matches(QKeySequence::DeleteEndOfWord) || original.matches(QKeySequence::DeleteStartOfWord) ||
        original.matches(QKeySequence::DeleteEndOfLine))
        return true;
    return false;
}

void TextBox::showContextMenu(const QPoint& pos)
{
    QMenu menu(widget());
    const bool hasSel = SelLength() > 0;
    QAction* aCut = menu.addAction(QStringLiteral("Cu&t"));
    QAction* aCopy = menu.addAction(QStringLiteral("&Copy"));
    QAction* aPaste = menu.addAction(QStringLiteral("&Paste"));
    QAction* aDelete = menu.addAction(QStringLiteral("&Delete"));
    menu.addSeparator();
    QAction* aAll = menu.addAction(QStringLiteral("Select &All"));
    aCut->setEnabled(hasSel && !locked_);
    aCopy->setEnabled(hasSel);
    aPaste->setEnabled(!locked_ && !QApplication::clipboard()->text().isEmpty());
    aDelete->setEnabled(hasSel && !locked_);
    QAction* chosen = menu.exec(widget()->mapToGlobal(pos));
    if (chosen == aCut)
        cut();
    else if (chosen == aCopy)
        copy();
    else if (chosen == aPaste)
        paste(QApplication::clipboard()->text().toStdString());
    else if (chosen == aDelete)
        deleteForward();
    else if (chosen == aAll)
        SelectAll();
}

}  // namespace quella::forms
