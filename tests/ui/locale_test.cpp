// The project file and the SGF keep the decimal point under a locale with a decimal comma,
// as the desktop program runs once QApplication has taken the locale from the environment.
#include <clocale>
#include <gtest/gtest.h>

#include "app/file_safe_numbers.h"
#include "project/project_commands.h"
#include "support/session_fixture.h"

namespace kivo {
namespace {

using testing_support::readText;

// The komi as saved into the project, and as read back.
std::pair<std::string, float> saveAndReopen(testing_support::SessionFixture& f, const std::string& name) {
    const std::filesystem::path file = f.folder.path() / name;
    EXPECT_TRUE(saveProject(f.document, f.prompter, file));
    testing_support::SessionFixture reopened;
    std::filesystem::copy_file(f.folder.path() / "a.jpg", reopened.folder.path() / "a.jpg");
    std::filesystem::copy_file(file, reopened.folder.path() / name);
    EXPECT_TRUE(openProject(reopened.session, reopened.folder.path() / name));
    return {readText(file), reopened.session.document.gameInfo.komi};
}

TEST(LocaleTest, FilesKeepTheDecimalPointUnderACommaLocale) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
    testing_support::SessionFixture f;
    f.photo("a.jpg", {{72, 'B'}});
    f.setBaseIpp();
    f.lines({"{    a.jpg; 0; 1,  72,;", "}    a.jpg; 0; 0,;"});
    f.session.document.gameInfo.komi = 6.5f;

    // What the fault looked like: the comma locale in force writes a comma.
    const auto [commaText, commaKomi] = saveAndReopen(f, "comma.kbq");
    EXPECT_NE(commaText.find("6,500000"), std::string::npos);

    useFileSafeNumbers();
    const auto [text, komi] = saveAndReopen(f, "point.kbq");
    EXPECT_NE(text.find(" 6.500000"), std::string::npos);
    EXPECT_FLOAT_EQ(komi, 6.5f);
    ASSERT_EQ(exportSgfTo(f.session, f.folder.path() / "game.sgf"), SgfOutcome::Written);
    EXPECT_NE(readText(f.folder.path() / "game.sgf").find("KM[6.5]"), std::string::npos);
    std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
}  // namespace kivo
