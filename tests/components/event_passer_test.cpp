/*
 * Checks that PublicFunctions objects built on one EventPasserHome share a single event passer,
 * and that its triggers hand the caller's own variables to the connected sinks in connection
 * order. A test builds a home, builds PublicFunctions on it, takes an EventPasserRef from
 * CommonEventPasser and connects a RecordingSink, whose log vector is then compared with the
 * expected text. TearDown(true) empties the home for later callers, while a reference taken before
 * goes on working. The last test stands apart: it calls an IImportDwg implementation through its
 * base.
 */
#include "components/event_passer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "components/import_dwg.h"

namespace quella {
namespace {

// Records each event as "Name:args" and changes arguments where asked.
class RecordingSink : public EventPasserSink {
public:
    // The log is held by reference, so it has to outlive the sink. Two sinks can share one log,
    // and the tag then shows which of them wrote an entry and in what order they were called.
    explicit RecordingSink(std::vector<std::string>& log, std::string tag = {}) : log_(log), tag_(std::move(tag)) {}
    // Off, the sink only observes. On, some handlers also write to their reference parameters,
    // which is how the tests see changes travel back to the caller.
    bool rewrite = false;

    void MainSetFocus() override { add("MainSetFocus"); }
    void FileImportFromAutocad(float& f, std::string& path) override
    {
        // The entry is built before the rewrite, so the log keeps the values as they came in.
        // std::to_string writes six decimals: 0.5f becomes 0.500000.
        add("FileImportFromAutocad:" + std::to_string(f) + "," + path);
        if (rewrite) {
            f = 2.5f;
            path = "changed";
        }
    }
    void StatusShow() override { add("StatusShow"); }
    void StatusCaption(std::string& t) override
    {
        add("StatusCaption:" + t);
        if (rewrite) t += "!";
    }
    void StatusLabel(std::string& t) override { add("StatusLabel:" + t); }
    void StatusProgressBar(float& v) override
    {
        add("StatusProgressBar:" + std::to_string(static_cast<int>(v)));
        if (rewrite) v = 99;
    }
    void StatusCancelVisible(bool& s) override
    {
        add(std::string("StatusCancelVisible:") + (s ? "T" : "F"));
        if (rewrite) s = !s;
    }
    void StatusZorder(std::int16_t& p) override
    {
        add("StatusZorder:" + std::to_string(p));
        if (rewrite) p = 7;
    }
    void StatusSetFocus() override { add("StatusSetFocus"); }
    void StatusRefresh() override { add("StatusRefresh"); }
    void StatusUnload() override { add("StatusUnload"); }
    void SwitchToThisWindow(bool& m, std::int32_t& alt, std::int32_t& h) override
    {
        add("SwitchToThisWindow:" + std::to_string(m) + "," + std::to_string(alt) + "," + std::to_string(h));
        if (rewrite) h = 1234;
    }
    void ShowWindow(bool& m, std::int32_t& cmd, std::int32_t& h) override
    {
        add("ShowWindow:" + std::to_string(m) + "," + std::to_string(cmd) + "," + std::to_string(h));
        if (rewrite) cmd = 0;
    }
    void ExportError() override { add("ExportError"); }

private:
    void add(const std::string& s) { log_.push_back(tag_ + s); }
    std::vector<std::string>& log_;
    std::string tag_;
};

TEST(PublicFunctions, ShareOnePasserUntilTheMainProgramTearsDown)
{
    EventPasserHome home;
    auto first = std::make_unique<PublicFunctions>(home);
    PublicFunctions second(home);
    // p holds the first passer to the end of the test. Its address therefore can't be reused,
    // which makes the later pointer comparison with q meaningful.
    const EventPasserRef p = first->CommonEventPasser();
    ASSERT_TRUE(p);
    EXPECT_EQ(second.CommonEventPasser(), p);

    // This form and the one with false must both leave the passer in place: the default argument
    // has to behave like false.
    first->TearDown();
    second.TearDown(false);
    EXPECT_EQ(first->CommonEventPasser(), p);

    first.reset();  // releasing a PublicFunctions changes nothing
    EXPECT_EQ(second.CommonEventPasser(), p);

    second.TearDown(true);
    EXPECT_FALSE(second.CommonEventPasser());

    PublicFunctions third(home);
    // Asking second after the teardown gave an empty reference, so it is the building of third
    // that brings a new passer into the home.
    const EventPasserRef q = third.CommonEventPasser();
    ASSERT_TRUE(q);
    EXPECT_NE(q.get(), p.get());
    EXPECT_EQ(second.CommonEventPasser(), q);  // the shared reference, not a per-object one
}

TEST(PublicFunctions, HomesAreIndependent)
{
    EventPasserHome a, b;
    PublicFunctions pa(a), pb(b);
    // Two empty references would both give a null pointer and fail here, so the check also rules
    // out that neither home has a passer.
    EXPECT_NE(pa.CommonEventPasser().get(), pb.CommonEventPasser().get());
}

TEST(EventPasser, EveryTriggerRaisesItsEventToEverySinkInOrder)
{
    EventPasserHome home;
    PublicFunctions pf(home);
    std::vector<std::string> log;
    RecordingSink one(log, "1 "), two(log, "2 ");
    const EventPasserRef p = pf.CommonEventPasser();
    p.Connect(one);
    p.Connect(two);
    p.Connect(one);  // a second connection of the same sink is ignored

    float factor = 0.5f;
    std::string file = "/p/x.qta", caption = "Import", label = "Reading";
    float progress = 40;
    bool cancel = true, main = true;
    std::int16_t z = 1;
    std::int32_t alt = 0, cmd = 5, hwnd = 77;

    p.TriggerMainSetFocus();
    p.TriggerFileImportFromAutocad(factor, file);
    p.TriggerStatusShow();
    p.TriggerStatusCaption(caption);
    p.TriggerStatusLabel(label);
    p.TriggerStatusProgressBar(progress);
    p.TriggerStatusCancelVisible(cancel);
    p.TriggerStatusZorder(z);
    p.TriggerStatusSetFocus();
    p.TriggerStatusRefresh();
    p.TriggerStatusUnload();
    p.TriggerSwitchToThisWindow(main, alt, hwnd);
    // The handle is left out here, so the expected entry ends in 0 although hwnd holds 77.
    p.TriggerShowWindow(main, cmd);
    p.TriggerExportError();

    // Fourteen events for two sinks give 28 entries. For one event the entry of sink 1 comes
    // directly before that of sink 2, so a trigger must finish with both sinks before the next
    // starts. If the repeated connection counted, extra entries tagged 1 would show up.
    std::vector<std::string> expected;
    for (const char* e :
         {"MainSetFocus", "FileImportFromAutocad:0.500000,/p/x.qta", "StatusShow", "StatusCaption:Import",
          "StatusLabel:Reading", "StatusProgressBar:40", "StatusCancelVisible:T", "StatusZorder:1", "StatusSetFocus",
          "StatusRefresh", "StatusUnload", "SwitchToThisWindow:1,0,77", "ShowWindow:1,5,0", "ExportError"}) {
        expected.push_back(std::string("1 ") + e);
        expected.push_back(std::string("2 ") + e);
    }
    EXPECT_EQ(log, expected);
}

TEST(EventPasser, HandlerChangesReachTheCallersVariables)
{
    EventPasserHome home;
    PublicFunctions pf(home);
    std::vector<std::string> log;
    RecordingSink sink(log);
    sink.rewrite = true;
    const EventPasserRef p = pf.CommonEventPasser();
    p.Connect(sink);

    float factor = 1.0f / 12;
    std::string file = "a.qta";
    p.TriggerFileImportFromAutocad(factor, file);
    EXPECT_EQ(factor, 2.5f);
    EXPECT_EQ(file, "changed");

    std::string caption = "Import";
    p.TriggerStatusCaption(caption);
    EXPECT_EQ(caption, "Import!");

    float progress = 1;
    p.TriggerStatusProgressBar(progress);
    EXPECT_EQ(progress, 99);

    bool visible = false;
    p.TriggerStatusCancelVisible(visible);
    EXPECT_TRUE(visible);

    std::int16_t z = 0;
    p.TriggerStatusZorder(z);
    EXPECT_EQ(z, 7);

    bool main = true;
    std::int32_t alt = 0, hwnd = 0, cmd = 5;
    p.TriggerSwitchToThisWindow(main, alt, hwnd);
    EXPECT_EQ(hwnd, 1234);
    // hwnd goes in as 1234, left there by the previous handler; this handler changes cmd from 5 to
    // 0 and leaves the handle.
    p.TriggerShowWindow(main, cmd, hwnd);
    EXPECT_EQ(cmd, 0);
}

TEST(EventPasser, OmittedWindowHandleIsZero)
{
    EventPasserHome home;
    PublicFunctions pf(home);
    std::vector<std::string> log;
    RecordingSink sink(log);
    // Connecting through a temporary reference is enough: the connection belongs to the shared
    // passer, so the triggers below, called on fresh references, still reach the sink.
    pf.CommonEventPasser().Connect(sink);
    bool main = true;
    std::int32_t alt = 0, cmd = 5;
    pf.CommonEventPasser().TriggerSwitchToThisWindow(main, alt);
    pf.CommonEventPasser().TriggerShowWindow(main, cmd);
    EXPECT_THAT(log, testing::ElementsAre("SwitchToThisWindow:1,0,0", "ShowWindow:1,5,0"));
}

TEST(EventPasser, TriggersAfterTearDownDoNothing)
{
    EventPasserHome home;
    PublicFunctions main(home);
    std::vector<std::string> log;
    RecordingSink sink(log);
    const EventPasserRef held = main.CommonEventPasser();
    held.Connect(sink);
    main.TearDown(true);

    // An import library fetching the passer now gets an empty reference; its calls are harmless.
    const EventPasserRef late = main.CommonEventPasser();
    std::string text = "x";
    late.TriggerStatusCaption(text);
    late.TriggerExportError();
    late.Connect(sink);
    EXPECT_TRUE(log.empty());

    // A holder from before keeps a working passer until it lets go.
    held.TriggerStatusShow();
    // One entry proves two things: the old connection survived the teardown, and the calls on the
    // empty reference left nothing behind.
    EXPECT_THAT(log, testing::ElementsAre("StatusShow"));
}

TEST(EventPasser, NoSinkAndDisconnectedSinksAreQuiet)
{
    EventPasserHome home;
    PublicFunctions pf(home);
    const EventPasserRef p = pf.CommonEventPasser();
    p.TriggerMainSetFocus();  // no sink: returns at once

    std::vector<std::string> log;
    RecordingSink a(log, "a "), b(log, "b ");
    p.Connect(a);
    p.Connect(b);
    p.Disconnect(a);
    p.TriggerStatusRefresh();
    EXPECT_THAT(log, testing::ElementsAre("b StatusRefresh"));
    EXPECT_EQ(p->SinkCount(), 1u);
}

// A sink that disconnects another one during the event: that one is not called.
TEST(EventPasser, SinkMayDisconnectDuringAnEvent)
{
    EventPasserHome home;
    PublicFunctions pf(home);
    const EventPasserRef p = pf.CommonEventPasser();
    std::vector<std::string> log;
    RecordingSink victim(log, "v ");
    // Overrides a single handler and relies on EventPasserSink having bodies for the rest. Its
    // member p is its own reference, because a local class can't use the local variables of the
    // enclosing function.
    struct Remover : EventPasserSink {
        EventPasserRef p;
        EventPasserSink* other = nullptr;
        void StatusUnload() override { p.Disconnect(*other); }
    } remover;
    remover.p = p;
    remover.other = &victim;
    // The order matters: remover has to be called first, since a victim connected before it would
    // already have logged the event.
    p.Connect(remover);
    p.Connect(victim);
    p.TriggerStatusUnload();
    // Holds only if the passer checks before a call that the sink is still connected; going
    // through a copy of the list made at the start would still call victim.
    EXPECT_TRUE(log.empty());
}

// The interface can be implemented by an import library and called through it.
TEST(IImportDwg, IsCalledThroughTheInterface)
{
    struct FakeImport : IImportDwg {
        std::string seen;
        void FileImportFromDWG(std::string& file, float&, std::string&, bool&, bool&, bool&, bool&, float&, bool&,
                               std::string& dir, std::vector<std::string>& descr, std::string& deci) override
        {
            // Logs the size of descr, not its content, so the 51 elements appear as 51.
            seen = file + "|" + dir + "|" + std::to_string(descr.size()) + "|" + deci;
        }
        void AssignCalculatedPipeSizesToDWG(float&, std::string&, std::int16_t&, std::int16_t&, std::int16_t&,
                                            std::int16_t&, std::int16_t&, std::int16_t&, std::vector<std::string>&,
                                            std::vector<std::string>&, std::vector<std::string>&, std::vector<float>&,
                                            std::vector<std::string>&, std::vector<std::string>&,
                                            std::vector<std::int16_t>&, std::vector<std::int16_t>&,
                                            std::vector<double>&, std::vector<double>&, std::vector<std::string>&,
                                            std::vector<bool>&, std::vector<double>&, std::vector<std::int16_t>&,
                                            std::vector<double>&, std::vector<double>&, std::vector<std::string>&,
                                            std::vector<std::string>&, std::vector<double>&) override
        {}
    } fake;
    IImportDwg& i = fake;
    std::string file = "/d/plan.dwg", exch, dir = "/p/", deci = ",";
    float factor = 0, tag = 1;
    bool a = false, b = false, c = false, d = false, e = true;
    std::vector<std::string> descr(51);
    i.FileImportFromDWG(file, factor, exch, a, b, c, d, tag, e, dir, descr, deci);
    EXPECT_EQ(fake.seen, "/d/plan.dwg|/p/|51|,");
}

}  // namespace
}  // namespace quella
