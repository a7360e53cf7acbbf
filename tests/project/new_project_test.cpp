/*
 * Checks how a folder of photographs becomes the list of a new project. A listing keeps the usable
 * JPEG names in natural order and remembers those it left out; one function turns it into project
 * lines and another into messages for the user. Real files are created in a temporary folder,
 * because the rules depend on what the file system returns.
 */
#include "project/new_project.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/test_paths.h"

namespace kivo {
namespace {

TEST(NewProjectTest, ListsJpegFilesInNaturalOrder) {
    const testing_support::TempFolder folder("listing");
    // The extension matches in any letter case, but .jpeg is not taken. The semicolon in a;b.jpg
    // would split the fields of a list line.
    for (const char* name : {"IMG_10.jpg", "IMG_9.JPG", "IMG_0100.jpg", "IMG_2.Jpg", "notes.txt",
                             "photo.jpeg", "photo.png", "a;b.jpg"}) {
        std::ofstream(folder.path() / name) << "x";
    }
    // A folder with a fitting name must not be listed as a photograph.
    std::filesystem::create_directory(folder.path() / "folder.jpg");
    // Digit runs compare as numbers, 2, 9, 10, 100; plain character order would put IMG_0100.jpg
    // first.
    EXPECT_EQ(listPhotos(folder.path()).names,
              (std::vector<std::string>{"IMG_2.Jpg", "IMG_9.JPG", "IMG_10.jpg", "IMG_0100.jpg"}));
    const std::vector<std::string> lines = newProjectLines(listPhotos(folder.path()));
    ASSERT_EQ(lines.size(), 4u);
    // A new line starts with the x mark and IPP number -1, which stands for no usable IPP yet.
    EXPECT_EQ(lines[0], " x   IMG_2.Jpg; -1;   ;");
    EXPECT_TRUE(listPhotos(folder.path() / "missing").names.empty());
}

TEST(NewProjectTest, NamesTheProjectFileCannotHoldAreLeftOutAndNamed) {
    const testing_support::TempFolder folder("names");
    // The first two names cannot be written in CP932, the next two would break the line format,
    // and the last is fine.
    for (const char* name : {"café.jpg", "\xff\xfe.jpg", "a;b.jpg", "line\nbreak.jpg", "碁盤.jpg"}) {
        std::ofstream(folder.path() / name) << "x";
    }
    const PhotoListing listing = listPhotos(folder.path());
    EXPECT_EQ(listing.names, std::vector<std::string>{"碁盤.jpg"});
    // Names are grouped by reason, so four left-out files give two messages.
    EXPECT_EQ(leftOutMessages(listing).size(), 2u);
    const std::string unencodable = leftOutMessages(listing)[0];
    EXPECT_EQ(unencodable.rfind("CP932 で表せない名前の画像を除外しました: ", 0), 0u) << unencodable;
    EXPECT_NE(unencodable.find("café.jpg"), std::string::npos);
    // Each byte that is not valid text is shown as a question mark, so the message itself stays
    // printable.
    EXPECT_NE(unencodable.find("??.jpg"), std::string::npos);
    const std::string unlistable = leftOutMessages(listing)[1];
    EXPECT_NE(unlistable.find("a;b.jpg"), std::string::npos);
    // The line break is shown as a space, which keeps the message on one line.
    EXPECT_NE(unlistable.find("line break.jpg"), std::string::npos);
    EXPECT_TRUE(leftOutMessages(listPhotos(folder.path() / "missing")).empty());
}

TEST(NewProjectTest, NaturalOrderEqualsPlainOrderForZeroPaddedNames) {
    EXPECT_TRUE(naturalLess("DSC00099.jpg", "DSC00100.jpg"));
    EXPECT_TRUE(naturalLess("a9", "a10"));
    EXPECT_FALSE(naturalLess("a10", "a9"));
    // 1 and 01 are equal as numbers, so a tie-break must put exactly one of them first.
    EXPECT_TRUE(naturalLess("a1", "a01") != naturalLess("a01", "a1"));  // still a total order
    EXPECT_TRUE(naturalLess("a", "a1"));
    // The second number does not fit into 64 bits, so digit runs must be compared without
    // converting them to a built-in integer.
    EXPECT_TRUE(naturalLess("P99999999999999999999.jpg", "P100000000000000000000.jpg"));
}

// The proposed file lies inside the folder and bears its name, without an extension.
TEST(NewProjectTest, FolderNameAndDocumentPath) {
    EXPECT_EQ(folderName("/home/go/games/g1"), "g1");
    EXPECT_EQ(folderName("g1"), "g1");
    EXPECT_EQ(proposedDocumentPath("/home/go/games/g1"), std::filesystem::path("/home/go/games/g1/g1"));
}

}  // namespace
}  // namespace kivo
