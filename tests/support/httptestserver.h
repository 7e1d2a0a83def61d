#pragma once

// A small HTTP/1.1 server on 127.0.0.1 (port chosen by the system) with canned routes, for
// tests of network code. It runs on a thread of its own, so a test thread that blocks while
// waiting for a reply is still answered.
//
// Routes (every response closes its connection):
//   /ok           200, OkBody() (102400 bytes) with Content-Length
//   /chunked      200, chunked transfer, ChunkedBody() in 500-byte chunks 50 ms apart
//   /404, /500    that status with a short body
//   /redirect     302 to /ok
//   /loop         302 to /loop
//   /slow         200, Content-Length 102400, 1 KiB every 50 ms
//   /short        200, Content-Length 1000, 500 bytes, then the connection closes
//   /hang         accepted, never answered
//   /disposition  200, DispositionBody(), Content-Disposition: attachment; filename="../x"
//   /a/...        200, PathBody()
//   anything else 404
// A test's own routes (tiles it makes) come first: SetHandler.

#include <functional>
#include <memory>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace krztest {

class HttpTestServer
{
public:
    // What a test's route answers.
    struct Reply
    {
        QByteArray status = "200 OK";
        QByteArray body;
        QList<QByteArray> headers;
        // Accept and never answer.
        bool hang = false;
        // Declare the whole body but send half of it, then close.
        bool cutShort = false;
        // Send 1 KiB every 50 ms.
        bool slow = false;
    };
    // Called on the server's thread for each request path (query included);
    // true when it answered. Set before requests are made.
    using Handler = std::function<bool(const QByteArray &path, Reply *reply)>;

    static QByteArray Pattern(int size, char seed)
    {
        QByteArray body(size, '\0');
        for (int i = 0; i < size; ++i) {
            body[i] = static_cast<char>((i * 31 + seed + i / 251) & 0xff);
        }
        return body;
    }
    static QByteArray OkBody() { return Pattern(102400, 7); }
    static QByteArray ChunkedBody() { return Pattern(3000, 11); }
    static QByteArray SlowBody() { return Pattern(102400, 13); }
    static QByteArray DispositionBody() { return QByteArray("disposition body"); }
    static QByteArray PathBody() { return QByteArray("path body"); }

    HttpTestServer()
    {
        m_Thread.start();
        m_Context = new QObject();
        m_Context->moveToThread(&m_Thread);
        QMetaObject::invokeMethod(
            m_Context,
            [this]() {
                m_Server = new QTcpServer(m_Context);
                m_Server->listen(QHostAddress::LocalHost, 0);
                m_Port = m_Server->serverPort();
                QObject::connect(m_Server, &QTcpServer::newConnection, m_Context, [this]() {
                    while (QTcpSocket *socket = m_Server->nextPendingConnection()) {
                        Accept(socket);
                    }
                });
            },
            Qt::BlockingQueuedConnection);
    }

    ~HttpTestServer()
    {
        QMetaObject::invokeMethod(
            m_Context, [this]() { delete m_Context; }, Qt::BlockingQueuedConnection);
        m_Thread.quit();
        m_Thread.wait();
    }

    HttpTestServer(const HttpTestServer &) = delete;
    HttpTestServer &operator=(const HttpTestServer &) = delete;

    void SetHandler(Handler h)
    {
        QMutexLocker lock(&m_Mutex);
        m_Handler = std::move(h);
    }

    quint16 Port() const { return m_Port; }
    QString Url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:") + QString::number(m_Port) + path;
    }

    // Request heads (request line and headers, up to the blank line), in arrival order.
    QList<QByteArray> Requests() const
    {
        QMutexLocker lock(&m_Mutex);
        return m_Requests;
    }
    int Count(const QByteArray &path) const
    {
        QMutexLocker lock(&m_Mutex);
        int n = 0;
        for (const QByteArray &head : m_Requests) {
            if (PathOf(head) == path) {
                ++n;
            }
        }
        return n;
    }

    static QByteArray PathOf(const QByteArray &head)
    {
        const QList<QByteArray> parts = head.left(head.indexOf("\r\n")).split(' ');
        return parts.size() >= 2 ? parts.at(1) : QByteArray();
    }

private:
    // A bound on what one test may ask of the server.
    static constexpr int kMaxConnections = 400;

    void Accept(QTcpSocket *socket)
    {
        if (++m_Connections > kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        auto *buffer = new QByteArray();
        QObject::connect(socket, &QObject::destroyed, [buffer]() { delete buffer; });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer]() {
            buffer->append(socket->readAll());
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0 || socket->property("answered").toBool()) {
                return;
            }
            socket->setProperty("answered", true);
            const QByteArray head = buffer->left(end + 4);
            {
                QMutexLocker lock(&m_Mutex);
                m_Requests.append(head);
            }
            Respond(socket, PathOf(head));
        });
    }

    static QByteArray Head(const QByteArray &status, const QList<QByteArray> &headers)
    {
        QByteArray out = "HTTP/1.1 " + status + "\r\n";
        for (const QByteArray &h : headers) {
            out += h + "\r\n";
        }
        out += "Connection: close\r\n\r\n";
        return out;
    }

    static void Send(QTcpSocket *socket, const QByteArray &status, const QByteArray &body,
                     QList<QByteArray> headers = {})
    {
        headers.prepend("Content-Length: " + QByteArray::number(body.size()));
        socket->write(Head(status, headers) + body);
        socket->disconnectFromHost();
    }

    // Sends body 1 KiB every 50 ms, then closes.
    static void Trickle(QTcpSocket *socket, const QByteArray &body)
    {
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent]() {
            socket->write(body.mid(*sent, 1024));
            *sent += 1024;
            if (*sent >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
            }
        });
        timer->start(50);
    }

    bool RespondOwn(QTcpSocket *socket, const QByteArray &path)
    {
        Handler handler;
        {
            QMutexLocker lock(&m_Mutex);
            handler = m_Handler;
        }
        Reply r;
        if (!handler || !handler(path, &r)) {
            return false;
        }
        if (r.hang) {
            return true;
        }
        if (r.cutShort) {
            QList<QByteArray> headers = r.headers;
            headers.prepend("Content-Length: " + QByteArray::number(r.body.size()));
            socket->write(Head(r.status, headers) + r.body.left(r.body.size() / 2));
            socket->disconnectFromHost();
        } else if (r.slow) {
            QList<QByteArray> headers = r.headers;
            headers.prepend("Content-Length: " + QByteArray::number(r.body.size()));
            socket->write(Head(r.status, headers));
            Trickle(socket, r.body);
        } else {
            Send(socket, r.status, r.body, r.headers);
        }
        return true;
    }

    void Respond(QTcpSocket *socket, const QByteArray &path)
    {
        if (RespondOwn(socket, path)) {
            return;
        }
        if (path == "/ok") {
            Send(socket, "200 OK", OkBody(), {"Content-Type: application/octet-stream"});
        } else if (path == "/chunked") {
            // One chunk every 50 ms: Qt reports progress at most every 100 ms, and must do so before the end.
            socket->write(Head("200 OK", {"Transfer-Encoding: chunked"}));
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<int>(0);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent]() {
                const QByteArray body = ChunkedBody();
                if (*sent >= body.size()) {
                    socket->write("0\r\n\r\n");
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                const QByteArray piece = body.mid(*sent, 500);
                socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
                *sent += piece.size();
            });
            timer->start(50);
        } else if (path == "/404") {
            Send(socket, "404 Not Found", "not found");
        } else if (path == "/500") {
            Send(socket, "500 Internal Server Error", "server error");
        } else if (path == "/redirect") {
            Send(socket, "302 Found", "moved", {"Location: " + Url("/ok").toUtf8()});
        } else if (path == "/loop") {
            Send(socket, "302 Found", "again", {"Location: /loop"});
        } else if (path == "/slow") {
            const QByteArray body = SlowBody();
            socket->write(Head("200 OK", {"Content-Length: " + QByteArray::number(body.size())}));
            Trickle(socket, body);
        } else if (path == "/short") {
            socket->write(Head("200 OK", {"Content-Length: 1000"}) + Pattern(500, 3));
            socket->disconnectFromHost();
        } else if (path == "/hang") {
            // Keep the connection open and say nothing.
        } else if (path == "/disposition") {
            Send(socket, "200 OK", DispositionBody(), {"Content-Disposition: attachment; filename=\"../x\""});
        } else if (path.startsWith("/a/")) {
            Send(socket, "200 OK", PathBody());
        } else {
            Send(socket, "404 Not Found", "no such route");
        }
    }

    QThread m_Thread;
    QObject *m_Context = nullptr;
    QTcpServer *m_Server = nullptr;
    quint16 m_Port = 0;
    int m_Connections = 0;
    mutable QMutex m_Mutex;
    QList<QByteArray> m_Requests;
    Handler m_Handler;
};

} // namespace krztest
