#pragma once
// The record bar: where recordings go (folder and base name), whether the
// "Record" button writes straight to disc, and what the trigger makes.

#include <QWidget>

class QLineEdit;
class QCheckBox;
class QRadioButton;
struct ShellSettings;

class RecordBar : public QWidget {
    Q_OBJECT
public:
    explicit RecordBar(QWidget* parent);

    // Shows the values in the controls.
    void toControls(const ShellSettings& s);
    // Reads the controls back into the values and writes them to the settings file.
    void fromControls(ShellSettings& s) const;

signals:
    // The "..." button (ShellCmd::RecordFolderBrowse).
    void browseRequested();

private:
    QLineEdit* folder_;   // 4311
    QLineEdit* baseName_; // 4309
    QCheckBox* record_;   // 4110
    QRadioButton* video_; // 4406
    QRadioButton* image_; // 4215
};
