#include "app/CBasicApp.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("Orvalis");
    QApplication::setApplicationDisplayName("Orvalis");
    QApplication::setWindowIcon(QIcon(QApplication::applicationDirPath() + "/icons/orvalis.svg"));
    CBasicApp app;
    // Qt has taken its own options (-platform ...) out of the arguments.
    QStringList args = QApplication::arguments();
    args.removeFirst();
    if (!app.InitInstance(args)) return 1;
    int code = QApplication::exec();
    app.ExitInstance();
    return code;
}
