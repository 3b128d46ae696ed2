/*
 * Builds a tool-window dialog of nine stacked labels, named status4350 to status4358 from
 * FirstLineId, which other code fills by index. Out-of-range indices are ignored by setLine and
 * read as an empty string by line().
 */
#include "app/StatusBox.h"

#include <QLabel>
#include <QVBoxLayout>

StatusBox::StatusBox(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setWindowTitle("Status");
    setObjectName("statusBox");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(2);
    for (int i = 0; i < LineCount; ++i) {
        lines_[size_t(i)] = new QLabel(this);
        lines_[size_t(i)]->setObjectName(QString("status%1").arg(FirstLineId + i));
        lines_[size_t(i)]->setMinimumWidth(220);
        layout->addWidget(lines_[size_t(i)]);
    }
}

void StatusBox::setLine(int index, const QString& text) {
    if (index >= 0 && index < LineCount) lines_[size_t(index)]->setText(text);
}

QString StatusBox::line(int index) const {
    return index >= 0 && index < LineCount ? lines_[size_t(index)]->text() : QString();
}

// Each coordinate is checked on its own: a saved (1500, 300) in a 1280x1024 area gives (0, 300).
QPoint StatusBox::clampedPosition(QPoint saved, QSize area) {
    return QPoint(saved.x() > area.width() ? 0 : saved.x(), saved.y() > area.height() ? 0 : saved.y());
}
