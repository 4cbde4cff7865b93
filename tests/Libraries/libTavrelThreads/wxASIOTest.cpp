/*
 * Checks that the document manager brings handlers posted by other threads to the GUI thread. It
 * pumps its polled layer from a timer and also whenever it processes an event; SetAsioEvents
 * switches both off and on, and handlers posted meanwhile stay queued. The tests drive the timer
 * path with a real event loop or by calling OnTimer, and the event path with a menu event. The
 * last test covers the application's separate layer, which has its own thread.
 */
#include "TavrelThreads/wxASIO.h"
#include "WxTestEnvironment.h"

#include <boost/asio/post.hpp>
#include <wx/evtloop.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace {
// The using declaration makes the inherited layer member public for the last test.
struct TestApp : Tavrel::wxAppASIO {
  using Tavrel::wxAppASIO::m_asioLayer;
};
}  // namespace

// The application object of this test is a wxAppASIO, brought up and shut down as in the editor.
static ::testing::Environment* const wxEnv =
    ::testing::AddGlobalTestEnvironment(new ovtest::WxGuiEnvironment([] { return new TestApp; }));

using Tavrel::wxDocManagerASIO;

namespace {

// Runs a real event loop (timers included) until the condition holds or the time is up.
bool RunLoopUntil(const std::function<bool()>& done, int timeoutMs) {
  // The loop is made active for this scope only, so timers can deliver their events. Each dispatch
  // waits at most 5 ms, so the condition and the deadline are looked at regularly even when no
  // event comes.
  wxGUIEventLoop loop;
  wxEventLoopActivator activate(&loop);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done() && std::chrono::steady_clock::now() < end) loop.DispatchTimeout(5);
  return done();
}

struct Manager : wxDocManagerASIO {
  using wxDocManagerASIO::OnTimer;
  using wxDocManagerASIO::wxDocManagerASIO;
};

// Posts a handler from another thread, as a network completion would arrive.
void PostFromWorker(wxDocManagerASIO& mgr, int& runs, std::thread::id& ranOn) {
  // Joined before returning, so the handler is certainly queued when the caller goes on. It refers
  // to the caller's variables, which must live until it has run.
  std::thread([&] {
    boost::asio::post(mgr.GetAsioLayer().GetIOService(), [&] {
      ++runs;
      ranOn = std::this_thread::get_id();
    });
  }).join();
}

void ProcessSomeEvent(wxDocManagerASIO& mgr) {
  // What the event asks for does not matter; processing it is what triggers the pump.
  wxCommandEvent evt(wxEVT_MENU, wxID_ANY);
  mgr.ProcessEvent(evt);
}

}  // namespace

TEST(DocManagerPump, TimerDeliversCompletionsOnTheGuiThread) {
  Manager mgr(0, true, 20);
  EXPECT_EQ(TavrelAsynchronous::AsynchronousServicesLayer::GetCompletionLayer().get(), &mgr.GetAsioLayer())
      << "other libraries deliver their completions through this layer";
  int runs = 0;
  std::thread::id ranOn;
  PostFromWorker(mgr, runs, ranOn);
  EXPECT_TRUE(RunLoopUntil([&] { return runs == 1; }, 3000));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(DocManagerPump, PeriodZeroPumpsOnlyWhenAnEventIsProcessed) {
  Manager mgr(0, true, 0);
  int runs = 0;
  std::thread::id ranOn;
  PostFromWorker(mgr, runs, ranOn);
  // A real loop runs for 100 ms, so a timer started by mistake would have had time to fire.
  RunLoopUntil([] { return false; }, 100);
  EXPECT_EQ(runs, 0) << "no timer without a period";
  ProcessSomeEvent(mgr);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ranOn, std::this_thread::get_id());

  mgr.SetAsioEvents(false);
  PostFromWorker(mgr, runs, ranOn);
  ProcessSomeEvent(mgr);
  // The handler posted while switched off is kept, not dropped, and brings the count to 2 after
  // switching on.
  EXPECT_EQ(runs, 1);
  mgr.SetAsioEvents(true);
  ProcessSomeEvent(mgr);
  EXPECT_EQ(runs, 2);
}

TEST(DocManagerPump, NothingRunsWhileSwitchedOff) {
  Manager mgr(0, true, 10);
  mgr.SetAsioEvents(false);
  int runs = 0;
  std::thread::id ranOn;
  PostFromWorker(mgr, runs, ranOn);
  RunLoopUntil([] { return false; }, 150);
  ProcessSomeEvent(mgr);
  // Never started; it only gives the event the manager's own timer id. Even a tick that is already
  // on its way must not pump while switched off.
  wxTimer own(nullptr, wxDocManagerASIO::ID_ASIO_TIMER);
  wxTimerEvent tick(own);
  mgr.OnTimer(tick);
  EXPECT_EQ(runs, 0);

  mgr.SetAsioEvents(true);
  ProcessSomeEvent(mgr);
  EXPECT_EQ(runs, 1) << "the next processed event pumps at once";
  PostFromWorker(mgr, runs, ranOn);
  EXPECT_TRUE(RunLoopUntil([&] { return runs == 2; }, 3000)) << "the timer runs again";
}

TEST(DocManagerPump, TimerEventOfAnotherIdDoesNotPumpButIsSkippedOn) {
  Manager mgr(0, true, 0);
  int runs = 0;
  std::thread::id ranOn;
  PostFromWorker(mgr, runs, ranOn);
  wxTimer otherTimer(nullptr, wxDocManagerASIO::ID_ASIO_TIMER + 1);
  wxTimerEvent other(otherTimer);
  mgr.OnTimer(other);
  EXPECT_EQ(runs, 0);
  // Skipping passes the event on, so a handler for the other timer still receives it.
  EXPECT_TRUE(other.GetSkipped());

  wxTimer ownTimer(nullptr, wxDocManagerASIO::ID_ASIO_TIMER);
  wxTimerEvent own(ownTimer);
  mgr.OnTimer(own);
  EXPECT_EQ(runs, 1);
  // The manager's own tick is skipped on too, after it has pumped.
  EXPECT_TRUE(own.GetSkipped());
}

TEST(AppPump, OnInitStartedTheApplicationLayer) {
  // The cast holds because this program's environment creates a TestApp as the application object.
  auto& layer = static_cast<TestApp*>(wxTheApp)->m_asioLayer;
  ASSERT_TRUE(layer);
  EXPECT_TRUE(layer->IsServicing());
  EXPECT_EQ(layer->GetThreadingType(), TavrelAsynchronous::THREADING_TYPE_DEDICATED_THREAD);
  std::promise<void> ran;
  boost::asio::post(layer->GetIOService(), [&] { ran.set_value(); });
  // No event loop runs during this wait, so only the layer's own thread can have run the handler.
  EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}
