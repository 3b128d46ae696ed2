#pragma once
// The live view's three tool windows, modeless, each remembering its place in
// its settings section: the video controls ("fgip"), the big brightness
// slider ("fgip1") and the automatic brightness control ("flashcontroldlg").

#include <QDialog>
#include <QTimer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class QDoubleSpinBox;

class LiveToolWindow : public QDialog {
    Q_OBJECT
public:
    LiveToolWindow(QWidget* parent, const char* section, int left, int top, const QString& title);
    void writePosition() const;
    const char* section() const { return section_; }

private:
    const char* section_;
};

// The flash slider with its "Auto" box, shared by two of the windows.
class FlashControls : public QWidget {
    Q_OBJECT
public:
    explicit FlashControls(QWidget* parent);
    QSlider* slider() const { return slider_; }
    QCheckBox* autoBox() const { return auto_; }
    // Brings the slider and the box up to date with the controller.
    void refresh();

private:
    QSlider* slider_;
    QCheckBox* auto_;
    QLabel* value_;
};

class VideoControlsWindow : public LiveToolWindow {
    Q_OBJECT
public:
    explicit VideoControlsWindow(QWidget* parent);
    QSlider* whiteLevel() const { return white_; }
    QSlider* blackLevel() const { return black_; }

private:
    QSlider* addLevel(class QGridLayout* grid, int column, const QString& name, int max, int page, int value);
    FlashControls* flash_;
    QSlider* white_;
    QSlider* black_;
    QSlider *red_, *green_, *blue_;
    QLineEdit* fps_;
    QTimer refresh_;
};

class BrightnessWindow : public LiveToolWindow {
    Q_OBJECT
public:
    explicit BrightnessWindow(QWidget* parent);
    FlashControls* flash() const { return flash_; }

private:
    FlashControls* flash_;
    QTimer refresh_;
};

class AutoBrightnessWindow : public LiveToolWindow {
    Q_OBJECT
public:
    explicit AutoBrightnessWindow(QWidget* parent);
    // "Apply": the fields into the controller.
    void apply();
    // The fields from the controller.
    void fill();
    QString readings() const;

private:
    QSpinBox *target_, *goodErr_, *noTissue_, *min_, *max_, *lines_;
    QDoubleSpinBox *rc_, *gain_;
    QLabel *brightness_, *lastGood_, *flash_;
    int shownMax_ = -1;
    QTimer refresh_;
};
