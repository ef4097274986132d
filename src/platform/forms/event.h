#pragma once
// A control event: any number of handlers, called in the order they were added.
// Handlers take their arguments by reference where the windows may change them
// (a key code set to 0, a Cancel flag set), so the raiser reads the result back.
//
// No fault leaves a handler: an event that knows its source (every event of a
// control or a form) hands what a handler throws to the source, which reports
// it through its screen, and the raise goes on with the next handler. An
// event without a source, or a source with nowhere to report, lets it go on up.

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

    Event() = default;
    // The source and the event's own name ("Click"), for the report of a fault.
    Event(const EventSource& source, const char* name) : source_(&source), name_(name) {}

    Event& operator+=(Handler h)
    {
        handlers_.push_back(std::move(h));
        return *this;
    }
    void connect(Handler h) { handlers_.push_back(std::move(h)); }
    void clear() { handlers_.clear(); }
    bool empty() const { return handlers_.empty(); }

    // Handlers added while the event runs take part from the next raise on.
    void operator()(Args... args) const
    {
        const auto copy = handlers_;
        for (const auto& h : copy) {
            if (!source_) {
                h(args...);
                continue;
            }
            try {
                h(args...);
            } catch (...) {
                if (!source_->handlerFailed(name_, std::current_exception())) throw;
            }
        }
    }

private:
    const EventSource* source_ = nullptr;
    const char* name_ = "";
    std::vector<Handler> handlers_;
};

}  // namespace quella::forms
