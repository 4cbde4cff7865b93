// Asynchronous download of one small file over plain HTTP.
#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <wx/string.h>

#include <string>

namespace TavrelSDK {

// A download in progress.
class Interface_StrategyForConnectingLocalSocketToRemoteEndpoint {
 public:
  virtual ~Interface_StrategyForConnectingLocalSocketToRemoteEndpoint() = default;
  // Stops the download; its completion is not called after this returns. Call it on the
  // thread that runs completions.
  virtual void AbandonConnectionAndCancelCallback() = 0;
};

class OVSdkNetConnectionInfo {
 public:
  using Completion = boost::function<void(bool ok, wxString message, wxString content)>;

  // Fetches http://host/pathAndQuery (host may carry ":port") and calls completion once with
  // success, a description of the failure (empty on success) and the body (UTF-8, or Latin-1
  // when it is not valid UTF-8). Returns at once. The network work runs on a private thread;
  // the completion runs where the completion layer of TavrelThreads runs its handlers (the
  // GUI thread in the editor), or on that private thread when no completion layer is set.
  // Each attempt must connect within connectTimeoutMs and finish within transferTimeoutMs;
  // a failed attempt is retried until attempts (at least 1) are used up. Bodies larger than
  // 4 MiB are refused.
  static boost::shared_ptr<Interface_StrategyForConnectingLocalSocketToRemoteEndpoint> AsyncSimpleFileDownload(
      const std::string& host, const std::string& pathAndQuery, Completion completion, unsigned int connectTimeoutMs,
      unsigned int transferTimeoutMs, unsigned int attempts);
};

}  // namespace TavrelSDK
