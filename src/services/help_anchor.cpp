/*
 * Fills a help request's anchor from the box's widget: the top-left corner in global screen
 * pixels, then its width and height.
 */
#include "services/help_anchor.h"

#include <QWidget>

#include "platform/forms/control.h"

namespace quella {

void AnchorHelpBelow(HelpRequest& request, const forms::Control& box)
{
    const QWidget* w = box.widget();
    if (!w) return;
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    request.anchorLeft = at.x();
    request.anchorTop = at.y();
    request.anchorWidth = w->width();
    request.anchorHeight = w->height();
}

}  // namespace quella
