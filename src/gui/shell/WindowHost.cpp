/*
 * Keeps two process-wide callbacks, installed by the set functions, through which windows are
 * shown and status panes are filled. Each callback is a function-local static, created on first
 * use. While a callback is unset, hostWindow shows the view as its own top-level window and
 * showStatusPane drops the text.
 */
#include "gui/shell/WindowHost.h"

#include <QWidget>

namespace {
std::function<void(QWidget*, const QString&)>& windowHost() {
    static std::function<void(QWidget*, const QString&)> host;
    return host;
}
std::function<void(int, const QString&)>& paneHost() {
    static std::function<void(int, const QString&)> host;
    return host;
}
} // namespace

void hostWindow(QWidget* view, const QString& title) {
    if (windowHost()) {
        windowHost()(view, title);
        return;
    }
    if (!title.isEmpty()) view->setWindowTitle(title);
    view->show();
    view->raise();
}

void setWindowHost(std::function<void(QWidget*, const QString&)> host) {
    windowHost() = std::move(host);
}

void showStatusPane(int index, const QString& text) {
    if (paneHost()) paneHost()(index, text);
}

void setStatusPaneHost(std::function<void(int, const QString&)> host) {
    paneHost() = std::move(host);
}
