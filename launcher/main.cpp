// Ostrellan, the update launcher: checks the update list, brings the client up to date and
// starts it. No command line, no settings but its update address (ostrellan.htm beside it).
#include "CUpdaterApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    CUpdaterApp theApp;
    return theApp.InitInstance() ? qapp.exec() : 0;
}
