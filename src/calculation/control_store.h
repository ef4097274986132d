#pragma once
// The controls a window makes, kept in creation order and destroyed in reverse,
// so children go before their containers.
#include <memory>
#include <utility>
#include <vector>

#include "platform/forms/control.h"

namespace quella {

class ControlStore {
public:
    ControlStore() = default;
    ControlStore(const ControlStore&) = delete;
    ControlStore& operator=(const ControlStore&) = delete;
    ~ControlStore() { clear(); }

    template <class T, class... Args>
    T& Add(Args&&... args)
    {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        items_.push_back(std::move(c));
        return ref;
    }
    void clear()
    {
        while (!items_.empty()) items_.pop_back();
    }
    std::size_t size() const { return items_.size(); }
    forms::Control& at(std::size_t i) const { return *items_.at(i); }
    // A control by name and index in its array (-1 for a single control).
    forms::Control* Find(const std::string& name, int index = -1) const
    {
        for (const auto& c : items_)
            if (c->Name() == name && c->Index() == index) return c.get();
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<forms::Control>> items_;
};

}  // namespace quella
