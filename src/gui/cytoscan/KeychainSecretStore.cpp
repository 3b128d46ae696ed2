/*
 * A secret store that keeps passwords in memory and also reads and writes the desktop keyring.
 * Both password and remember run the keyring jobs synchronously through runJob. A password found
 * in the keyring is cached in memory_, so later reads skip the keyring. The first keyring failure,
 * other than a missing entry, sets keyringFailed_, and the store uses memory alone for the rest of
 * the run.
 */
#include "gui/cytoscan/KeychainSecretStore.h"

#include "core/shell/Log.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {
const QString Service = QStringLiteral("Orvalis FTP");

// Runs a keychain job to its end; the job's own timeout bounds the wait.
bool runJob(QKeychain::Job& job) {
    // The job lives on the caller's stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    // The lambda captures loop and finished by reference, which is valid because exec() blocks
    // until it runs.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    // Without a keyring the job may finish inside start().
    if (!finished) loop.exec();
    // The job's error is read only once it has finished.
    return job.error() == QKeychain::NoError;
}
} // namespace

std::optional<std::string> KeychainSecretStore::password(const std::string& account) {
    if (auto held = memory_.password(account)) return held;
    if (keyringFailed_) return std::nullopt;
    QKeychain::ReadPasswordJob job(Service);
    job.setKey(QString::fromStdString(account));
    if (!runJob(job)) {
        // A missing entry means no password is stored, not that the keyring is absent, so the
        // keyring is still used afterwards.
        if (job.error() != QKeychain::EntryNotFound) {
            keyringFailed_ = true;
            logPrintf("ftp: no desktop keyring (%s); passwords are kept for this run only\n",
                      job.errorString().toUtf8().constData());
        }
        return std::nullopt;
    }
    const std::string found = job.textData().toStdString();
    memory_.remember(account, found);
    return found;
}

void KeychainSecretStore::remember(const std::string& account, const std::string& password) {
    // The password goes into memory first, so it stays available for the run even if the keyring
    // write fails.
    memory_.remember(account, password);
    if (keyringFailed_) return;
    QKeychain::WritePasswordJob job(Service);
    job.setKey(QString::fromStdString(account));
    job.setTextData(QString::fromStdString(password));
    if (!runJob(job)) {
        keyringFailed_ = true;
        logPrintf("ftp: no desktop keyring (%s); passwords are kept for this run only\n",
                  job.errorString().toUtf8().constData());
    }
}
