#pragma once
// How windows that other windows open (the dimension list, copies of an image)
// reach the main frame, and where an image view's live readings go. The
// desktop program installs both; without them a window shows on its own and
// readings go nowhere.

#include <QString>

#include <functional>

class QWidget;

// Shows `view` as a document window (or brings its window to the front).
void hostWindow(QWidget* view, const QString& title);
void setWindowHost(std::function<void(QWidget*, const QString&)> host);

// Status pane `index` (0..8) shows `text`.
void showStatusPane(int index, const QString& text);
void setStatusPaneHost(std::function<void(int, const QString&)> host);
