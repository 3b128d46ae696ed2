#pragma once
// "FTP Settings": server, path, port, user name and password of the Cytoscan's
// FTP server, and whether to use TLS. The password is shown masked and kept in
// the secret store, never in the settings file.

#include "core/cytoscan/FtpSettings.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;

class FtpSettingsDialog : public QDialog {
    Q_OBJECT
public:
    FtpSettingsDialog(const FtpSettings& settings, const std::string& password, QWidget* parent = nullptr);
    FtpSettings settings() const;
    std::string password() const;

private:
    FtpSettings base_;
    QLineEdit* server_;
    QLineEdit* path_;
    QSpinBox* port_;
    QLineEdit* user_;
    QLineEdit* password_;
    QCheckBox* tls_;
};
