#pragma once
// FTP passwords in the desktop keyring (QtKeychain: Secret Service, KWallet).
// Where no keyring runs (a bare X session, CI) a password lives in memory for
// the run only. It is never written to the settings file.

#include "core/cytoscan/FtpSettings.h"

class KeychainSecretStore : public SecretStore {
public:
    std::optional<std::string> password(const std::string& account) override;
    void remember(const std::string& account, const std::string& password) override;

private:
    MemorySecretStore memory_;
    bool keyringFailed_ = false; // stop asking a keyring that is not there
};
