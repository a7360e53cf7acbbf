// kivo: the desktop program. Opens the project given on the command line, if any.
#include <QApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>
#include <cstdio>

#include "app/app_icon.h"
#include "app/main_frame.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program speaks Japanese whatever the system's language: Qt's own dialogs too.
    QTranslator qtTexts;
    if (qtTexts.load("qtbase_ja", QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTexts);
    }
    QApplication::setOrganizationName("KivoProject");
    QApplication::setApplicationName("kivo");
    QApplication::setWindowIcon(kivo::makeAppIcon());
    QSettings settings("KivoProject", "kivo");
    kivo::CMainFrame frame(settings);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1 && !frame.document().open(arguments[1].toStdString())) {
        std::fprintf(stderr, "kivo: %s を開けません\n", qPrintable(arguments[1]));
        return 1;
    }
    frame.show();
    return QApplication::exec();
}
