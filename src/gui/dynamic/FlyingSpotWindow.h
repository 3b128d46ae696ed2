#pragma once
// The modeless flying-spot window of a video view: the velocity that the
// view's selected dimension gives (its calibrated length x fps x 0.5) and the
// current frame's flying-spot value; in edit mode the value typed is stored
// for the frame shown. Its position is kept in "fspotdlg" ("left", "top").

#include <QDialog>

class CDidoRedDoc;
class QCheckBox;
class QLabel;
class QLineEdit;

class FlyingSpotWindow : public QDialog {
    Q_OBJECT
public:
    FlyingSpotWindow(CDidoRedDoc& doc, QWidget* parent);
    // The frame or the selected dimension changed.
    void refresh();
    QLabel* velocityLabel() const { return velocity_; }
    QLineEdit* valueEdit() const { return value_; }
    QCheckBox* editMode() const { return edit_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void store();
    CDidoRedDoc& doc_;
    QLabel* velocity_;
    QLineEdit* value_;
    QCheckBox* edit_;
};
