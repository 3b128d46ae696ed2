#include "app/LocalRequestServer.h"

#include "core/shell/Log.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QVariant>

namespace {
// A request line is a verb and a path of at most 260 bytes; anything longer is refused unread.
constexpr qint64 MaxLineBytes = 320;

void refuseLongLine(QLocalSocket& socket) {
    logPrintf("local request refused: line too long\n");
    socket.write("0\n");
    socket.disconnectFromServer();
}
} // namespace

LocalRequestServer::LocalRequestServer(QObject* parent, std::function<bool(const LocalRequest&)> handler)
    : QObject(parent), server_(new QLocalServer(this)), handler_(std::move(handler)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &LocalRequestServer::onConnection);
}

bool LocalRequestServer::listen(const QString& socketName) {
    const QString name = localSocketPath(socketName);
    if (name.isEmpty()) {
        logPrintf("local socket %s: no private folder for it\n", socketName.toUtf8().constData());
        return false;
    }
    // Asked first: listening with access options would silently replace the
    // socket of a program that is still running.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(200)) {
        logPrintf("local socket %s is in use by another Orvalis\n", name.toUtf8().constData());
        return false;
    }
    if (server_->listen(name)) return true;
    // A socket file left by a program that died.
    QLocalServer::removeServer(name);
    if (server_->listen(name)) return true;
    logPrintf("local socket %s: %s\n", name.toUtf8().constData(),
              server_->errorString().toUtf8().constData());
    return false;
}

QString LocalRequestServer::serverName() const {
    return server_->fullServerName();
}

void LocalRequestServer::onConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { serve(socket); });
    }
}

void LocalRequestServer::serve(QLocalSocket* socket) {
    // A request may open a document and so run the event loop: the lines that
    // arrive meanwhile are answered in order by the loop below, not in between.
    if (socket->property("serving").toBool()) return;
    QPointer<QLocalSocket> guard(socket);
    socket->setProperty("serving", true);
    // Every whole line that has arrived, however many came in one packet.
    while (guard && socket->canReadLine()) {
        QByteArray line = socket->readLine(MaxLineBytes);
        if (!line.endsWith('\n')) {
            refuseLongLine(*socket);
            return;
        }
        QString why;
        std::optional<LocalRequest> request = parseLocalRequest(line, &why);
        bool taken = false;
        if (!request)
            logPrintf("local request refused: %s\n", why.toUtf8().constData());
        else
            taken = handler_(*request);
        if (!guard) return;
        socket->write(taken ? "1\n" : "0\n");
        socket->flush();
    }
    if (!guard) return;
    socket->setProperty("serving", false);
    if (socket->bytesAvailable() >= MaxLineBytes) refuseLongLine(*socket);
}
