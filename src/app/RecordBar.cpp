/*
 * Builds a one-row bar holding the recording folder, the base name, a record check box and a
 * video/image trigger choice, and copies values between the bar and ShellSettings. toControls
 * fills the widgets from AppState and the settings, and fromControls reads them back. The "..."
 * button only emits browseRequested; the frame answers it by choosing a folder and refreshing the
 * bar.
 */
#include "app/RecordBar.h"

#include "app/ShellSettings.h"
#include "core/db/AppState.h"
#include "core/settings/SettingsStore.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

RecordBar::RecordBar(QWidget* parent) : QWidget(parent) {
    setObjectName("recordBar");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 4);
    row->addWidget(new QLabel("Folder:", this));
    folder_ = new QLineEdit(this);
    folder_->setObjectName("recordDir");
    // The folder field is read only, and its text is set only by toControls, from AppState's
    // recording folder.
    folder_->setReadOnly(true);
    folder_->setMinimumWidth(280);
    row->addWidget(folder_, 3);
    auto* browse = new QPushButton("...", this);
    browse->setObjectName("browseRecordDir");
    browse->setFixedWidth(32);
    row->addWidget(browse);
    row->addSpacing(12);
    row->addWidget(new QLabel("Base name:", this));
    baseName_ = new QLineEdit(this);
    baseName_->setObjectName("baseName");
    row->addWidget(baseName_, 1);
    row->addSpacing(12);
    record_ = new QCheckBox("Record", this);
    record_->setObjectName("direct2disc");
    record_->setToolTip("Record straight to disc");
    row->addWidget(record_);
    row->addSpacing(12);
    row->addWidget(new QLabel("Trigger:", this));
    video_ = new QRadioButton("Video", this);
    image_ = new QRadioButton("Image", this);
    video_->setObjectName("triggerVideo");
    image_->setObjectName("triggerImage");
    row->addWidget(video_);
    row->addWidget(image_);
    row->addStretch(1);
    connect(browse, &QPushButton::clicked, this, &RecordBar::browseRequested);
}

void RecordBar::toControls(const ShellSettings& s) {
    folder_->setText(QString::fromStdString(appState().recordDir));
    baseName_->setText(QString::fromStdString(s.baseName));
    record_->setChecked(s.direct2disc != 0);
    video_->setChecked(s.triggerMovie != 0);
    // Both radio buttons are set explicitly, so exactly one is checked: a nonzero triggerMovie
    // selects Video, and 0 selects Image.
    image_->setChecked(s.triggerMovie == 0);
}

void RecordBar::fromControls(ShellSettings& s) const {
    s.baseName = baseName_->text().toStdString();
    s.direct2disc = record_->isChecked() ? 1 : 0;
    // Only the Video button is read; an unchecked Video means Image.
    s.triggerMovie = video_->isChecked() ? 1 : 0;
    // The folder goes to AppState. The base name, record flag and trigger are written straight to
    // the settings file, so they persist without waiting for ShellSettings::save().
    setRecordDir(appState(), folder_->text().toStdString());
    settings().setString("directories", "basename", s.baseName);
    settings().setInt("Dynamic settings", "direct2disc", s.direct2disc);
    settings().setInt("Dynamic settings", "triggermovie", s.triggerMovie);
}
