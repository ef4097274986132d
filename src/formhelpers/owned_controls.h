#pragma once
// The controls a window makes at run time. They go in the reverse order of
// their making, so a control goes before the container it sits on.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/buttons.h"
#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picturebox.h"
#include "platform/forms/textbox.h"

namespace quella::formhelpers {

class OwnedControls {
public:
    OwnedControls() = default;
    ~OwnedControls() { Clear(); }
    OwnedControls(const OwnedControls&) = delete;
    OwnedControls& operator=(const OwnedControls&) = delete;

    template <class T, class... A>
    T& Add(A&&... args)
    {
        auto p = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *p;
        controls_.push_back(std::move(p));
        return ref;
    }
    void Clear()
    {
        while (!controls_.empty()) controls_.pop_back();
    }
    const std::vector<std::unique_ptr<forms::Control>>& all() const { return controls_; }
    // A control by name and index in its array (-1 for a single control).
    forms::Control* Find(const std::string& name, int index = -1) const
    {
        for (const auto& c : controls_)
            if (c->Name() == name && c->Index() == index) return c.get();
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<forms::Control>> controls_;
};

// Makes a control and hands it to the window's store of made controls: one with Add<T>
// (OwnedControls and the like), or a vector of owning pointers kept in the order made.
template <class T, class Owner, class... A>
T& AddOwned(Owner& owner, A&&... args)
{
    if constexpr (requires { owner.template Add<T>(std::forward<A>(args)...); }) {
        return owner.template Add<T>(std::forward<A>(args)...);
    } else {
        auto p = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *p;
        owner.push_back(std::move(p));
        return ref;
    }
}

// A label with its caption at its place on `on`, in twips; index -1 for a label of no array.
template <class Owner>
forms::Label& AddLabel(Owner& owner, forms::Container& on, const std::string& name, int index,
                       const std::string& caption, double left, double top, double width, double height)
{
    auto& l = AddOwned<forms::Label>(owner, on, name, index);
    l.setCaption(caption);
    l.Move(left, top, width, height);
    return l;
}

// A text box at its place on `on`, in twips; index -1 for a box of no array.
template <class Owner>
forms::TextBox& AddBox(Owner& owner, forms::Container& on, const std::string& name, int index, double left, double top,
                       double width, double height)
{
    auto& b = AddOwned<forms::TextBox>(owner, on, name, index);
    b.Move(left, top, width, height);
    return b;
}

// The controls of a data window's view port (View_Port with the picture View,
// the two scroll bars and the corner box), made on the window itself.
struct ViewPortControls {
    forms::PictureBox* port = nullptr;
    forms::PictureBox* view = nullptr;
    forms::ScrollBar* hBar = nullptr;
    forms::ScrollBar* vBar = nullptr;
    forms::PictureBox* corner = nullptr;
};
inline ViewPortControls AddViewPortControls(OwnedControls& owned, forms::Form& form)
{
    ViewPortControls v;
    v.port = &owned.Add<forms::PictureBox>(form, "View_Port");
    v.view = &owned.Add<forms::PictureBox>(*v.port, "View");
    v.hBar = &owned.Add<forms::ScrollBar>(form, "View_Hscr", forms::ScrollBar::Orientation::Horizontal);
    v.vBar = &owned.Add<forms::ScrollBar>(form, "View_Vscr", forms::ScrollBar::Orientation::Vertical);
    v.hBar->setSmallChange(100);
    v.vBar->setSmallChange(100);
    v.corner = &owned.Add<forms::PictureBox>(form, "View_Corner");
    return v;
}

}  // namespace quella::formhelpers
