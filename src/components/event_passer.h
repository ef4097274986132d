#pragma once
// The one event passer of a process: a drawing import library, while it runs inside
// a call from the main window, reports progress and hands its result back through
// it. Each Trigger method raises the event of the same name, with the caller's own
// variables, to every connected sink; the call returns after all sinks have run.
//
// The "one per process" reference lives in EventPasserHome, an object the program
// owns and hands to every PublicFunctions, so tests start clean and nothing is global.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quella {

// The receiving side (the main window). Every argument is the Trigger caller's own
// variable: a change made here is seen by the caller after the Trigger returns.
class EventPasserSink {
public:
    virtual ~EventPasserSink() = default;
    virtual void MainSetFocus() {}
    virtual void FileImportFromAutocad(float& /*argUnitFactor*/, std::string& /*argAutoCADFileToOpen*/) {}
    virtual void StatusShow() {}
    virtual void StatusCaption(std::string& /*argText*/) {}
    virtual void StatusLabel(std::string& /*argText*/) {}
    virtual void StatusProgressBar(float& /*argProgressBar*/) {}
    virtual void StatusCancelVisible(bool& /*argStatus*/) {}
    virtual void StatusZorder(std::int16_t& /*argPosition*/) {}
    virtual void StatusSetFocus() {}
    virtual void StatusRefresh() {}
    virtual void StatusUnload() {}
    virtual void SwitchToThisWindow(bool& /*argWindowIsMain*/, std::int32_t& /*argFAltTab*/, std::int32_t& /*argHwnd*/)
    {}
    virtual void ShowWindow(bool& /*argWindowIsMain*/, std::int32_t& /*argNCmdShow*/, std::int32_t& /*argHwnd*/) {}
    virtual void ExportError() {}
};

class EventPasser {
public:
    EventPasser() = default;
    EventPasser(const EventPasser&) = delete;
    EventPasser& operator=(const EventPasser&) = delete;

    // Sinks are not owned; a sink disconnects before it goes away.
    void Connect(EventPasserSink& sink);
    void Disconnect(EventPasserSink& sink);
    std::size_t SinkCount() const { return sinks_.size(); }

    void TriggerMainSetFocus();
    void TriggerFileImportFromAutocad(float& argUnitFactor, std::string& argAutoCADFileToOpen);
    void TriggerStatusShow();
    void TriggerStatusCaption(std::string& argText);
    void TriggerStatusLabel(std::string& argText);
    void TriggerStatusProgressBar(float& argProgressBar);
    void TriggerStatusCancelVisible(bool& argStatus);
    void TriggerStatusZorder(std::int16_t& argPosition);
    void TriggerStatusSetFocus();
    void TriggerStatusRefresh();
    void TriggerStatusUnload();
    void TriggerSwitchToThisWindow(bool& argWindowIsMain, std::int32_t& argFAltTab, std::int32_t& argHwnd);
    void TriggerSwitchToThisWindow(bool& argWindowIsMain, std::int32_t& argFAltTab);  // argHwnd 0
    void TriggerShowWindow(bool& argWindowIsMain, std::int32_t& argNCmdShow, std::int32_t& argHwnd);
    void TriggerShowWindow(bool& argWindowIsMain, std::int32_t& argNCmdShow);  // argHwnd 0
    void TriggerExportError();

private:
    template <typename F>
    void raise(F&& f);

    std::vector<EventPasserSink*> sinks_;
};

// A counted reference to the event passer that may be empty (after TearDown(true)).
// Triggers through an empty reference do nothing, so a late call from an import
// library cannot fail.
class EventPasserRef {
public:
    EventPasserRef() = default;
    explicit EventPasserRef(std::shared_ptr<EventPasser> p) : p_(std::move(p)) {}

    explicit operator bool() const { return static_cast<bool>(p_); }
    EventPasser* get() const { return p_.get(); }
    EventPasser* operator->() const { return p_.get(); }
    friend bool operator==(const EventPasserRef& a, const EventPasserRef& b) { return a.p_ == b.p_; }

    void Connect(EventPasserSink& sink) const
    {
        if (p_) p_->Connect(sink);
    }
    void Disconnect(EventPasserSink& sink) const
    {
        if (p_) p_->Disconnect(sink);
    }

    void TriggerMainSetFocus() const;
    void TriggerFileImportFromAutocad(float& argUnitFactor, std::string& argAutoCADFileToOpen) const;
    void TriggerStatusShow() const;
    void TriggerStatusCaption(std::string& argText) const;
    void TriggerStatusLabel(std::string& argText) const;
    void TriggerStatusProgressBar(float& argProgressBar) const;
    void TriggerStatusCancelVisible(bool& argStatus) const;
    void TriggerStatusZorder(std::int16_t& argPosition) const;
    void TriggerStatusSetFocus() const;
    void TriggerStatusRefresh() const;
    void TriggerStatusUnload() const;
    void TriggerSwitchToThisWindow(bool& argWindowIsMain, std::int32_t& argFAltTab, std::int32_t& argHwnd) const;
    void TriggerSwitchToThisWindow(bool& argWindowIsMain, std::int32_t& argFAltTab) const;
    void TriggerShowWindow(bool& argWindowIsMain, std::int32_t& argNCmdShow, std::int32_t& argHwnd) const;
    void TriggerShowWindow(bool& argWindowIsMain, std::int32_t& argNCmdShow) const;
    void TriggerExportError() const;

private:
    std::shared_ptr<EventPasser> p_;
};

// Holds the process's one event passer reference; the program owns one of these
// and passes it to every PublicFunctions it creates.
class EventPasserHome {
public:
    void EnsureCommonEventPasser();
    void ReleaseCommonEventPasser() { passer_.reset(); }
    EventPasserRef GetCommonEventPasser() const { return EventPasserRef(passer_); }

private:
    std::shared_ptr<EventPasser> passer_;
};

// The entry object: creating one makes sure the event passer exists.
class PublicFunctions {
public:
    explicit PublicFunctions(EventPasserHome& home);

    // Only the main program, when it unloads, passes true: the shared reference is
    // dropped, and the next PublicFunctions brings a new event passer. The passer
    // itself lives on while anyone still holds it.
    void TearDown(bool argMainProjectCalling = false);

    // The process's event passer; empty after TearDown(true).
    EventPasserRef CommonEventPasser() const { return home_.GetCommonEventPasser(); }

private:
    EventPasserHome& home_;
};

}  // namespace quella
