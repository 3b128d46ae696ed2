/*
 * A form dialog for editing FTP settings and a password, prefilled from the values passed in.
 * settings() returns a copy of base_ with the edited fields written over it, so any fields the
 * form does not show keep the values the caller passed. The password is read separately through
 * password(). The owner reads both after exec() returns Accepted.
 */
#include "gui/cytoscan/FtpSettingsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

FtpSettingsDialog::FtpSettingsDialog(const FtpSettings& settings, const std::string& password,
                                     QWidget* parent)
    : QDialog(parent), base_(settings) {
    setObjectName("FTP Settings");
    setWindowTitle("FTP Settings");
    server_ = new QLineEdit(QString::fromStdString(settings.server));
    server_->setObjectName("server");
    server_->setPlaceholderText("cytoscan.local or 192.168.0.10");
    path_ = new QLineEdit(QString::fromStdString(settings.path));
    path_->setObjectName("path");
    port_ = new QSpinBox;
    port_->setObjectName("port");
    // QSpinBox clamps a stored port outside 1..65535 into that range.
    port_->setRange(1, 65535);
    port_->setValue(settings.port);
    user_ = new QLineEdit(QString::fromStdString(settings.username));
    user_->setObjectName("username");
    password_ = new QLineEdit(QString::fromStdString(password));
    password_->setObjectName("password");
    password_->setEchoMode(QLineEdit::Password);
    tls_ = new QCheckBox("Use TLS (FTPS) when the server offers it");
    tls_->setObjectName("ftps");
    tls_->setChecked(settings.tls);

    auto* form = new QFormLayout;
    form->addRow("&Server:", server_);
    form->addRow("P&ath:", path_);
    form->addRow("P&ort:", port_);
    form->addRow("&User name:", user_);
    form->addRow("Pass&word:", password_);
    form->addRow(tls_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

FtpSettings FtpSettingsDialog::settings() const {
    FtpSettings s = base_;
    // The server and user name are trimmed; the password on its own getter is not.
    s.server = server_->text().trimmed().toStdString();
    const QString path = path_->text().trimmed();
    // (assign of one character: GCC 12 warns wrongly about a literal here)
    if (path.isEmpty())
        s.path.assign(1, '/');
    else
        s.path = path.toStdString();
    s.port = port_->value();
    s.username = user_->text().trimmed().toStdString();
    s.tls = tls_->isChecked();
    return s;
}

std::string FtpSettingsDialog::password() const {
    return password_->text().toStdString();
}
