#include "TavrelThreads/AsynchronousServicesLayer.h"

#include <boost/asio/executor_work_guard.hpp>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

namespace TavrelAsynchronous {

AsynchronousServicesLayer::~AsynchronousServicesLayer() = default;

namespace {

using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

// The io_context, owned or lent by a provider.
class ContextHolder
{
public:
    explicit ContextHolder(Interface_ProviderOfUniqueIOServiceInstance* provider)
        : m_ctx(provider ? &provider->GetUniqueIOServiceInstance() : nullptr)
    {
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

class PolledLayer final : public AsynchronousServicesLayer
{
public:
    explicit PolledLayer(Interface_ProviderOfUniqueIOServiceInstance* provider) : m_ctx(provider) {}

    void StartServicing() override
    {
        if (m_servicing)
            return;
        m_ctx.Get().restart();
        // Without outstanding work a poll would stop the context for good.
        m_guard.emplace(m_ctx.Get().get_executor());
        m_servicing = true;
    }
    void StopServicing() override
    {
        m_servicing = false;
        m_guard.reset();
        m_ctx.Get().stop();
    }
    bool IsServicing() const override { return m_servicing; }
    std::size_t PollReadyHandlers() override
    {
        if (!m_servicing)
            return 0;
        return m_ctx.Get().poll();
    }
    boost::asio::io_context& GetIOService() override { return m_ctx.Get(); }
    THREADING_TYPE GetThreadingType() const override { return THREADING_TYPE_POLLED_BY_OWNER; }

private:
    ContextHolder m_ctx;
    std::optional<WorkGuard> m_guard;
    bool m_servicing = false;
};

class ThreadedLayer final : public AsynchronousServicesLayer
{
public:
    explicit ThreadedLayer(Interface_ProviderOfUniqueIOServiceInstance* provider) : m_ctx(provider) {}
    ~ThreadedLayer() override { StopServicing(); }

    void StartServicing() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_thread.joinable())
            return;
        m_ctx.Get().restart();
        m_guard.emplace(m_ctx.Get().get_executor());
        m_servicing = true;
        m_thread = std::thread([this] { m_ctx.Get().run(); });
    }
    void StopServicing() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_servicing = false;
        m_guard.reset();
        m_ctx.Get().stop();
        if (!m_thread.joinable())
            return;
        // A handler that stops its own layer cannot wait for itself.
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
    bool IsServicing() const override { return m_servicing; }
    std::size_t PollReadyHandlers() override
    {
        if (!m_servicing)
            return 0;
        return m_ctx.Get().poll();
    }
    boost::asio::io_context& GetIOService() override { return m_ctx.Get(); }
    THREADING_TYPE GetThreadingType() const override { return THREADING_TYPE_DEDICATED_THREAD; }

private:
    ContextHolder m_ctx;
    std::mutex m_mutex;
    std::optional<WorkGuard> m_guard;
    std::thread m_thread;
    std::atomic<bool> m_servicing{false};
};

} // namespace

std::shared_ptr<AsynchronousServicesLayer> AsynchronousServicesLayer::FactoryFunction_GetAsynchronousServicesLayer(
    THREADING_TYPE type, Interface_ProviderOfUniqueIOServiceInstance* provider)
{
    if (type == THREADING_TYPE_DEDICATED_THREAD)
        return std::make_shared<ThreadedLayer>(provider);
    return std::make_shared<PolledLayer>(provider);
}

} // namespace TavrelAsynchronous
