/*
 * Downloads one file with a hand-written HTTP GET over an asynchronous socket. An attempt passes
 * through resolve, connect, send and repeated reads until the server closes the connection; then
 * the reply is parsed and the result handed over. Any failure along the way goes through one
 * routine that either starts the next attempt or reports the last error. Socket, timer and reply
 * buffer are used on the network thread, while the completion belongs to the thread that runs
 * completions. Pending handlers share ownership of the download, so it lives on even if the caller
 * drops the returned pointer.
 */
#include "TavrelNetworking/OVSdkNetConnectionInfo.h"

#include "TavrelThreads/AsynchronousServicesLayer.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>

namespace TavrelSDK {

namespace {

using boost::asio::ip::tcp;
using TavrelAsynchronous::AsynchronousServicesLayer;

// 4 * 1048576 = 4194304 bytes, counted over the status line and headers as well as the body.
const std::size_t kMaxResponseBytes = 4u << 20;

// The private thread all downloads of the process do their network work on.
boost::asio::io_context& NetworkContext() {
  // A function-local static, so the thread starts with the first download and later ones share it.
  static const std::shared_ptr<AsynchronousServicesLayer> layer = [] {
    auto l = AsynchronousServicesLayer::FactoryFunction_GetAsynchronousServicesLayer(
        TavrelAsynchronous::THREADING_TYPE_DEDICATED_THREAD, nullptr);
    l->StartServicing();
    return l;
  }();
  return layer->GetIOService();
}

wxString DecodeBody(const std::string& bytes) {
  wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
  // FromUTF8 gives an empty string for invalid input, so empty text from non-empty bytes means the
  // body is not UTF-8. Latin-1 accepts any byte: a lone E9 becomes é.
  if (text.empty() && !bytes.empty()) text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
  return text;
}

class Download final : public Interface_StrategyForConnectingLocalSocketToRemoteEndpoint,
                       public boost::enable_shared_from_this<Download> {
 public:
  Download(const std::string& host, const std::string& path, OVSdkNetConnectionInfo::Completion completion,
           unsigned connectMs, unsigned transferMs, unsigned attempts)
      : m_io(NetworkContext()),
        m_resolver(m_io),
        m_socket(m_io),
        m_timer(m_io),
        m_completion(std::move(completion)),
        m_connectMs(connectMs),
        m_transferMs(transferMs),
        m_attemptsLeft(attempts == 0 ? 1 : attempts) {
    // "example.org:8080" connects to example.org on port 8080; without a colon the port is 80. The
    // Host header keeps the text as given.
    const std::size_t colon = host.rfind(':');
    m_host = colon == std::string::npos ? host : host.substr(0, colon);
    m_port = colon == std::string::npos ? "80" : host.substr(colon + 1);
    const std::string target = path.empty() || path[0] != '/' ? "/" + path : path;
    // HTTP/1.0 with Connection: close makes the end of the connection mark the end of the body,
    // which is what ReadMore waits for.
    m_request = "GET " + target + " HTTP/1.0\r\nHost: " + host +
                "\r\nAccept: */*\r\nUser-Agent: Orvane\r\nConnection: close\r\n\r\n";
  }

  // Separate from the constructor because shared_from_this needs an owning shared_ptr to exist
  // already.
  void Start() {
    auto self = shared_from_this();
    boost::asio::post(m_io, [self] { self->StartAttempt(); });
  }

  void AbandonConnectionAndCancelCallback() override {
    m_abandoned = true;
    m_completion.clear();
    auto self = shared_from_this();
    // Posted, because the socket and timer may only be touched on the network thread.
    boost::asio::post(m_io, [self] { self->Close(); });
  }

 private:
  // Handlers of an attempt that has been given up carry an old number and do nothing.
  template <class F>
  auto Guard(F f) {
    auto self = shared_from_this();
    const unsigned attempt = m_attempt;
    return [self, attempt, f](auto&&... args) {
      if (self->m_abandoned || self->m_done || attempt != self->m_attempt) return;
      f(std::forward<decltype(args)>(args)...);
    };
  }

  void StartAttempt() {
    if (m_abandoned) return;
    // Raised before any Guard below is made, so the new handlers carry the new number and those of
    // the previous attempt fall silent.
    ++m_attempt;
    m_response.clear();
    // The connect limit covers the name lookup too.
    ArmTimer(m_connectMs, "The connection to " + m_host + " timed out.");
    m_resolver.async_resolve(
        m_host, m_port, Guard([this](const boost::system::error_code& ec, tcp::resolver::results_type results) {
          if (ec) return Fail("Could not find the server " + m_host + ": " + ec.message());
          boost::asio::async_connect(
              m_socket, results, Guard([this](const boost::system::error_code& ec2, const tcp::endpoint&) {
                if (ec2) return Fail("Could not connect to " + m_host + ": " + ec2.message());
                // Replaces the connect limit. It is not renewed per read, so it bounds sending and
                // the whole reply together.
                ArmTimer(m_transferMs, "The download from " + m_host + " timed out.");
                boost::asio::async_write(
                    m_socket, boost::asio::buffer(m_request),
                    Guard([this](const boost::system::error_code& ec3, std::size_t) {
                      if (ec3) return Fail("Could not send the request to " + m_host + ": " + ec3.message());
                      ReadMore();
                    }));
              }));
        }));
  }

  void ArmTimer(unsigned ms, const std::string& message) {
    m_timer.expires_after(std::chrono::milliseconds(ms));
    m_timer.async_wait(Guard([this, message](const boost::system::error_code& ec) {
      // Re-arming or cancelling ends the earlier wait with an error while its attempt may still be
      // current; only a wait that ran out counts as a timeout.
      if (!ec) Fail(message);
    }));
  }

  void ReadMore() {
    m_socket.async_read_some(boost::asio::buffer(m_chunk),
                             Guard([this](const boost::system::error_code& ec, std::size_t n) {
                               // Appended before looking at ec, so bytes arriving with the end of
                               // the stream are kept.
                               m_response.append(m_chunk.data(), n);
                               if (m_response.size() > kMaxResponseBytes)
                                 return Fail("The file on " + m_host + " is too large.");
                               if (ec == boost::asio::error::eof) return Finish();
                               if (ec) return Fail("The download from " + m_host + " failed: " + ec.message());
                               ReadMore();
                             }));
  }

  void Finish() {
    const std::size_t headerEnd = m_response.find("\r\n\r\n");
    const std::size_t lineEnd = m_response.find("\r\n");
    if (headerEnd == std::string::npos || m_response.compare(0, 5, "HTTP/") != 0)
      return Fail("The server " + m_host + " did not answer in HTTP.");
    const std::string statusLine = m_response.substr(0, lineEnd);
    const std::size_t space = statusLine.find(' ');
    // "HTTP/1.1 404 Not Found" leaves "404 Not Found", which is compared with 200 and quoted in
    // the message.
    const std::string status = space == std::string::npos ? "" : statusLine.substr(space + 1);
    if (status.compare(0, 3, "200") != 0) {
      m_attemptsLeft = 1;  // the server answered: asking again changes nothing
      return Fail("The server " + m_host + " answered \"" + status + "\".");
    }
    Deliver(true, std::string(), m_response.substr(headerEnd + 4));
  }

  void Fail(const std::string& message) {
    Close();
    // With 3 attempts the count goes 2, 1, 0 and the third failure is reported. The count is
    // unsigned, so it must be at least 1 here; the constructor turns 0 into 1.
    if (--m_attemptsLeft > 0) {
      m_socket = tcp::socket(m_io);
      StartAttempt();
      return;
    }
    Deliver(false, message, std::string());
  }

  // Operations still pending then finish with an error, but Guard drops their handlers once the
  // attempt number has moved on or the download is done or abandoned.
  void Close() {
    boost::system::error_code ignored;
    m_timer.cancel();
    m_resolver.cancel();
    m_socket.close(ignored);
  }

  void Deliver(bool ok, const std::string& message, const std::string& body) {
    m_done = true;
    Close();
    auto self = shared_from_this();
    auto call = [self, ok, message, body] {
      // Checked when the call runs, not when it is posted, so abandoning in between still
      // suppresses the completion.
      if (self->m_abandoned || !self->m_completion) return;
      // Moved to a local first, so a completion that abandons the download clears only the empty
      // member and not the function being executed.
      auto completion = std::move(self->m_completion);
      self->m_completion.clear();
      completion(ok, wxString::FromUTF8(message.c_str()), DecodeBody(body));
    };
    if (auto layer = AsynchronousServicesLayer::GetCompletionLayer())
      boost::asio::post(layer->GetIOService(), call);
    else
      call();
  }

  // Declared first because the resolver, socket and timer are constructed from it.
  boost::asio::io_context& m_io;
  tcp::resolver m_resolver;
  tcp::socket m_socket;
  boost::asio::steady_timer m_timer;
  std::string m_host, m_port, m_request, m_response;
  std::array<char, 8192> m_chunk{};
  OVSdkNetConnectionInfo::Completion m_completion;  // touched only where completions run
  unsigned m_connectMs, m_transferMs, m_attemptsLeft;
  unsigned m_attempt = 0;
  bool m_done = false;
  // Atomic because it is set by the abandoning thread and read on the network thread.
  std::atomic<bool> m_abandoned{false};
};

}  // namespace

boost::shared_ptr<Interface_StrategyForConnectingLocalSocketToRemoteEndpoint>
OVSdkNetConnectionInfo::AsyncSimpleFileDownload(const std::string& host, const std::string& pathAndQuery,
                                                Completion completion, unsigned int connectTimeoutMs,
                                                unsigned int transferTimeoutMs, unsigned int attempts) {
  auto download = boost::make_shared<Download>(host, pathAndQuery, std::move(completion), connectTimeoutMs,
                                               transferTimeoutMs, attempts);
  download->Start();
  return download;
}

}  // namespace TavrelSDK
