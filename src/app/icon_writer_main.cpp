// kivo-icons OUT_FOLDER: writes the program's icon into OUT_FOLDER/hicolor/SIZExSIZE/apps/kivo.png
// at the sizes desktops look for, for the package.
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <cstdio>

#include "app/app_icon.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kivo-icons OUT_FOLDER\n");
        return 2;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QString("%1/hicolor/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        if (!QDir().mkpath(folder) || !kivo::drawAppIcon(size).save(folder + "/kivo.png", "PNG")) {
            std::fprintf(stderr, "kivo-icons: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
