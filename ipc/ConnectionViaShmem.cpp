/*
 * Hands out stateless companion handles that start no process themselves.
 */
#include "ConnectionViaShmem.h"

namespace Tavrel {

boost::shared_ptr<ConnectionViaShmem> ConnectionViaShmem::CreateProcessFromAbsolutePath(const std::string&) {
  // Each call allocates a separate object, freed with its last shared_ptr.
  return boost::shared_ptr<ConnectionViaShmem>(new ConnectionViaShmem);
}

bool ConnectionViaShmem::PeriodicCheckinToVerifyChildIsShownAndInteractive() const { return false; }

}  // namespace Tavrel
