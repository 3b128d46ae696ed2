#pragma once
// The floating "Status" box: nine lines of text other parts write progress to.

#include <QDialog>

#include <array>

class QLabel;

class StatusBox : public QDialog {
    Q_OBJECT
public:
    static constexpr int LineCount = 9;
    static constexpr int FirstLineId = 4350;

    explicit StatusBox(QWidget* parent);
    // `index` 0..8 (controls 4350..4358); other indices are ignored.
    void setLine(int index, const QString& text);
    QString line(int index) const;

    // Places the box at a saved position; a coordinate outside `area` falls back to 0.
    static QPoint clampedPosition(QPoint saved, QSize area);

private:
    std::array<QLabel*, LineCount> lines_{};
};
