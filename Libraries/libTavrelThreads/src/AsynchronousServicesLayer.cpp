/*
 * Provides two kinds of layer over a Boost.Asio io_context, one run by a private thread and one
 * run only when its owner polls it, and the factory that picks between them. Both build on a base
 * that holds the context, a work guard and an atomic flag; starting arms these three and stopping
 * disarms them. The completion layer is separate process-wide state: a weak pointer behind its own
 * mutex.
 */
#include "TavrelThreads/AsynchronousServicesLayer.h"

#include <boost/asio/executor_work_guard.hpp>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

namespace TavrelAsynchronous {

AsynchronousServicesLayer::~AsynchronousServicesLayer() = default;

namespace {

std::mutex g_completionMutex;
std::weak_ptr<AsynchronousServicesLayer> g_completionLayer;

using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

// The io_context, owned or lent by a provider.
class ContextHolder {
 public:
  explicit ContextHolder(Interface_ProviderOfUniqueIOServiceInstance* provider)
      : m_ctx(provider ? &provider->GetUniqueIOServiceInstance() : nullptr) {
    // No provider was given, so the context is built in place. m_ctx then points into this object,
    // which therefore must not move; io_context cannot be copied or moved, so neither can the
    // holder.
    if (!m_ctx) {
      m_owned.emplace();
      m_ctx = &*m_owned;
    }
  }
  boost::asio::io_context& Get() { return *m_ctx; }

 private:
  std::optional<boost::asio::io_context> m_owned;
  boost::asio::io_context* m_ctx;
};

// What both kinds share: the context, the work that keeps it from running dry, the switch.
class LayerBase : public AsynchronousServicesLayer {
 public:
  explicit LayerBase(Interface_ProviderOfUniqueIOServiceInstance* provider) : m_ctx(provider) {}

  bool IsServicing() const override { return m_servicing; }
  std::size_t PollReadyHandlers() override {
    if (!m_servicing) return 0;
    return m_ctx.Get().poll();
  }
  boost::asio::io_context& GetIOService() override { return m_ctx.Get(); }

 protected:
  void Arm() {
    // A stopped context returns from run and poll at once until it is restarted, so this must come
    // before either of them.
    m_ctx.Get().restart();
    // Without outstanding work a poll or run would stop the context for good.
    m_guard.emplace(m_ctx.Get().get_executor());
    m_servicing = true;
  }
  void Disarm() {
    m_servicing = false;
    m_guard.reset();
    // Makes a blocked run return without draining the queue; dropping the guard alone would let
    // run continue until all work was done.
    m_ctx.Get().stop();
  }

  // Declared before m_guard, so the guard, which refers to this context, is destroyed first.
  ContextHolder m_ctx;

 private:
  std::optional<WorkGuard> m_guard;
  std::atomic<bool> m_servicing{false};
};

class PolledLayer final : public LayerBase {
 public:
  using LayerBase::LayerBase;

  void StartServicing() override {
    if (!IsServicing()) Arm();
  }
  void StopServicing() override { Disarm(); }
  THREADING_TYPE GetThreadingType() const override { return THREADING_TYPE_POLLED_BY_OWNER; }
};

class ThreadedLayer final : public LayerBase {
 public:
  using LayerBase::LayerBase;
  // Destroying a joinable std::thread terminates the process, so the thread is ended here, while
  // m_ctx in the base still exists.
  ~ThreadedLayer() override { StopServicing(); }

  void StartServicing() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A joinable thread means the layer is already started; assigning a new thread over it would
    // terminate the process.
    if (m_thread.joinable()) return;
    Arm();
    m_thread = std::thread([this] { m_ctx.Get().run(); });
  }
  void StopServicing() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    Disarm();
    if (!m_thread.joinable()) return;
    // A handler that stops its own layer cannot wait for itself.
    if (m_thread.get_id() == std::this_thread::get_id())
      m_thread.detach();
    else
      m_thread.join();
  }
  THREADING_TYPE GetThreadingType() const override { return THREADING_TYPE_DEDICATED_THREAD; }

 private:
  std::mutex m_mutex;
  std::thread m_thread;
};

}  // namespace

std::shared_ptr<AsynchronousServicesLayer> AsynchronousServicesLayer::FactoryFunction_GetAsynchronousServicesLayer(
    THREADING_TYPE type, Interface_ProviderOfUniqueIOServiceInstance* provider) {
  if (type == THREADING_TYPE_DEDICATED_THREAD) return std::make_shared<ThreadedLayer>(provider);
  return std::make_shared<PolledLayer>(provider);
}

void AsynchronousServicesLayer::SetCompletionLayer(const std::shared_ptr<AsynchronousServicesLayer>& layer) {
  std::lock_guard<std::mutex> lock(g_completionMutex);
  g_completionLayer = layer;
}

std::shared_ptr<AsynchronousServicesLayer> AsynchronousServicesLayer::GetCompletionLayer() {
  std::lock_guard<std::mutex> lock(g_completionMutex);
  // Yields a strong reference, so the layer stays alive for as long as the caller holds the
  // result.
  return g_completionLayer.lock();
}

}  // namespace TavrelAsynchronous
