#pragma once

// A hostile HTTP server on the loopback interface for tests of the HTTP
// client's bounds. It runs on a thread of its own, so it sends at its own
// pace whatever the client's thread does, answers every connection the same
// way without end, and counts what it sent. One connection at a time.

#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace corvantis::testing {

class HostileHttpServer {
 public:
  enum class Mode {
    EndlessHeaders,      // header lines of about 100 bytes, never an empty line
    EndlessChunkedBody,  // a chunked body of 64 KiB chunks, never a last chunk
    EndlessBody,         // a body without length, never closed
  };

  // `bytesPerSecond` 0: as fast as the client reads.
  HostileHttpServer(Mode mode, std::int64_t bytesPerSecond) : mode_(mode), rate_(bytesPerSecond) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~HostileHttpServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }

  QString HostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
  QString Url(const QString& path) const {
    return QStringLiteral("http://") + HostAndPort() + path;
  }
  int Connections() const { return connections_; }
  std::int64_t BytesSent() const { return bytesSent_; }
  // Time spent sending, from each connection's first byte to the moment the
  // client closed it, added up.
  double SecondsSending() const { return static_cast<double>(microsSending_.load()) / 1e6; }
  double MegabytesPerSecond() const {
    const std::int64_t micros = microsSending_;
    return micros > 0 ? static_cast<double>(bytesSent_.load()) / static_cast<double>(micros) : 0.0;
  }

 private:
  using Clock = std::chrono::steady_clock;

  void Serve() {
    while (!stop_) {
      pollfd wait{listener_, POLLIN, 0};
      if (::poll(&wait, 1, 50) <= 0) continue;
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      ++connections_;
      timeval timeout{0, 100'000};
      ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
      ReadRequest(connection);
      Answer(connection);
      ::close(connection);
    }
  }

  // Reads up to the end of the request's header lines (or gives up after a second).
  static void ReadRequest(int connection) {
    std::string seen;
    char buffer[4096];
    const auto until = Clock::now() + std::chrono::seconds(1);
    while (seen.find("\r\n\r\n") == std::string::npos && Clock::now() < until) {
      pollfd wait{connection, POLLIN, 0};
      if (::poll(&wait, 1, 50) <= 0) continue;
      const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      seen.append(buffer, static_cast<size_t>(n));
    }
  }

  // Sends `data`; false once the client is gone or the server stops.
  bool Send(int connection, const std::string& data) {
    size_t at = 0;
    while (at < data.size()) {
      if (stop_) return false;
      const ssize_t n = ::send(connection, data.data() + at, data.size() - at, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
        return false;
      }
      at += static_cast<size_t>(n);
      sent_ += n;
      bytesSent_ += n;
    }
    return true;
  }

  void Answer(int connection) {
    sent_ = 0;
    const Clock::time_point start = Clock::now();
    const auto pace = [&] {
      if (rate_ <= 0) return;
      const auto due = start + std::chrono::microseconds(sent_ * 1'000'000 / rate_);
      std::this_thread::sleep_until(due);
    };
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n";
    if (mode_ == Mode::EndlessChunkedBody) head += "Transfer-Encoding: chunked\r\n\r\n";
    if (mode_ == Mode::EndlessBody) head += "Connection: close\r\n\r\n";
    bool open = Send(connection, head);
    const std::string chunk = std::string("10000\r\n") + std::string(65536, 'x') + "\r\n";
    const std::string block(65536, 'y');
    for (std::int64_t line = 0; open; ++line) {
      pace();
      switch (mode_) {
        case Mode::EndlessHeaders: {
          // 4 KiB of lines at a time: about 40 lines of 102 bytes.
          std::string lines;
          for (int i = 0; i < 40; ++i) {
            lines +=
                "X-Filler-" + std::to_string(line * 40 + i) + ": " + std::string(80, 'h') + "\r\n";
          }
          open = Send(connection, lines);
          break;
        }
        case Mode::EndlessChunkedBody:
          open = Send(connection, chunk);
          break;
        case Mode::EndlessBody:
          open = Send(connection, block);
          break;
      }
    }
    microsSending_ +=
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
  }

  Mode mode_;
  std::int64_t rate_;
  int listener_ = -1;
  quint16 port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::atomic<std::int64_t> bytesSent_{0};
  std::atomic<std::int64_t> microsSending_{0};
  std::int64_t sent_ = 0;  // of the current connection
};

}  // namespace corvantis::testing
