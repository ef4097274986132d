/*
 * Delivers events from a running import to the connected sinks by plain synchronous calls. A
 * Trigger method of EventPasser wraps a sink method in a lambda and hands it to raise, which runs
 * it on the sinks in the order they connected. EventPasserRef forwards the same calls when it
 * holds a passer and drops them when it is empty. EventPasserHome creates the shared passer on
 * demand, and PublicFunctions drives that from its constructor and TearDown.
 */
#include "components/event_passer.h"

#include <algorithm>

namespace quella {

// Connecting a sink twice keeps one entry, so it gets an event once and a single Disconnect
// removes it.
void EventPasser::Connect(EventPasserSink& sink)
{
    if (std::find(sinks_.begin(), sinks_.end(), &sink) == sinks_.end()) sinks_.push_back(&sink);
}

// Sinks are compared by address; removing one that is not connected changes nothing.
void EventPasser::Disconnect(EventPasserSink& sink)
{
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), &sink), sinks_.end());
}

// Calls f for the sinks that were connected when the event started. An exception from a sink
// leaves the loop and reaches the Trigger caller, and the sinks after it are not called.
template <typename F>
void EventPasser::raise(F&& f)
{
    // A copy, so a sink may disconnect itself while the event runs.
    const std::vector<EventPasserSink*> sinks = sinks_;
    // A sink connected during the event is missing from the copy and first hears the next event.
    for (EventPasserSink* s : sinks) {
        // Looked up again before the call: if sink A disconnects sink B and B is then destroyed,
        // the copy still holds B's address, and calling it would use a dead object.
        if (std::find(sinks_.begin(), sinks_.end(), s) != sinks_.end()) f(*s);
    }
}

void EventPasser::TriggerMainSetFocus()
{
    raise([](EventPasserSink& s) { s.MainSetFocus(); });
}
// The arguments go on by reference, so a second sink sees what the first one wrote, and the caller
// is left with the last value.
void EventPasser::TriggerFileImportFromAutocad(float& argUnitFactor, std::string& argAutoCADFileToOpen)
{
    raise([&](EventPasserSink& s) { s.FileImportFromAutocad(argUnitFactor, argAutoCADFileToOpen); });
}
void EventPasser::TriggerStatusShow()
{
    raise([](EventPasserSink& s) { s.StatusShow(); });
}
void EventPasser::TriggerStatusCaption(std::string& argText)
{
    raise([&](EventPasserSink& s) { s.StatusCaption(argText); });
}
void EventPasser::TriggerStatusLabel(std::string& argText)
{
    raise([&](EventPasserSink& s) { s.StatusLabel(argText); });
}
void EventPasser::TriggerStatusProgressBar(float& argProgressBar)
{
    raise([&](EventPasserSink& s) { s.StatusProgressBar(argProgressBar); });
}
void EventPasser::TriggerStatusCancelVisible(bool& argStatus)
{
    raise([&](EventPasserSink& s) { s.StatusCancelVisible(argStatus); });
}
void EventPasser::TriggerStatusZorder(std::int16_t& argPosition)
{
    raise([&](EventPasserSink& s) { s.StatusZorder(argPosition); });
}
void EventPasser::TriggerStatusSetFocus()
{
    raise([](EventPasserSink& s) { s.StatusSetFocus(); });
}
void EventPasser::TriggerStatusRefresh()
{
    raise([](EventPasserSink& s) { s.StatusRefresh(); });
}
void EventPasser::TriggerStatusUnload()
{
    raise([](EventPasserSink& s) { s.StatusUnload(); });
}
void EventPasser::TriggerSwitchToThisWindow(bool& argWindowIsMain, std::int32_t& argFAltTab, std::int32_t& argHwnd)
{
    raise([&](EventPasserSink& s) { s.SwitchToThisWindow(argWindowIsMain, argFAltTab, argHwnd); });
}
// Starts with handle 0 in a local variable. What a sink writes to argHwnd is lost on return, while
// changes to the other two arguments reach the caller.
void EventPasser::TriggerSwitchToThisWindow(bool& argWindowIsMain, std::int32_t& argFAltTab)
{
    std::int32_t hwnd = 0;
    TriggerSwitchToThisWindow(argWindowIsMain, argFAltTab, hwnd);
}
void EventPasser::TriggerShowWindow(bool& argWindowIsMain, std::int32_t& argNCmdShow, std::int32_t& argHwnd)
{
    raise([&](EventPasserSink& s) { s.ShowWindow(argWindowIsMain, argNCmdShow, argHwnd); });
}
void EventPasser::TriggerShowWindow(bool& argWindowIsMain, std::int32_t& argNCmdShow)
{
    std::int32_t hwnd = 0;
    TriggerShowWindow(argWindowIsMain, argNCmdShow, hwnd);
}
void EventPasser::TriggerExportError()
{
    raise([](EventPasserSink& s) { s.ExportError(); });
}

// The forwards from here on share one pattern. On an empty reference the arguments keep the values
// the caller gave them, so the caller reads back its own presets.
void EventPasserRef::TriggerMainSetFocus() const
{
    if (p_) p_->TriggerMainSetFocus();
}
void EventPasserRef::TriggerFileImportFromAutocad(float& argUnitFactor, std::string& argAutoCADFileToOpen) const
{
    if (p_) p_->TriggerFileImportFromAutocad(argUnitFactor, argAutoCADFileToOpen);
}
void EventPasserRef::TriggerStatusShow() const
{
    if (p_) p_->TriggerStatusShow();
}
void EventPasserRef::TriggerStatusCaption(std::string& argText) const
{
    if (p_) p_->TriggerStatusCaption(argText);
}
void EventPasserRef::TriggerStatusLabel(std::string& argText) const
{
    if (p_) p_->TriggerStatusLabel(argText);
}
void EventPasserRef::TriggerStatusProgressBar(float& argProgressBar) const
{
    if (p_) p_->TriggerStatusProgressBar(argProgressBar);
}
void EventPasserRef::TriggerStatusCancelVisible(bool& argStatus) const
{
    if (p_) p_->TriggerStatusCancelVisible(argStatus);
}
void EventPasserRef::TriggerStatusZorder(std::int16_t& argPosition) const
{
    if (p_) p_->TriggerStatusZorder(argPosition);
}
void EventPasserRef::TriggerStatusSetFocus() const
{
    if (p_) p_->TriggerStatusSetFocus();
}
void EventPasserRef::TriggerStatusRefresh() const
{
    if (p_) p_->TriggerStatusRefresh();
}
void EventPasserRef::TriggerStatusUnload() const
{
    if (p_) p_->TriggerStatusUnload();
}
void EventPasserRef::TriggerSwitchToThisWindow(bool& argWindowIsMain, std::int32_t& argFAltTab,
                                               std::int32_t& argHwnd) const
{
    if (p_) p_->TriggerSwitchToThisWindow(argWindowIsMain, argFAltTab, argHwnd);
}
void EventPasserRef::TriggerSwitchToThisWindow(bool& argWindowIsMain, std::int32_t& argFAltTab) const
{
    if (p_) p_->TriggerSwitchToThisWindow(argWindowIsMain, argFAltTab);
}
void EventPasserRef::TriggerShowWindow(bool& argWindowIsMain, std::int32_t& argNCmdShow, std::int32_t& argHwnd) const
{
    if (p_) p_->TriggerShowWindow(argWindowIsMain, argNCmdShow, argHwnd);
}
void EventPasserRef::TriggerShowWindow(bool& argWindowIsMain, std::int32_t& argNCmdShow) const
{
    if (p_) p_->TriggerShowWindow(argWindowIsMain, argNCmdShow);
}
void EventPasserRef::TriggerExportError() const
{
    if (p_) p_->TriggerExportError();
}

// Creates a passer only when none is held, so later PublicFunctions objects share the first one
// together with its connected sinks.
void EventPasserHome::EnsureCommonEventPasser()
{
    if (!passer_) passer_ = std::make_shared<EventPasser>();
}

// Keeps a reference to home, which must outlive this object.
PublicFunctions::PublicFunctions(EventPasserHome& home) : home_(home) { home_.EnsureCommonEventPasser(); }

// With false this does nothing. After true, a reference taken earlier still reaches the old passer
// and its sinks, but the passer created next starts with no sinks, so they must connect again.
void PublicFunctions::TearDown(bool argMainProjectCalling)
{
    if (argMainProjectCalling) home_.ReleaseCommonEventPasser();
}

}  // namespace quella
