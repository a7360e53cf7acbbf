// The screen tests run under Qt's offscreen platform: no display is needed.
#include <QApplication>
#include <gtest/gtest.h>

#include "app/file_safe_numbers.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kivo::useFileSafeNumbers();  // as the program does
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
