#pragma once
// A control event: any number of handlers, called in the order they were added.
// Handlers take their arguments by reference where the windows may change them
// (a key code set to 0, a Cancel flag set), so the raiser reads the result back.
//
// No fault leaves a handler: an event that knows its source (every event of a
// control or a form) hands what a handler throws to the source, which reports
// it through its screen, and the raise goes on with the next handler. An
// event without a source, or a source with nowhere to report, lets it go on up.
// An event with a result names its safe one (the key refused, the close kept
// off): a fault told sets it at once, so the handlers after it see it, and once
// more when the raise ends, so the raiser never reads what a faulting handler
// left half done. The raise answers whether a fault was told, for a raiser
// whose safe road goes past the result (a key whose KeyDown failed types
// nothing at all).

#include <exception>
#include <functional>
#include <vector>

namespace quella::forms {

class EventSource {
public:
    // True when the fault was reported; false lets it go on up.
    virtual bool handlerFailed(const char* event, std::exception_ptr fault) const = 0;

protected:
    ~EventSource() = default;
};

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using SafeResult = void (*)(Args...);

    Event() = default;
    // The source and the event's own name ("Click"), for the report of a fault;
    // with a result, what it is after a fault.
    Event(const EventSource& source, const char* name, SafeResult safe = nullptr)
        : source_(&source), name_(name), safe_(safe)
    {}

    Event& operator+=(Handler h)
    {
        handlers_.push_back(std::move(h));
        return *this;
    }
    void connect(Handler h) { handlers_.push_back(std::move(h)); }
    void clear() { handlers_.clear(); }
    bool empty() const { return handlers_.empty(); }

    // Handlers added while the event runs take part from the next raise on.
    // True when a handler's fault was told.
    bool operator()(Args... args) const
    {
        const auto copy = handlers_;
        bool faulted = false;
        for (const auto& h : copy) {
            if (!source_) {
                h(args...);
                continue;
            }
            try {
                h(args...);
            } catch (...) {
                if (!source_->handlerFailed(name_, std::current_exception())) throw;
                faulted = true;
                if (safe_) safe_(args...);
            }
        }
        if (faulted && safe_) safe_(args...);
        return faulted;
    }

private:
    const EventSource* source_ = nullptr;
    const char* name_ = "";
    SafeResult safe_ = nullptr;
    std::vector<Handler> handlers_;
};

// The safe results of the key events: the key swallowed (KeyDown, KeyUp) or
// the character refused (KeyPress).
inline void SwallowKey(int& keyCode, int /*shift*/) { keyCode = 0; }
inline void RefuseCharacter(int& charCode) { charCode = 0; }

}  // namespace quella::forms
