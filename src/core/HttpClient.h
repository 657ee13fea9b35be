#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>

#include "HttpResponseReader.h"

class QAbstractSocket;
class QIODevice;

namespace quarvel::http {

// How a request ended.
enum class Outcome {
    Success,
    Busy,         // a request was already running
    BadAddress,   // not an http or https address, or a relocation that cannot be followed
    LookupFailed, // the host name could not be looked up
    ConnectionRefused,
    ConnectionFailed, // the connection could not be made or broke before the header
    TimedOut,
    TlsFailed,   // no TLS, or the server's certificate is not trusted
    BadResponse, // the header could not be read
    HttpError,   // status 400 or higher
    TooManyRelocations,
    BrokenBody,  // the body ended before its Content-Length
    WriteFailed, // the body could not be stored
};

struct Result {
    Outcome outcome = Outcome::Success;
    int status = 0;       // of the final response, when one was read
    QByteArray reason;    // its reason phrase
    qint64 bodyBytes = 0; // bytes written to the receive stream
    int relocations = 0;
    QUrl finalUrl;
    QString message; // what happened, in plain words

    bool ok() const { return outcome == Outcome::Success; }
};

// The ticker's HTTP/1.0 client: one GET at a time, the body written unchanged to a receive
// stream. It sends exactly
//     GET <path> HTTP/1.0 CR LF
//     Accept: <Accept> CR LF
//     User-Agent: <Agent> CR LF
//     Host: <host>[:<port>, unless the scheme's default] CR LF
//     Pragma: no-cache CR LF        (while NoCache is set)
//     CR LF
// in one write, and reads the answer with ResponseReader. A Location header (whatever the
// status) is followed as relocation() reads it: an absolute http or https address, a path
// beginning with "/" on the same server, or a path relative to the current one; at most
// maxRelocations times. A relocation that relocation() refuses ends the request.
// A Content-Length of 0 means no body; otherwise the body is every byte until the server
// closes the connection (more than Content-Length is kept, less is a broken body). A server
// that keeps the connection open once Content-Length bytes have come ends the request as a
// success when it has been quiet for quietAfterBodyMs. Status 400 and above is an error,
// read no further than the header. Every request ends: the lookup and connection, the time
// without any data and the whole request are bounded.
class HttpClient : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int connectMs = 10000; // lookup, connection and TLS handshake
        int idleMs = 10000;    // no data at all for this long
        // No data for this long (or idleMs, if shorter) after all of Content-Length: the
        // body is complete. Long enough for more bytes sent in the same go over a poor line
        // (a TCP retransmission waits at least a second), short beside idleMs.
        int quietAfterBodyMs = 2000;
        int totalMs = 25000; // the whole request, relocations included
        int maxRelocations = 10;
    };

    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    QByteArray Agent = QByteArrayLiteral("Mozilla/3.0 (compatible)");
    QByteArray Accept =
        QByteArrayLiteral("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    bool NoCache = true;
    Limits limits;

    // The request bytes for `url`.
    QByteArray requestFor(const QUrl& url) const;

    // Starts a GET of `url` whose body goes to `receiver`; finished() reports the end.
    // Returns false, starting nothing, while another request runs.
    bool start(const QUrl& url, QIODevice* receiver);
    bool isBusy() const { return m_busy; }

    // Runs a GET and waits for its end in a nested event loop, during which the
    // application's events go on being handled. While another request runs, it fails at
    // once with Outcome::Busy.
    Result get(const QUrl& url, QIODevice* receiver);

signals:
    void finished(const quarvel::http::Result& result);

private:
    void connectTo(const QUrl& url);
    void onConnected();
    void onReadyRead();
    void onClosed();
    void onSocketError();
    void onTimeout(const QString& phase, int ms);
    void onIdle();
    bool bodyComplete() const;
    void headerComplete();
    // Hands body bytes to the receiver; a receiver that cannot take them ends the request.
    void deliver(QByteArrayView body);
    void finish(Outcome outcome, const QString& message);
    void dropSocket();

    bool m_busy = false;
    QPointer<QIODevice> m_receiver;
    QUrl m_url;
    QAbstractSocket* m_socket = nullptr;
    std::unique_ptr<ResponseReader> m_reader;
    bool m_inBody = false;
    Result m_result;
    QTimer m_connectTimer;
    QTimer m_idleTimer;
    QTimer m_totalTimer;
};

} // namespace quarvel::http
