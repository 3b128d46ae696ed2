#pragma once
// Listens on the per-user local socket for the requests of other programs
// (auto load, freeze and save) and hands the checked ones to the main frame.

#include "gui/shell/LocalRequests.h"

#include <QObject>

#include <functional>

class QLocalServer;
class QLocalSocket;

class LocalRequestServer : public QObject {
    Q_OBJECT
public:
    // `handler` runs a checked request and returns whether it was taken.
    LocalRequestServer(QObject* parent, std::function<bool(const LocalRequest&)> handler);
    // False when another running program already holds the name.
    bool listen(const QString& name = MainSocketName);
    QString serverName() const;

private:
    void onConnection();
    void serve(QLocalSocket* socket);

    QLocalServer* server_;
    std::function<bool(const LocalRequest&)> handler_;
};
