#pragma once
// The controls a window makes at run time. They go in the reverse order of
// their making, so a control goes before the container it sits on.

#include <memory>
#include <utility>
#include <vector>

#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picturebox.h"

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

private:
    std::vector<std::unique_ptr<forms::Control>> controls_;
};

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
