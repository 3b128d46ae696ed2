#pragma once
// Requests other programs send to a running Orvalis over the per-user local
// socket "LUMIVEX": one line "WM_AUTO_LOAD <path>" or "WM_FREEZE_SAVE [<path>]",
// answered with "1" or "0". After a save the program sends "WM_SAVING <path>"
// to the socket "QLNVhomepage" when a partner listens there.

#include <QString>

#include <optional>

inline constexpr const char* MainSocketName = "LUMIVEX";
inline constexpr const char* PartnerSocketName = "QLNVhomepage";
inline constexpr int MaxRequestPathBytes = 260;

struct LocalRequest {
    enum class Kind { AutoLoad, FreezeSave };
    Kind kind;
    QString path; // empty: freeze and save under an automatic name
};

// The per-user address of a socket name, inside the user's private runtime
// folder (never a name in a shared folder); empty when there is no such folder.
QString localSocketPath(const QString& name);

// Parses and checks one request line. Loading needs an existing regular file;
// a freeze-save name must lie in an existing folder and not name anything but
// a regular file. Paths longer than 260 bytes are refused. Returns nothing and
// sets `why` for anything else.
std::optional<LocalRequest> parseLocalRequest(const QByteArray& line, QString* why = nullptr);

// Tells a listening partner that `path` was saved; quietly does nothing when
// no one listens. Waits at most `timeoutMs` for the connection.
bool sendSavingNotice(const QString& path, int timeoutMs = 200);

// Sends one request line to a running program and returns its answer ("1"/"0"),
// or an empty text when none runs.
QByteArray sendLocalRequest(const QString& socketName, const QByteArray& line, int timeoutMs = 2000);
