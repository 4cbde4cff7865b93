// Tests of asynchronous work: a completion layer polled by the test, as the editor's document
// manager polls its own, so completions run on the test's thread when it pumps.
#pragma once

#include "TavrelThreads/AsynchronousServicesLayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace ovtest {

class PolledCompletionLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using TavrelAsynchronous::AsynchronousServicesLayer;
    m_layer = AsynchronousServicesLayer::FactoryFunction_GetAsynchronousServicesLayer(
        TavrelAsynchronous::THREADING_TYPE_POLLED_BY_OWNER, nullptr);
    m_layer->StartServicing();
    AsynchronousServicesLayer::SetCompletionLayer(m_layer);
  }
  void TearDown() override { TavrelAsynchronous::AsynchronousServicesLayer::SetCompletionLayer(nullptr); }

  // Runs ready completions until done() holds or the time is up.
  void PumpUntil(const std::function<bool()>& done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end) {
      m_layer->PollReadyHandlers();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m_layer->PollReadyHandlers();
  }

  std::shared_ptr<TavrelAsynchronous::AsynchronousServicesLayer> m_layer;
};

}  // namespace ovtest
