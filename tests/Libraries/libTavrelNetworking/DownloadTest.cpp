/*
 * Runs downloads against small HTTP servers on the local machine and checks how each one ends.
 * Network work goes on in the background, but its result is queued for the polled completion
 * layer, so the callback runs only while the test pumps. Each callback fills a Result that counts
 * its calls, which is how a missing or a second completion is noticed. The cases cover success,
 * four kinds of failure and a download given up before delivery.
 */
#include "TavrelNetworking/OVSdkNetConnectionInfo.h"
#include "TavrelThreads/AsynchronousServicesLayer.h"
#include "LocalHttpServer.h"
#include "PolledCompletionLayer.h"

#include <gtest/gtest.h>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using boost::asio::ip::tcp;
using ovtest::LocalServer;
using TavrelAsynchronous::AsynchronousServicesLayer;
using TavrelSDK::OVSdkNetConnectionInfo;

namespace {

struct Result {
  int calls = 0;
  bool ok = false;
  wxString message, content;
  std::thread::id thread;
};

class DownloadTest : public ovtest::PolledCompletionLayerTest {
 protected:
  // The callback keeps a reference to r, so r must outlive the download. The tests declare it
  // before the download handle for that reason.
  OVSdkNetConnectionInfo::Completion Into(Result& r) {
    return [&r](bool ok, wxString message, wxString content) {
      ++r.calls;
      r.ok = ok;
      r.message = message;
      r.content = content;
      r.thread = std::this_thread::get_id();
    };
  }
};

}  // namespace

TEST_F(DownloadTest, DeliversTheBodyOnceOnThePumpingThread) {
  LocalServer server([](const std::string&) {
    return std::string("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n5.0.6||pro_file_separator||Fixes \xC3\xA9");
  });
  Result r;
  auto download = OVSdkNetConnectionInfo::AsyncSimpleFileDownload(server.Host(), "/orvane/update/ov5ver?ovapp_os=x%2E1",
                                                                  Into(r), 9000, 10000, 2);
  ASSERT_TRUE(download);
  // Time enough for the local answer to arrive. Nothing is pumped meanwhile, so the count must
  // stay at zero.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(r.calls, 0) << "completions wait for the pump";
  PumpUntil([&] { return r.calls > 0; }, 5000);
  EXPECT_EQ(r.calls, 1);
  EXPECT_TRUE(r.ok) << r.message;
  // The body's bytes C3 A9 are one character in UTF-8, so this fails if the text is decoded byte
  // by byte.
  EXPECT_EQ(r.content, wxString::FromUTF8("5.0.6||pro_file_separator||Fixes \xC3\xA9"));
  EXPECT_EQ(r.thread, std::this_thread::get_id());
  // A match of rfind at position 0 means the request starts with this line. The escape %2E must go
  // out as given, not decoded to a dot.
  EXPECT_EQ(server.LastRequest().rfind("GET /orvane/update/ov5ver?ovapp_os=x%2E1 HTTP/1.0\r\n", 0), 0u)
      << server.LastRequest();
  EXPECT_NE(server.LastRequest().find("Host: " + server.Host() + "\r\n"), std::string::npos);
  // The condition is never true, so this pumps for the full 50 ms and gives a wrongly repeated
  // completion the chance to show itself.
  PumpUntil([] { return false; }, 50);
  EXPECT_EQ(r.calls, 1);
}

TEST_F(DownloadTest, FailuresAreReportedWithADescription) {
  LocalServer notFound([](const std::string&) { return std::string("HTTP/1.0 404 Not Found\r\n\r\ngone"); });
  LocalServer garbage([](const std::string&) { return std::string("hello\r\n\r\n"); });
  // An empty answer leaves the client waiting until its time limit.
  LocalServer silent([](const std::string&) { return std::string(); });
  // A port that was free a moment ago: nothing listens there.
  std::string closedHost;
  {
    boost::asio::io_context io;
    // Port 0 lets the system pick a free port. The acceptor closes at the end of this block, so a
    // later connection there is refused.
    tcp::acceptor a(io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    closedHost = "127.0.0.1:" + std::to_string(a.local_endpoint().port());
  }
  struct Case {
    std::string host;
    unsigned attempts;
    const char* expected;
  };
  const std::vector<Case> cases{
      {notFound.Host(), 2, "answered \"404 Not Found\""},
      {garbage.Host(), 1, "did not answer in HTTP"},
      {silent.Host(), 2, "timed out"},
      {closedHost, 1, "Could not connect"},
  };
  for (const Case& c : cases) {
    Result r;
    auto d = OVSdkNetConnectionInfo::AsyncSimpleFileDownload(c.host, "/f", Into(r), 2000, 150, c.attempts);
    PumpUntil([&] { return r.calls > 0; }, 8000);
    EXPECT_EQ(r.calls, 1) << c.host;
    EXPECT_FALSE(r.ok) << c.host;
    EXPECT_NE(r.message.find(c.expected), wxString::npos) << c.host << ": " << r.message;
    EXPECT_TRUE(r.content.empty());
  }
  // Both this server and the silent one were allowed two attempts: a 404 is a final answer and
  // uses one, while a timeout uses both.
  EXPECT_EQ(notFound.Connections(), 1) << "a server's answer is not asked for again";
  EXPECT_EQ(silent.Connections(), 2) << "a timed-out attempt is retried";
}

TEST_F(DownloadTest, AbandonedDownloadNeverCompletes) {
  LocalServer server([](const std::string&) { return std::string("HTTP/1.0 200 OK\r\n\r\nbody"); });
  Result r;
  auto d = OVSdkNetConnectionInfo::AsyncSimpleFileDownload(server.Host(), "/f", Into(r), 2000, 2000, 1);
  // Let the body arrive and the completion be queued, then abandon before the pump runs it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The completion may already be queued at this point, so abandoning must also stop a callback
  // that is only waiting for the pump.
  d->AbandonConnectionAndCancelCallback();
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(r.calls, 0);
}
