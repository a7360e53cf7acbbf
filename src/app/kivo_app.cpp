// kivo: the desktop program. Opens the project given on the command line, if any.
#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QSettings>
#include <QTranslator>
#include <cstdio>
#include <exception>

#include "app/app_icon.h"
#include "app/file_safe_numbers.h"
#include "app/main_frame.h"

namespace {

// A failure inside a command is reported, not a crash: the project in memory stays usable
// and can still be saved.
class KivoApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            QMessageBox::warning(activeWindow(), "kivo", QString("処理を続けられません: ") + error.what());
            return false;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    KivoApplication app(argc, argv);
    kivo::useFileSafeNumbers();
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
