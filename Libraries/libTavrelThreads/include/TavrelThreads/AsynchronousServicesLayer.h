// An asynchronous-services layer: one Boost.Asio io_context and the policy of which thread runs
// its handlers.
#pragma once

#include <boost/asio/io_context.hpp>

#include <cstddef>
#include <memory>

namespace TavrelAsynchronous {

enum THREADING_TYPE {
  // A private thread runs the handlers between StartServicing and StopServicing.
  THREADING_TYPE_DEDICATED_THREAD = 0,
  // No thread of its own: handlers run only inside PollReadyHandlers, on the caller's thread.
  THREADING_TYPE_POLLED_BY_OWNER = 3,
};

// Lends a layer an io_context that someone else owns and keeps alive longer than the layer.
class Interface_ProviderOfUniqueIOServiceInstance {
 public:
  virtual ~Interface_ProviderOfUniqueIOServiceInstance() = default;
  virtual boost::asio::io_context& GetUniqueIOServiceInstance() = 0;
};

class AsynchronousServicesLayer {
 public:
  virtual ~AsynchronousServicesLayer();

  // Lets handlers run (again); a layer starts out stopped.
  virtual void StartServicing() = 0;
  // No handler runs after this returns until the next StartServicing; pending ones are kept.
  virtual void StopServicing() = 0;
  virtual bool IsServicing() const = 0;
  // Runs the handlers that are ready on the calling thread without waiting for more; returns
  // how many ran. Returns at once when nothing is ready or the layer is stopped.
  virtual std::size_t PollReadyHandlers() = 0;

  // Where asynchronous work (timers, sockets, posted functions) is started.
  virtual boost::asio::io_context& GetIOService() = 0;
  virtual THREADING_TYPE GetThreadingType() const = 0;

  // Never returns an empty pointer: an unknown type gets the polled layer, which runs nothing
  // behind the caller's back. provider may be null (the layer then owns its io_context).
  static std::shared_ptr<AsynchronousServicesLayer> FactoryFunction_GetAsynchronousServicesLayer(
      THREADING_TYPE type, Interface_ProviderOfUniqueIOServiceInstance* provider);

  // The layer whose handlers run on the GUI thread (the document manager's), where libraries
  // that do their work elsewhere deliver their completions. Held weakly; empty when none.
  static void SetCompletionLayer(const std::shared_ptr<AsynchronousServicesLayer>& layer);
  static std::shared_ptr<AsynchronousServicesLayer> GetCompletionLayer();
};

}  // namespace TavrelAsynchronous
