#include "app/CBasicApp.h"

#include <QApplication>
#include <QIcon>

#include <clocale>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    // Qt takes the C library's locale from the environment; the numbers the
    // program writes and reads in its files keep their decimal point.
    std::setlocale(LC_NUMERIC, "C");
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
