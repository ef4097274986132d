#pragma once
// While a calculation runs, only some windows take input (the progress window
// with its Cancel button, the live display and the button that opens it): the
// gate swallows the user's keys, clicks and closes everywhere else, so no other
// command starts from inside the run's yields. A modal dialog the run opens
// takes its input as well.
#include <QObject>

#include <functional>

class QWidget;

namespace quella {

class RunInputGate final : public QObject {
public:
    // allowed: whether a widget may take input during the run.
    explicit RunInputGate(std::function<bool(const QWidget*)> allowed);
    ~RunInputGate() override;
    RunInputGate(const RunInputGate&) = delete;
    RunInputGate& operator=(const RunInputGate&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(const QWidget*)> allowed_;
};

}  // namespace quella
