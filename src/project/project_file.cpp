#include "project/project_file.h"

#include <cmath>

#include "analysis/board_image.h"
#include "model/image_entry.h"
#include "model/ipp_limits.h"
#include "model/lenient_number.h"
#include "model/printf_format.h"
#include "project/atomic_file.h"
#include "project/text_encoding.h"

namespace kivo {

namespace {

// Headings as they stand in the file (UTF-8 here, CP932 on disk).
constexpr const char* kIppHeading = "//===== B 総数";
constexpr const char* kBlockHeading = "// B 番号";
constexpr const char* kCornersHeading = "// 四隅x,y";
constexpr const char* kGridHeading = "// オフセットx,y 付加サイズ x,y";
constexpr const char* kThresholdHeading = "// スレッショルド";
constexpr const char* kGammaHeading = "// ガンマ";
constexpr const char* kGameInfoHeading = "//===== ゲームインフォメーション";
constexpr const char* kListHeading = "//===== ファイルデータ";

struct GameText {
    const char* heading;
    const char* label;
    std::string GameInfo::*field;
};

// In file order; the numeric lines of handicap/komi and result/margin stand between date
// and comment.
const GameText kTextsBeforeNumbers[] = {
    {"// --- 対局者名（黒）", "対局者名（黒）", &GameInfo::blackPlayer},
    {"// --- 対局者名（白）", "対局者名（白）", &GameInfo::whitePlayer},
    {"// --- 場所", "場所", &GameInfo::place},
    {"// --- 対局日", "対局日", &GameInfo::date},
};
const GameText kTextsAfterNumbers[] = {
    {"// --- ゲームコメント", "ゲームコメント", &GameInfo::comment},
    {"// --- 棋戦名", "棋戦名", &GameInfo::eventName},
};
constexpr const char* kHandicapHeading = "// --- 手合、コミ";
constexpr const char* kResultHeading = "// --- 結果、石差";

bool isComment(const std::string& line) { return line.compare(0, 2, "//") == 0; }

std::vector<std::string> tabFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

int intField(const std::string& line, size_t index) {
    const std::vector<std::string> fields = tabFields(line);
    return index < fields.size() ? readLenientInt(fields[index]) : 0;
}

// A komi or a margin: points, far below this on any board. A value beyond it (or beyond a
// float) cannot be one and reads as 0, as text without digits does.
float pointsField(const std::string& line, size_t index) {
    constexpr double kMostPoints = 10000.0;
    const std::vector<std::string> fields = tabFields(line);
    const double value = index < fields.size() ? readLenientDouble(fields[index]) : 0.0;
    return std::fabs(value) <= kMostPoints ? static_cast<float>(value) : 0.0f;
}

// Reads the file line by line: LF or CR LF ends a line; CP932 is decoded per line so that
// an error can name it. At the end every read yields the empty line.
class LineReader {
public:
    explicit LineReader(const std::string& bytes) : bytes_(bytes) {}

    bool atEnd() const { return pos_ >= bytes_.size(); }
    int lineNumber() const { return lineNumber_; }
    // True once a line was asked for after the last one: the file ended early.
    bool pastEnd() const { return pastEnd_; }

    std::string next() {
        if (atEnd()) {
            pastEnd_ = true;
            return {};
        }
        size_t end = bytes_.find('\n', pos_);
        const size_t stop = end == std::string::npos ? bytes_.size() : end;
        std::string raw = bytes_.substr(pos_, stop - pos_);
        pos_ = end == std::string::npos ? bytes_.size() : end + 1;
        ++lineNumber_;
        if (!raw.empty() && raw.back() == '\r') {
            raw.pop_back();
        }
        std::optional<std::string> text = fromCp932(raw);
        if (!text) {
            throw ProjectFileError(std::to_string(lineNumber_) +
                                   " 行目が CP932 のテキストではありません");
        }
        return *text;
    }

    std::string nextValue() {
        while (true) {
            std::string line = next();
            if (!isComment(line)) {
                return line;
            }
        }
    }

private:
    const std::string& bytes_;
    size_t pos_ = 0;
    int lineNumber_ = 0;
    bool pastEnd_ = false;
};

// The values of an IPP block after its number. Values after the end of a cut-off file keep
// their defaults: an unset IPP, the default grid, thresholds and gamma.
void readIppValues(LineReader& reader, IppParams& ipp) {
    // Values the dialog and kivo-cli refuse are refused here too: the cells and the tests
    // computed from them would be nonsense, or overflow.
    auto refuse = [&reader](const std::string& what) {
        throw ProjectFileError(std::to_string(reader.lineNumber()) + " 行目: " + what);
    };
    // Far beyond any photograph; keeps every coordinate exact as a float and as an int.
    constexpr int kCornerLimit = 1000000;
    std::array<cv::Point2f, 4> corners;
    for (cv::Point2f& corner : corners) {
        const std::string line = reader.nextValue();
        if (reader.pastEnd()) return;
        const int x = intField(line, 0), y = intField(line, 1);
        if (x > kCornerLimit || x < -kCornerLimit || y > kCornerLimit || y < -kCornerLimit) {
            refuse(printfFormat("四隅の点 %d,%d は写真の範囲外です", x, y));
        }
        corner = cv::Point2f(static_cast<float>(x), static_cast<float>(y));
    }
    ipp.corners = corners;
    const std::string grid = reader.nextValue();
    if (reader.pastEnd()) return;
    ipp.offsetX = intField(grid, 0);
    ipp.offsetY = intField(grid, 1);
    ipp.addWidth = intField(grid, 2);
    ipp.addHeight = intField(grid, 3);
    if (!gridFits(ipp)) {
        refuse(printfFormat("オフセット %d,%d と付加サイズ %d,%d では格子が盤面画像に収まりません", ipp.offsetX,
                            ipp.offsetY, ipp.addWidth, ipp.addHeight));
    }
    const std::string thresholds = reader.nextValue();
    if (reader.pastEnd()) return;
    ipp.intrusionLevel = intField(thresholds, 0);
    ipp.blackLevel = intField(thresholds, 1);
    ipp.intrusionCount = intField(thresholds, 2);
    ipp.changeLevel = intField(thresholds, 3);
    for (const auto& [range, value] : {std::pair{kRangeA, ipp.intrusionCount}, std::pair{kRangeB, ipp.intrusionLevel},
                                       std::pair{kRangeC, ipp.changeLevel}, std::pair{kRangeD, ipp.blackLevel}}) {
        if (!range.holds(value)) {
            refuse(printfFormat("スレッショルド %c の値 %d は %d から %d の範囲外です", range.letter, value, range.low,
                                range.high));
        }
    }
    const int gamma = intField(reader.nextValue(), 0);
    if (reader.pastEnd()) return;
    if (gamma < kGammaLow || gamma > kGammaHigh) {
        refuse(printfFormat("ガンマ %d は %d から %d の範囲外です", gamma, kGammaLow, kGammaHigh));
    }
    ipp.setGamma(gamma);
}

IppBlock readIppBlock(LineReader& reader) {
    IppBlock block;
    block.number = intField(reader.nextValue(), 0);
    if (!IppTable::isValidIndex(block.number)) {
        throw ProjectFileError(std::to_string(reader.lineNumber()) + " 行目: IPP番号 " +
                               std::to_string(block.number) + " は 0 から 19 の範囲外です");
    }
    IppParams& ipp = block.params;
    readIppValues(reader, ipp);
    if (!ipp.isUnset()) {
        try {
            ipp.setCorners(ipp.corners);
        } catch (const cv::Exception&) {
            // Corners that span no area give no transform; the entry is then never used.
            ipp.transform.release();
        }
    }
    ipp.computeCells();
    return block;
}


// Collects the file in UTF-8 and converts every piece, so that an error names its field.
class FileBuilder {
public:
    void fixed(const std::string& text) { bytes_ += *toCp932(text); }

    void value(const std::string& text, const std::string& label) {
        if (text.find_first_of("\r\n") != std::string::npos) {
            throw ProjectFileError("「" + label + "」に改行が含まれているため保存できません");
        }
        const std::optional<std::string> encoded = toCp932(text);
        if (!encoded) {
            throw ProjectFileError("「" + label + "」に CP932 で表せない文字があるため保存できません");
        }
        bytes_ += *encoded;
        bytes_ += '\n';
    }

    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

void writeGameText(FileBuilder& out, const GameInfo& info, const GameText& text) {
    const std::string& value = info.*(text.field);
    if (isComment(value)) {
        throw ProjectFileError(std::string("「") + text.label +
                               "」が \"//\" で始まっているため保存できません");
    }
    out.fixed(std::string(text.heading) + "\n");
    out.value(value, text.label);
}

}  // namespace

ProjectFileContents parseProjectText(const std::string& bytes,
                                     const std::function<bool(const std::string&)>& photoExists) {
    LineReader reader(bytes);
    ProjectFileContents contents;

    const int count = intField(reader.nextValue(), 0);
    if (count > kIppCount) {
        throw ProjectFileError(std::to_string(reader.lineNumber()) + " 行目: IPPの総数 " +
                               std::to_string(count) + " が上限の 20 を超えています");
    }
    for (int i = 0; i < count; ++i) {
        contents.ipps.push_back(readIppBlock(reader));
    }

    GameInfo& info = contents.gameInfo;
    for (const GameText& text : kTextsBeforeNumbers) {
        info.*(text.field) = reader.nextValue();
    }
    const std::string handicap = reader.nextValue();
    info.handicap = intField(handicap, 0);
    info.komi = pointsField(handicap, 1);
    const std::string result = reader.nextValue();
    info.result = intField(result, 0);
    info.margin = pointsField(result, 1);
    for (const GameText& text : kTextsAfterNumbers) {
        info.*(text.field) = reader.nextValue();
    }

    // The first value line skips the list heading; inside the list nothing is skipped. After
    // the heading this program writes, the next line is the first list line even when it
    // begins with "//" (a USL line whose name starts with '/' can, once the lines above it
    // were left out).
    std::string line = reader.next();
    while (isComment(line) && line != kListHeading) line = reader.next();
    if (line == kListHeading) line = reader.next();
    contents.endedEarly = reader.pastEnd();
    contents.lastLine = reader.lineNumber();
    // A blank line inside the list (an editor's, or a CR alone) is passed over: the lines
    // after it are the project's all the same.
    while (true) {
        if (!line.empty()) {
            ImageEntry entry;
            try {
                entry.parseLine(line);
            } catch (const LineFormatError& error) {
                throw ProjectFileError(std::to_string(reader.lineNumber()) + " 行目: " + error.what());
            }
            if (isBareFileName(entry.fileName) && photoExists(entry.fileName)) {
                contents.lines.push_back(line);
            } else {
                contents.droppedPhotos.push_back(entry.fileName);
            }
            // Every list line ends with its line feed: one without it was cut off.
            if (reader.atEnd() && bytes.back() != '\n') contents.listCutAt = reader.lineNumber();
        }
        if (reader.atEnd()) {
            break;
        }
        line = reader.next();
    }
    return contents;
}

ProjectFileContents readProjectFile(const std::filesystem::path& file) {
    std::string bytes;
    {
        std::FILE* in = std::fopen(file.c_str(), "rb");
        if (!in) {
            throw ProjectFileError(file.string() + " を開けません");
        }
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
            bytes.append(buffer, n);
        }
        const bool failed = std::ferror(in);
        std::fclose(in);
        if (failed) {
            throw ProjectFileError(file.string() + " を読めません");
        }
    }
    const std::filesystem::path folder = file.parent_path();
    try {
        return parseProjectText(bytes, [&](const std::string& name) {
            std::error_code error;
            return std::filesystem::is_regular_file(folder / name, error);
        });
    } catch (const ProjectFileError& error) {
        throw ProjectFileError(file.string() + " の " + error.what());
    }
}

std::string formatProjectFile(const IppTable& table, const GameInfo& info,
                              const std::vector<std::string>& lines) {
    FileBuilder out;
    out.fixed(std::string("//===== ") + kAppBanner + " \n");
    out.fixed(std::string(kIppHeading) + "\n");
    int setCount = 0;
    for (const IppParams& entry : table.entries) {
        setCount += !entry.isUnset();
    }
    out.fixed(printfFormat("%d\n", setCount));
    for (int number = 0; number < kIppCount; ++number) {
        const IppParams& ipp = table.entries[static_cast<size_t>(number)];
        if (ipp.isUnset()) continue;
        out.fixed(std::string(kBlockHeading) + "\n" + printfFormat("%d\n", number));
        out.fixed(std::string(kCornersHeading) + "\n");
        for (const cv::Point2f& corner : ipp.corners) {
            out.fixed(printfFormat(" % d\t % d\n", static_cast<int>(corner.x), static_cast<int>(corner.y)));
        }
        out.fixed(std::string(kGridHeading) + "\n");
        out.fixed(printfFormat(" % d\t % d\t % d\t % d\n", ipp.offsetX, ipp.offsetY, ipp.addWidth,
                          ipp.addHeight));
        out.fixed(std::string(kThresholdHeading) + "\n");
        out.fixed(printfFormat(" % d\t % d\t % d\t % d\n", ipp.intrusionLevel, ipp.blackLevel,
                          ipp.intrusionCount, ipp.changeLevel));
        out.fixed(std::string(kGammaHeading) + "\n" + printfFormat(" %d\n", ipp.gamma));
    }

    out.fixed(std::string(kGameInfoHeading) + "\n");
    for (const GameText& text : kTextsBeforeNumbers) {
        writeGameText(out, info, text);
    }
    out.fixed(std::string(kHandicapHeading) + "\n" +
              printfFormat(" % d\t % f\n", info.handicap, static_cast<double>(info.komi)));
    out.fixed(std::string(kResultHeading) + "\n" +
              printfFormat(" % d\t % f\n", info.result, static_cast<double>(info.margin)));
    for (const GameText& text : kTextsAfterNumbers) {
        writeGameText(out, info, text);
    }

    out.fixed(std::string(kListHeading) + "\n");
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string label = "画像リスト " + std::to_string(i + 1) + " 行目";
        if (lines[i].empty()) {
            throw ProjectFileError("「" + label + "」が空のため保存できません");
        }
        out.value(lines[i], label);
    }
    return out.bytes();
}

void writeProjectFile(const std::filesystem::path& file, const IppTable& table,
                      const GameInfo& info, const std::vector<std::string>& lines) {
    writeFileAtomically(file, formatProjectFile(table, info, lines));
}

void applyIppBlocks(const std::vector<IppBlock>& blocks, IppTable& table) {
    table.reset();
    for (const IppBlock& block : blocks) {
        block.params.copyInto(table.at(block.number));
    }
}

}  // namespace kivo
