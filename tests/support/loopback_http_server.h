#pragma once

// A small HTTP/1.1 server on the loopback interface for tests of the update
// manager. It runs on the test's thread: the client under test processes events
// while it waits, which is when this server reads and answers. Each connection
// carries one request and is closed after the answer.

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>

namespace corvantis::testing {

// The one QCoreApplication of a test program that needs an event loop.
inline QCoreApplication& TestCoreApplication() {
  static int argc = 1;
  static char name[] = "corvantis-tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app =
      QCoreApplication::instance() != nullptr ? QCoreApplication::instance()
                                              : new QCoreApplication(argc, argv);
  return *app;
}

struct HttpRequestSeen {
  QByteArray method;
  QByteArray target;                   // path and query as sent
  QHash<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
};

struct HttpReplyPlan {
  int status = 200;
  QByteArray body;
  // Content-Length sent: -1 the body's length, -2 none (the end is the close).
  qint64 contentLength = -1;
  // Bytes of the body sent before the server stops sending; -1 all of them.
  qint64 sendBytes = -1;
  // After the part sent: keep the connection open without a byte more
  // (true) or close it (false).
  bool stallAfter = false;
  // Never answer at all (the connection stays open).
  bool silent = false;
  QByteArray contentType = "text/html";
  // More header lines, each ending in "\r\n" ("Location: ...\r\n").
  QByteArray extraHeaders;
  // Above 0: the body goes out one byte per this many milliseconds.
  int dripMs = 0;

  static HttpReplyPlan Status(int status, QByteArray body) {
    HttpReplyPlan plan;
    plan.status = status;
    plan.body = std::move(body);
    return plan;
  }
};

class LoopbackHttpServer {
 public:
  using Handler = std::function<HttpReplyPlan(const HttpRequestSeen&)>;

  LoopbackHttpServer() {
    TestCoreApplication();
    server_ = std::make_unique<QTcpServer>();
    server_->listen(QHostAddress::LocalHost, 0);
    QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(), [this] {
      while (QTcpSocket* socket = server_->nextPendingConnection()) Accept(socket);
    });
  }
  ~LoopbackHttpServer() {
    for (const QPointer<QTcpSocket>& socket : sockets_) {
      if (socket) socket->abort();
    }
  }

  // "127.0.0.1:PORT"
  QString HostAndPort() const {
    return QStringLiteral("127.0.0.1:%1").arg(server_->serverPort());
  }
  QString Url(const QString& path) const {
    return QStringLiteral("http://") + HostAndPort() + path;
  }
  void SetHandler(Handler handler) { handler_ = std::move(handler); }
  const QList<HttpRequestSeen>& Requests() const { return requests_; }

  // A host and port on the loopback interface where nothing listens: any
  // connection there is refused at once.
  static QString RefusingHostAndPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
  }

 private:
  void Accept(QTcpSocket* socket) {
    sockets_.append(socket);
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
      *buffer += socket->readAll();
      const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
      if (headerEnd < 0) return;
      HttpRequestSeen request;
      const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
      const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
      request.method = first.value(0);
      request.target = first.value(1);
      for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
          request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                 lines[i].mid(colon + 1).trimmed());
      }
      const qsizetype length = request.headers.value("content-length", "0").toLongLong();
      if (buffer->size() < headerEnd + 4 + length) return;
      request.body = buffer->mid(headerEnd + 4, length);
      buffer->clear();
      QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
      requests_.append(request);
      Answer(socket, handler_ ? handler_(request) : HttpReplyPlan::Status(404, "no handler"));
    });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }

  static void Answer(QTcpSocket* socket, const HttpReplyPlan& plan) {
    if (plan.silent) return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(plan.status) + " Status\r\n";
    head += "Content-Type: " + plan.contentType + "\r\n";
    if (plan.contentLength != -2) {
      const qint64 length = plan.contentLength == -1 ? plan.body.size() : plan.contentLength;
      head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    head += plan.extraHeaders;
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    const QByteArray body = plan.sendBytes < 0 ? plan.body : plan.body.left(plan.sendBytes);
    if (plan.dripMs > 0) {
      auto* timer = new QTimer(socket);
      auto sent = std::make_shared<qsizetype>(0);
      QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body, plan] {
        if (*sent < body.size()) {
          socket->write(body.mid((*sent)++, 1));
        } else {
          timer->stop();
          if (!plan.stallAfter) socket->disconnectFromHost();
        }
      });
      timer->start(plan.dripMs);
      return;
    }
    socket->write(body);
    if (!plan.stallAfter) socket->disconnectFromHost();
  }

  std::unique_ptr<QTcpServer> server_;
  Handler handler_;
  QList<HttpRequestSeen> requests_;
  QList<QPointer<QTcpSocket>> sockets_;
};

}  // namespace corvantis::testing
