// Handle on the optional companion process the editor starts beside itself.
#pragma once

#include <boost/shared_ptr.hpp>

#include <string>

namespace Tavrel {

class ConnectionViaShmem {
 public:
  ConnectionViaShmem() = default;

  // The caller has already started the program at utf8AbsolutePath. Never returns null; on
  // this platform no connection is opened and the path is not used.
  static boost::shared_ptr<ConnectionViaShmem> CreateProcessFromAbsolutePath(const std::string& utf8AbsolutePath);

  // Whether the companion is shown and interactive; the editor treats true as "event handled".
  // Always false here, so the connection never swallows an event.
  bool PeriodicCheckinToVerifyChildIsShownAndInteractive() const;
};

}  // namespace Tavrel
