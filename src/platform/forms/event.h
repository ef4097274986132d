#pragma once
// A control event: any number of handlers, called in the order they were added.
// Handlers take their arguments by reference where the windows may change them
// (a key code set to 0, a Cancel flag set), so the raiser reads the result back.

#include <functional>
#include <vector>

namespace quella::forms {

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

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
        for (const auto& h : copy) h(args...);
    }

private:
    std::vector<Handler> handlers_;
};

}  // namespace quella::forms
