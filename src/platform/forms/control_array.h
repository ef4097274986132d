#pragma once
// A control array: elements that share a name and carry an Index. Designed
// elements are added with add(); load() creates an element at run time as a
// copy of a designed one (hidden, as new elements start). Hooks given to
// onElement() run for every element, existing and later, with its index, so
// events reach the window with the index.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forms/control.h"

namespace quella::forms {

template <class T>
class ControlArray {
public:
    using Factory = std::function<std::unique_ptr<T>(Container&, const std::string&, int)>;

    ControlArray(Container& parent, std::string name, Factory make = nullptr)
        : parent_(parent), name_(std::move(name)), make_(std::move(make))
    {
        if (!make_) make_ = [](Container& c, const std::string& n, int i) { return std::make_unique<T>(c, n, i); };
    }

    const std::string& Name() const { return name_; }

    // A designed element, placed by the window's layout code.
    T& add(int index, Container* on = nullptr)
    {
        if (elements_.count(index)) throw std::logic_error("control array element exists: " + name_);
        auto e = make_(on ? *on : parent_, name_, index);
        T& ref = *e;
        elements_[index] = std::move(e);
        for (const auto& h : hooks_) h(ref, index);
        return ref;
    }

    // A run-time element copied from the designed element `from` (the lowest index when -1).
    T& load(int index, int from = -1)
    {
        if (elements_.empty()) throw std::logic_error("control array has no designed element: " + name_);
        if (from < 0) from = LBound();
        T& source = at(from);
        auto e = make_(source.container(), name_, index);
        e->copyFrom(source);
        if (elements_.count(index)) throw std::logic_error("control array element exists: " + name_);
        T& ref = *e;
        elements_[index] = std::move(e);
        for (const auto& h : hooks_) h(ref, index);
        return ref;
    }

    void unload(int index) { elements_.erase(index); }

    bool exists(int index) const { return elements_.count(index) != 0; }
    T& at(int index) const
    {
        auto it = elements_.find(index);
        if (it == elements_.end()) throw std::out_of_range("no element " + std::to_string(index) + " of " + name_);
        return *it->second;
    }
    T& operator[](int index) const { return at(index); }
    T* find(int index) const
    {
        auto it = elements_.find(index);
        return it == elements_.end() ? nullptr : it->second.get();
    }
    int Count() const { return static_cast<int>(elements_.size()); }
    int LBound() const { return elements_.empty() ? 0 : elements_.begin()->first; }
    int UBound() const { return elements_.empty() ? -1 : elements_.rbegin()->first; }
    std::vector<int> indexes() const
    {
        std::vector<int> out;
        for (const auto& [i, e] : elements_) out.push_back(i);
        return out;
    }
    // The element that is this control, or -1 (to find an active control's index).
    int indexOf(const Control* c) const
    {
        for (const auto& [i, e] : elements_)
            if (e.get() == c) return i;
        return -1;
    }

    void onElement(std::function<void(T&, int)> hook)
    {
        for (const auto& [i, e] : elements_) hook(*e, i);
        hooks_.push_back(std::move(hook));
    }

private:
    Container& parent_;
    std::string name_;
    Factory make_;
    std::map<int, std::unique_ptr<T>> elements_;
    std::vector<std::function<void(T&, int)>> hooks_;
};

}  // namespace quella::forms
