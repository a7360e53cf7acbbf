// The save dialogs as a user types into them: the extension is added before the question
// about replacing a file, so the question covers the file that would be written.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/qt_file_dialogs.h"
#include "support/test_paths.h"

namespace kivo {
namespace {

struct SaveCase {
    const char* typed;
    bool asksToReplace;  // game.sgf exists beforehand
    const char* chosen;  // file name the dialog gives, "" for none
};

TEST(SaveDialogTest, TypedNamesGetTheExtensionBeforeTheReplaceQuestion) {
    testing_support::TempFolder folder("save-dialog");
    std::ofstream(folder.path() / "game.sgf") << "old";
    const SaveCase cases[] = {{"game", true, ""}, {"game.SGF", false, "game.SGF"}, {"other", false, "other.sgf"}};
    for (const SaveCase& c : cases) {
        bool asked = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setFocus();
            name->setText(c.typed);  // typed keys would meet the dialog's completer popup
            // The replace question, if any, is answered No; then the dialog is left.
            QTimer::singleShot(0, dialog, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    asked = box->text().contains("game.sgf");
                    QTest::keyClick(box, Qt::Key_Escape);
                }
                if (auto* still = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) still->reject();
            });
            QTest::keyClick(name, Qt::Key_Return);
        });
        QtFileDialogs dialogs(nullptr);
        const std::optional<std::filesystem::path> chosen = dialogs.chooseSgfToSave(folder.path() / "proposed.sgf");
        EXPECT_EQ(asked, c.asksToReplace) << c.typed;
        EXPECT_EQ(chosen ? chosen->filename().string() : std::string(), c.chosen) << c.typed;
    }
}

}  // namespace
}  // namespace kivo
