/*
 * Checks the two ways a layer runs handlers posted to its io_context: on a thread of its own, or
 * only inside PollReadyHandlers on the caller's thread. In both, a new layer is stopped,
 * StartServicing lets handlers run, and StopServicing holds them in the queue until the next
 * start. The factory's choice of type and its use of a context supplied by the caller are covered
 * as well.
 */
#include "TavrelThreads/AsynchronousServicesLayer.h"

#include <gtest/gtest.h>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace TavrelAsynchronous;
using Layer = AsynchronousServicesLayer;

namespace {
// Takes a plain int so that the tests can pass values outside the enumeration.
std::shared_ptr<Layer> Make(int type, Interface_ProviderOfUniqueIOServiceInstance* provider = nullptr) {
  return Layer::FactoryFunction_GetAsynchronousServicesLayer(THREADING_TYPE(type), provider);
}
}  // namespace

TEST(LayerFactory, NeverReturnsAnEmptyLayer) {
  for (int type : {0, 1, 2, 3, 4, -1, 99}) {
    auto layer = Make(type);
    ASSERT_TRUE(layer) << "type " << type;
    EXPECT_FALSE(layer->IsServicing());
    // Only type 0 gives a threaded layer; every other value tried, including -1 and 99, falls back
    // to the polled one.
    EXPECT_EQ(layer->GetThreadingType(), type == 0 ? THREADING_TYPE_DEDICATED_THREAD : THREADING_TYPE_POLLED_BY_OWNER)
        << "type " << type;
  }
  // Both temporaries live until the end of the statement, so different addresses do mean two
  // separate layers.
  EXPECT_NE(Make(3).get(), Make(3).get());
}

TEST(PolledLayer, RunsHandlersOnlyInsidePollOnTheCallingThread) {
  auto layer = Make(3);
  layer->StartServicing();
  std::thread::id ranOn;
  int runs = 0;
  std::thread poster([&] {
    boost::asio::post(layer->GetIOService(), [&] {
      ++runs;
      ranOn = std::this_thread::get_id();
    });
  });
  poster.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(runs, 0) << "nothing runs without a poll";
  EXPECT_EQ(layer->PollReadyHandlers(), 1u);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ranOn, std::this_thread::get_id());

  EXPECT_EQ(layer->PollReadyHandlers(), 0u);
  boost::asio::post(layer->GetIOService(), [&] { ++runs; });
  // An io_context that runs out of work marks itself stopped and ignores later polls until it is
  // restarted. The empty poll above brings about that state, so the layer has to undo it.
  EXPECT_EQ(layer->PollReadyHandlers(), 1u) << "a poll that ran out of work leaves the layer usable";
  EXPECT_EQ(runs, 2);
}

TEST(PolledLayer, PollReturnsAtOnceWhenNothingIsReady) {
  auto layer = Make(3);
  layer->StartServicing();
  // A pending timer is work that is not yet ready: a poll that waited for work would hang here for
  // 30 seconds.
  boost::asio::steady_timer later(layer->GetIOService(), std::chrono::seconds(30));
  bool fired = false;
  later.async_wait([&](const boost::system::error_code&) { fired = true; });
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(layer->PollReadyHandlers(), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(500));
  EXPECT_FALSE(fired);
  later.cancel();
  // Cancelling does not call the handler directly. It queues it with an error code, so one more
  // poll is needed to run it.
  EXPECT_EQ(layer->PollReadyHandlers(), 1u);
  EXPECT_TRUE(fired);
}

TEST(PolledLayer, StoppedLayerKeepsHandlersUntilRestarted) {
  auto layer = Make(3);
  int runs = 0;
  boost::asio::post(layer->GetIOService(), [&] { ++runs; });
  // Zero here means held back, not lost: the same handler runs after the last start below.
  EXPECT_EQ(layer->PollReadyHandlers(), 0u) << "a new layer is stopped";
  layer->StartServicing();
  layer->StopServicing();
  EXPECT_EQ(layer->PollReadyHandlers(), 0u);
  EXPECT_EQ(runs, 0);
  layer->StartServicing();
  EXPECT_EQ(layer->PollReadyHandlers(), 1u);
  EXPECT_EQ(runs, 1);
}

TEST(ThreadedLayer, RunsHandlersOnItsOwnThreadUntilStopped) {
  auto layer = Make(0);
  layer->StartServicing();
  // Must not add a second thread or disturb the first.
  layer->StartServicing();  // a second start changes nothing
  std::promise<std::thread::id> ran;
  boost::asio::post(layer->GetIOService(), [&] { ran.set_value(std::this_thread::get_id()); });
  auto fut = ran.get_future();
  ASSERT_EQ(fut.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_NE(fut.get(), std::this_thread::get_id());

  layer->StopServicing();
  // Atomic because the layer's thread increments it while the test thread reads it.
  std::atomic<int> late{0};
  boost::asio::post(layer->GetIOService(), [&] { ++late; });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(late, 0);
  layer->StartServicing();
  // Waits for up to 500 rounds of 2 ms, about a second, and leaves as soon as the held handler has
  // run.
  for (int i = 0; i < 500 && late == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(late, 1);
}

TEST(ThreadedLayer, HandlerMayStopItsOwnLayer) {
  auto layer = Make(0);
  layer->StartServicing();
  std::promise<void> done;
  boost::asio::post(layer->GetIOService(), [&] {
    // Called on the layer's own thread, so a stop that waited for that thread to finish would wait
    // for itself forever.
    layer->StopServicing();
    done.set_value();
  });
  ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_FALSE(layer->IsServicing());
}

TEST(LayerFactory, UsesTheProvidersContext) {
  struct Provider : Interface_ProviderOfUniqueIOServiceInstance {
    boost::asio::io_context ctx;
    boost::asio::io_context& GetUniqueIOServiceInstance() override { return ctx; }
  } provider;
  // The provider is declared outside the loop and so outlives both layers, which use its context
  // by reference. Comparing addresses shows that no context of their own is used instead.
  for (int type : {0, 3}) {
    auto layer = Make(type, &provider);
    EXPECT_EQ(&layer->GetIOService(), &provider.ctx);
  }
}
