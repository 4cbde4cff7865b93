// Tests that download: a small HTTP server on 127.0.0.1, on a free port, in the test process.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace ovtest {

// A one-thread HTTP server on the loopback interface; answer() gets the request and returns
// the raw reply, or an empty text to keep silent until the client gives up.
class LocalServer {
  using tcp = boost::asio::ip::tcp;

 public:
  explicit LocalServer(std::function<std::string(const std::string&)> answer)
      : m_acceptor(m_io, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0)), m_answer(std::move(answer)) {
    m_thread = std::thread([this] { Serve(); });
  }
  ~LocalServer() {
    m_stop = true;
    boost::system::error_code ignored;
    tcp::socket poke(m_io);
    poke.connect(m_acceptor.local_endpoint(), ignored);
    m_thread.join();
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(m_acceptor.local_endpoint().port()); }
  int Connections() const { return m_connections; }
  std::string LastRequest() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastRequest;
  }

 private:
  void Serve() {
    while (!m_stop) {
      tcp::socket s(m_io);
      boost::system::error_code ec;
      m_acceptor.accept(s, ec);
      if (ec || m_stop) return;
      ++m_connections;
      boost::asio::streambuf buf;
      boost::asio::read_until(s, buf, "\r\n\r\n", ec);
      std::string request(boost::asio::buffers_begin(buf.data()), boost::asio::buffers_end(buf.data()));
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastRequest = request;
      }
      const std::string reply = m_answer(request);
      if (reply.empty()) {
        char c;
        s.read_some(boost::asio::buffer(&c, 1), ec);  // until the client closes
        continue;
      }
      boost::asio::write(s, boost::asio::buffer(reply), ec);
    }
  }

  boost::asio::io_context m_io;
  tcp::acceptor m_acceptor;
  std::function<std::string(const std::string&)> m_answer;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_connections{0};
  mutable std::mutex m_mutex;
  std::string m_lastRequest;
};

}  // namespace ovtest
