/*
 * Parses request lines that arrive on the local socket, and sends requests and save notices to
 * sockets in the user's private runtime folder. parseLocalRequest splits a line at its first space
 * into a verb and a path. It checks the path's length and bytes, then checks the path against the
 * file system in the way the verb needs. sendLocalRequest writes one newline-ended line and reads
 * one answer line, while sendSavingNotice only writes. Both look up the address through
 * localSocketPath and return at the first step that times out.
 */
#include "gui/shell/LocalRequests.h"

#include "core/shell/RuntimeFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

namespace {
bool refuse(QString* why, const QString& text) {
    if (why) *why = text;
    return false;
}

bool pathFits(const QString& path, QString* why) {
    // The length counts UTF-8 bytes, not characters: a path of 200 characters that each take two
    // bytes is 400 bytes and is refused.
    if (path.toUtf8().size() > MaxRequestPathBytes) return refuse(why, "path longer than 260 bytes");
    if (path.contains(QChar(0))) return refuse(why, "path holds a zero byte");
    return true;
}
} // namespace

std::optional<LocalRequest> parseLocalRequest(const QByteArray& raw, QString* why) {
    QByteArray line = raw;
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    // Only the first space splits: "WM_AUTO_LOAD /a b.mve" gives the path "/a b.mve", with its
    // inner space kept.
    qsizetype blank = line.indexOf(' ');
    QByteArray verb = blank < 0 ? line : line.left(blank);
    QString path = blank < 0 ? QString() : QString::fromUtf8(line.mid(blank + 1));
    if (!pathFits(path, why)) return std::nullopt;
    if (verb == "WM_AUTO_LOAD") {
        QFileInfo info(path);
        if (path.isEmpty() || !info.exists() || !info.isFile()) {
            refuse(why, "not an existing file: " + path);
            return std::nullopt;
        }
        return LocalRequest{LocalRequest::Kind::AutoLoad, info.absoluteFilePath()};
    }
    if (verb == "WM_FREEZE_SAVE") {
        // An empty path passes the checks above and is allowed only for this verb; it asks for an
        // automatic name.
        if (path.isEmpty()) return LocalRequest{LocalRequest::Kind::FreezeSave, {}};
        QFileInfo info(path);
        if (info.exists() && !info.isFile()) {
            refuse(why, "not a file name: " + path);
            return std::nullopt;
        }
        // A name that does not exist yet is accepted, as long as its folder exists.
        if (!info.absoluteDir().exists()) {
            refuse(why, "no such folder for: " + path);
            return std::nullopt;
        }
        return LocalRequest{LocalRequest::Kind::FreezeSave, info.absoluteFilePath()};
    }
    refuse(why, "unknown request");
    return std::nullopt;
}

QString localSocketPath(const QString& name) {
    const std::string folder = privateRuntimeFolder();
    if (folder.empty()) return {};
    return QString::fromStdString(folder) + '/' + name;
}

QByteArray sendLocalRequest(const QString& socketName, const QByteArray& line, int timeoutMs) {
    const QString path = localSocketPath(socketName);
    if (path.isEmpty()) return {};
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs)) return {};
    // Adds the newline that ends a request, unless the line already has one.
    socket.write(line.endsWith('\n') ? line : line + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return {};
    if (!socket.waitForReadyRead(timeoutMs)) return {};
    // Only the first answer line is used; trimming drops its line end, so a reply "1\n" returns
    // "1".
    QByteArray answer = socket.readLine().trimmed();
    socket.disconnectFromServer();
    return answer;
}

bool sendSavingNotice(const QString& path, int timeoutMs) {
    // The notice names a patient's file: it goes only where no other user can listen.
    const QString partner = localSocketPath(PartnerSocketName);
    // Without a private folder there is no address to use, so the notice is not sent.
    if (partner.isEmpty()) return false;
    QLocalSocket socket;
    socket.connectToServer(partner);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write("WM_SAVING " + path.toUtf8() + '\n');
    // True means only that the bytes left within the timeout; no answer is awaited.
    bool ok = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return ok;
}
