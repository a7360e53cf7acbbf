/*
 * Runs the kivo-cli subcommands: runSubcommand looks the name up in a static table, parses the
 * words against that entry's options and calls its handler, whose return value is the exit status.
 * A handler opens or creates a CliProject, works on its in-memory list and document, and saves or
 * exports at the end. Saving commands take the project's lock first and hold it until the
 * CliProject goes. Refusals travel as exceptions, UsageError for wrong usage and InputError for
 * bad input or a refused operation, so a throw before save() leaves the project file as it was.
 * LiveRecorder wraps the same steps for watch and live, repeating them for each batch of
 * photographs that arrives.
 */
#include "cli/cli_commands.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>

#include "analysis/board_image.h"
#include "analysis/photo_header.h"
#include "cli/cli_arguments.h"
#include "cli/console_prompter.h"
#include "cli/live_source.h"
#include "cli/output_target.h"
#include "cli/watch_loop.h"
#include "detection/board_detection.h"
#include "detection/board_search_text.h"
#include "detection/line_board.h"
#include "display/position_display.h"
#include "document/line_derivation.h"
#include "ipp_setup/base_proposal.h"
#include "ipp_setup/ipp_commands.h"
#include "live/folder_watch.h"
#include "live/live_follower.h"
#include "model/ipp_limits.h"
#include "model/list_summary.h"
#include "moves/game_range.h"
#include "moves/select_processing.h"
#include "project/atomic_file.h"
#include "project/new_project.h"
#include "project/project_commands.h"
#include "project/project_lock.h"
#include "recording/auto_recording.h"
#include "recording/photo_reading.h"
#include "video/frame_extraction.h"

namespace kivo::cli {

namespace {

namespace fs = std::filesystem;

// The IPP and game-range commands are written for a screen: the batch tool gives them memory
// ones.
struct MemoryScreens {
    // Members are built in the order they are declared, not in the order of this list: session
    // stands last so that windows and surface exist when it is given them, and so that it is
    // destroyed before them.
    MemoryScreens(Document& document, Prompter& prompter) : session(document, prompter, windows, surface) {}
    MemoryBoardWindows windows;
    MemoryViewSurface surface;
    Session session;
};

// A project opened without a screen.
struct CliProject {
    // list is declared before document because the document is constructed on it; swapping the two
    // members would hand over a list that does not exist yet.
    CliProject() : document(list) {}

    // For a command that saves: the project's lock is taken before it is read, so no other
    // writer's save falls between this read and this save. force: a save may go over a
    // project some of whose photographs were not found.
    void openToSave(const fs::path& path, bool force) {
        // Kept for save(), which runs much later and decides by it whether an incompletely opened
        // project may be written. No other function sets it.
        overwriteMissing = force;
        // The path is normalised just as open() does for file, so the lock is taken on the same
        // path that save() will write.
        takeLock(fs::absolute(path).lexically_normal());
        open(path);
    }
    // Reads the project without a lock, which suits commands that do not save it, such as export
    // and status; a command that saves goes through openToSave. The failure of openDocument, which
    // is given the prompter, becomes an InputError so that the command ends there.
    void open(const fs::path& path) {
        file = fs::absolute(path).lexically_normal();
        if (!fs::is_regular_file(file)) throw InputError("プロジェクトファイルがありません: " + path.string());
        if (!openDocument(document, prompter, file)) throw InputError("");
    }
    // Turns a lock failure into the InputError the subcommands report. It is called apart from
    // openToSave where the project file may not exist yet, by createProject and LiveRecorder, so
    // the name is already held while the project is built in memory.
    void takeLock(const fs::path& project) {
        try {
            lock = ProjectLock::take(project);
        } catch (const ProjectLockError& error) {
            throw InputError(error.what());
        }
    }
    // Both refusals protect lines that the project on disk may still hold but the list in memory
    // does not: writing would make the loss permanent. They depend on what was noted at opening,
    // and --force lifts both through overwriteMissing.
    void save() {
        if (document.missingOnOpen > 0 && !overwriteMissing) {
            throw InputError(file.string() + " を保存しません: 見つからない画像の行が失われます "
                             "(画像を戻すか、それでよければ --force)");
        }
        if (document.listCutOnOpen && !overwriteMissing) {
            throw InputError(file.string() + " を保存しません: 途中で途切れた一覧を書き込むことになります "
                             "(元のファイルを戻すか、それでよければ --force)");
        }
        if (!saveProject(document, prompter, file)) throw InputError("");
    }
    // The common precondition of select, record, derive, range and export. It is checked at their
    // start, before the list or the document is changed.
    void requireBaseIpp() {
        if (!document.ippTable.baseIsSet()) throw InputError(kNoBaseIppMessage);
    }
    // Lines count from 0, so a project of 40 lines takes 0 to 39. An empty list refuses every
    // number, and text that is not a number is left to parseInt.
    int lineArgument(const std::string& text, const char* what) {
        const int line = parseInt(text, what);
        if (line < 0 || line >= list.count()) {
            throw InputError(std::string(what) + " " + text + " は 0 から " +
                             std::to_string(list.count() - 1) + " の範囲外です");
        }
        return line;
    }
    // The indices come out in ascending order. deriveAll relies on that to take the element before
    // as the previous SEL line, and setRange to take the first and last elements as the default
    // range.
    std::vector<int> selLines() const {
        std::vector<int> lines;
        for (int i = 0; i < list.count(); ++i) {
            if (isSelLine(list.text(i))) lines.push_back(i);
        }
        return lines;
    }
    // The project file and the photographs of its lines: never written over by an output.
    std::vector<fs::path> ownFiles() const {
        // Lines for which entryAt gives no image are passed over; the project file itself is in
        // the result even when the list is empty. The list is read anew on each call, so the
        // answer follows lines added since.
        std::vector<fs::path> files{file};
        for (int i = 0; i < list.count(); ++i) {
            if (const std::optional<ImageEntry> entry = document.entryAt(i)) {
                files.push_back(document.photoFolder / entry->fileName);
            }
        }
        return files;
    }
    // Runs a command and reports whether it refused (showed a message).
    bool refused(const std::function<void()>& command) {
        // The screen commands return nothing, so the number of messages in prompter.shown is the
        // sign of a refusal: 2 before and 3 after means refused. A message of any kind shown by
        // the command counts, so only commands that stay silent on success may be run through
        // here.
        const size_t before = prompter.shown.size();
        command();
        return prompter.shown.size() != before;
    }

    // The session of the commands that need a screen, made when the first of them runs.
    Session& session() {
        // Commands that need no Session, such as status or derive, do not pay for one. Once made
        // it is kept, so later commands of the same run share one session and its state.
        if (!screens) screens = std::make_unique<MemoryScreens>(document, prompter);
        return screens->session;
    }

    // The order of the members matters: document is built on list, and screens is given document
    // and prompter, so screens must come after them to be destroyed before them.
    MemoryLineList list;
    Document document;
    ConsolePrompter prompter;
    std::unique_ptr<MemoryScreens> screens;
    fs::path file;
    bool overwriteMissing = false;
    ProjectLock lock;
};

// What the ipp subcommand asks for, checked before any command runs.
struct IppSettings {
    // Stays at its zero points while detect is set, until detectCorners fills it. Nothing may
    // straighten with it or check the grid before then.
    std::array<cv::Point2f, 4> corners;  // found on the photograph when detect is set
    bool detect = false;
    std::optional<std::vector<int>> thresholds;  // A, B, C, D
    std::optional<int> gamma;
    std::optional<std::vector<int>> offset;
    std::optional<std::vector<int>> add;

    // Options that were not given leave the IPP's own values alone, so changing only the corners
    // of an existing IPP keeps its thresholds, gamma and offsets. Corners are written without a
    // condition and so must be known by now. The cells are computed last, after all the values
    // above are in place.
    void applyTo(IppParams& ipp) const {
        ipp.setCorners(corners);
        if (thresholds) {
            ipp.intrusionCount = (*thresholds)[0];
            ipp.intrusionLevel = (*thresholds)[1];
            ipp.changeLevel = (*thresholds)[2];
            ipp.blackLevel = (*thresholds)[3];
        }
        if (gamma) ipp.setGamma(*gamma);
        if (offset) {
            ipp.offsetX = (*offset)[0];
            ipp.offsetY = (*offset)[1];
        }
        if (add) {
            ipp.addWidth = (*add)[0];
            ipp.addHeight = (*add)[1];
        }
        ipp.computeCells();
    }
};

// The grid must fit the board image with the offsets and widths asked for.
void checkGridFits(const IppSettings& settings) {
    // The settings are tried on a scratch IPP, so a bad grid is refused before any project is
    // changed. OpenCV reports its failures by throwing cv::Exception, which is turned into a
    // message that names the corners' source: the photograph or --corners.
    IppParams trial;
    try {
        settings.applyTo(trial);
    } catch (const cv::Exception&) {
        throw InputError(settings.detect ? "検出した四隅から透視変換を求められません"
                                         : "--corners の4点から透視変換を求められません");
    }
    if (!gridFits(trial)) {
        throw InputError("--offset と --add ではグリッドが盤面画像 (684 x 684) からはみ出すか、"
                         "升目が 2 ピクセル未満になります");
    }
}

// Without --corners the corners are found on the photograph later (detect).
IppSettings readIppSettings(const Arguments& arguments) {
    // Each option is checked as it is read, before a project is opened, so a mistyped number costs
    // neither a lock nor a long run. Options that are absent stay empty, and applyTo then skips
    // them.
    IppSettings settings;
    settings.detect = arguments.corners().empty();
    if (!settings.detect) settings.corners = parseCorners(arguments.corners());
    if (const auto text = arguments.value("--thresholds")) {
        settings.thresholds = parseInts(*text, 4, "--thresholds");
        // Same order as the numbers in --thresholds and as applyTo reads them: index 0 is A and
        // index 3 is D. The three places must change together.
        const ValueRange ranges[] = {kRangeA, kRangeB, kRangeC, kRangeD};
        for (size_t i = 0; i < 4; ++i) {
            const int value = (*settings.thresholds)[i];
            if (!ranges[i].holds(value)) {
                throw InputError(std::string("しきい値 ") + ranges[i].letter + " (" + std::to_string(value) +
                                 ") は " + std::to_string(ranges[i].low) + " から " +
                                 std::to_string(ranges[i].high) + " の範囲で指定してください");
            }
        }
    }
    if (const auto text = arguments.value("--gamma")) {
        settings.gamma = parseInt(*text, "--gamma");
        if (*settings.gamma < kGammaLow || *settings.gamma > kGammaHigh) {
            throw InputError("ガンマ (" + *text + ") は 1 から 300 の範囲で指定してください");
        }
    }
    if (const auto text = arguments.value("--offset")) settings.offset = parseInts(*text, 2, "--offset");
    if (const auto text = arguments.value("--add")) settings.add = parseInts(*text, 2, "--add");
    // With detection the corners are still unset here and the check would judge the wrong points;
    // detectCorners makes the same check once it has found them.
    if (!settings.detect) checkGridFits(settings);
    return settings;
}

// Answers the IPP commands as a user who typed the settings and pressed OK would: it writes them
// into the session's working IPP and accepts at once. The ran flag tells setIpp whether the
// command got as far as opening the dialog or refused before it.
class PresetIppDialog : public IppDialog {
public:
    explicit PresetIppDialog(const IppSettings& settings) : settings_(settings) {}
    bool run(Session& session, IppDialogMode) override {
        ran = true;
        settings_.applyTo(session.ippEditing.workIpp);
        return true;
    }
    bool ran = false;

private:
    // A reference, not a copy: the settings must outlive the dialog. In setIpp both are local to
    // the same call, with the settings there first.
    const IppSettings& settings_;
};

// A progress bar on standard error, redrawn in place ("[####      ] 12/40").
void showProgressBar(int done, int total) {
    const int width = 30;
    // Integer share of the 30 cells: 12 of 40 gives 12 * 30 / 40 = 9. A count beyond the total is
    // held at a full bar, since a longer one would make the number of spaces below negative, and a
    // total of 0 shows a full bar without dividing by it.
    const int filled = total > 0 ? std::min(done, total) * width / total : width;
    // The carriage return puts the next drawing over this one, and no newline is written, so
    // whoever draws the bar must end the line after the last step.
    std::cerr << "\r[" << std::string(static_cast<size_t>(filled), '#')
              << std::string(static_cast<size_t>(width - filled), ' ') << "] " << done << "/" << total << std::flush;
}

// Shows a run's progress on two streams: the text lines on standard output, the bar on standard
// error. The bar is drawn only when standard error is a terminal, so a log file gets no carriage
// returns or escape codes.
class ConsoleSelectHost : public RunHost {
public:
    explicit ConsoleSelectHost(int total) : total_(total), bar_(::isatty(2) == 1) {}
    ~ConsoleSelectHost() override {
        // Ends the line the bar was drawn on, so that what follows does not continue behind it.
        // Nothing is written when no bar was ever drawn.
        if (bar_ && done_ > 0) std::cerr << "\n";
    }
    void appendProgress(const std::string& line) override {
        // On a terminal both streams share the screen: the bar's line is erased first, or the text
        // would land on top of it and leave its tail showing. The next pumpMessages draws the bar
        // again below.
        if (bar_ && done_ > 0) std::cerr << "\r\033[K";
        std::cout << line << std::endl;
    }
    void pumpMessages() override {
        // The count of calls is the bar's position, so the total given to the constructor has to
        // match the number of times the run calls this.
        ++done_;
        if (bar_) showProgressBar(done_, total_);
    }
    // There is no cancel button here, so the host itself does not ask a run to stop; a stopped
    // result comes from the run's own reasons.
    bool abortRequested() const override { return false; }

private:
    int total_;
    bool bar_;
    int done_ = 0;
};

// Counts the moves in the written file rather than trusting the exporter's view. A move is a
// semicolon followed directly by B[ or W[, so ";B[pd];W[dd]" counts 2 while a setup property such
// as AB[ counts nothing. A file that cannot be opened gives 0.
int countSgfMoves(const fs::path& sgf) {
    std::ifstream in(sgf, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    int moves = 0;
    // Written as i + 2 < size, not i < size - 2: the size is unsigned and the subtraction would
    // wrap round to a huge number for a file shorter than two bytes.
    for (size_t i = 0; i + 2 < content.size(); ++i) {
        moves += content[i] == ';' && (content[i + 1] == 'B' || content[i + 1] == 'W') && content[i + 2] == '[';
    }
    return moves;
}

// Turns a problem with an output's place into a refusal. ownFiles are the paths the output must
// not replace, the photographs above all, since a mistyped -o could otherwise destroy one.
void requireWritable(const std::string& what, const fs::path& target, const std::vector<fs::path>& ownFiles) {
    if (const std::optional<std::string> problem = outputTargetProblem(what, target, ownFiles)) throw InputError(*problem);
}

// The review list is written after the whole run: where it goes is checked before.
void requireReviewWritable(const fs::path& target, const std::vector<fs::path>& ownFiles) {
    if (const std::optional<std::string> problem = outputPlaceProblem("--review", target)) throw InputError(*problem);
    requireWritable("--review", target, ownFiles);
}

// --- the subcommands ---------------------------------------------------------------

// Where a new project of folder goes: the given file, or the folder's name beside the photographs.
struct NewProjectPlace {
    fs::path folder;
    fs::path file;
    std::vector<fs::path> photos;  // the folder's photographs, which nothing may write over

    // Serves the checks made before a project is open, when CliProject::ownFiles has no lines to
    // go by. createProject passes the photographs alone instead, because there the project file is
    // the very target being checked.
    std::vector<fs::path> ownFiles() const {
        std::vector<fs::path> files = photos;
        files.push_back(file);
        return files;
    }
};

// Works out and checks the paths without writing anything. The folder comparison resolves links
// and dots on both sides with weakly_canonical, which also takes a file that does not exist yet,
// so another spelling of the same folder is accepted.
NewProjectPlace placeNewProject(const fs::path& folder, const std::optional<std::string>& target) {
    if (!fs::is_directory(folder)) throw InputError("フォルダがありません: " + folder.string());
    NewProjectPlace place;
    const fs::path absolute = fs::absolute(folder).lexically_normal();
    // A folder given as "game1/" still ends in a slash after normalising and has no file name; its
    // parent path is the same folder without the slash. Without this step the folder's path would
    // differ with the way it was typed.
    place.folder = absolute.has_filename() ? absolute : absolute.parent_path();
    place.file = target ? fs::path(*target) : place.folder / (folderName(place.folder.string()) + ".kbq");
    // A project finds its photographs in its own folder.
    if (fs::weakly_canonical(fs::absolute(place.file)).parent_path() != fs::weakly_canonical(place.folder)) {
        throw InputError("プロジェクトファイルは写真と同じフォルダ (" + place.folder.string() + ") に置いてください");
    }
    for (const std::string& name : listPhotos(place.folder).names) place.photos.push_back(place.folder / name);
    return place;
}

// The new project in memory; saved by the caller once it holds what the command makes.
void createProject(CliProject& project, const NewProjectPlace& place, bool force) {
    // The order keeps an existing project from being lost: the target is checked, then locked, and
    // only under the lock is it tested for existence, so a file that another lock holder has just
    // saved is seen. Here force means overwriting that file; it does not set overwriteMissing.
    requireWritable("--project", place.file, place.photos);
    project.takeLock(place.file);
    if (fs::exists(place.file) && !force) {
        throw InputError(place.file.string() + " は既にあります (上書きするには --force)");
    }
    newDocument(project.document, project.prompter, place.folder);
    if (project.list.empty()) throw InputError(place.folder.string() + " に写真 (*.jpg) がありません");
    // Set last, after every refusal: save() writes to this path, and until now the project has
    // none.
    project.file = place.file;
}

// Corners that cannot straighten a board give an empty game later: refused here, against
// the size of the photograph the IPP is set on.
void refuseBadCorners(const CliProject& project, const IppSettings& settings) {
    // Judges the photograph of the current line, so the caller must select the line first, as
    // setIpp does. A line without an image entry has no photograph to measure and is let through.
    const std::optional<ImageEntry> entry = project.document.entryAt(project.list.current());
    if (!entry) return;
    // The header gives the size without decoding. Only when it gives none is the whole photograph
    // loaded, so a picture that can be decoded is not refused merely because its header could not
    // be read.
    std::optional<cv::Size> size = claimedPhotoSize(project.document.photoFolder / entry->fileName);
    if (!size) {
        const cv::Mat photo = loadPhoto(project.document.photoFolder, entry->fileName);
        if (!photo.empty()) size = photo.size();
    }
    if (!size) throw InputError(entry->fileName + " を読み込めません");
    if (const std::optional<std::string> problem = cornersProblem(settings.corners, *size)) {
        throw InputError("--corners: " + *problem);
    }
}

// The corners found on the photograph of the current line, shown, in the round of the
// IPP the line has (a board found again keeps its orientation).
void detectCorners(CliProject& project, IppSettings& settings) {
    // Like refuseBadCorners, this goes by the current line. The results are written into settings
    // only after a board was found whole; a failure throws and leaves the corners as they were,
    // which lets findBaseCorners call it again for the next photograph.
    const int line = project.list.current();
    const std::optional<BoardSearch> search = searchBoardOnLine(project.document, line);
    if (!search) throw InputError("写真を読み込めません");
    const std::optional<DetectedBoard>& board = search->board;
    if (!board) throw InputError(noBoardMessage(*search));
    // An IPP's corners lie on the photograph: a cut board is for the user to frame again.
    if (board->cut.any()) throw InputError(cutSidesNote(board->cut));
    settings.corners = board->corners;
    const std::optional<ImageEntry> entry = project.document.entryAt(line);
    const IppParams* own = entry ? project.document.ippTable.usable(entry->ippIndex) : nullptr;
    if (own) settings.corners = inRoundOf(board->corners, own->corners);
    std::cout << "盤を検出しました: " << formatCorners(settings.corners) << " (確かさ " << std::fixed << std::setprecision(2)
              << board->confidence << ")" << std::defaultfloat << std::endl;
    // The grid check that readIppSettings put off, now that there are real corners to try the
    // offsets and widths on.
    checkGridFits(settings);
}

// Without corners given, the base IPP's board is sought on the first photographs in turn: the
// first of a folder may show a hand over the board, or a crowded board seen from beside that
// the next photograph shows plainly. Each one passed over is said; where none of them shows a
// board, the first one's reason stands.
void findBaseCorners(CliProject& project, IppSettings& settings) {
    // A folder with fewer photographs than the limit is searched to its end: with 4 photographs, 4
    // are tried.
    const int tried = std::min(project.list.count(), kBoardSoughtPhotographs);
    std::optional<std::string> firstProblem;
    for (int line = 0; line < tried; ++line) {
        project.list.select(line);
        try {
            detectCorners(project, settings);
            settings.detect = false;
            return;
        } catch (const InputError& error) {
            if (!firstProblem) firstProblem = error.what();
            const std::optional<ImageEntry> entry = project.document.entryAt(line);
            // The promise to try the next photograph is left out on the last one tried, where the
            // throw below reports instead.
            if (line + 1 < tried && entry) std::cout << entry->fileName << ": " << error.what() << "。次の写真で探します" << std::endl;
        }
    }
    throw InputError(firstProblem.value_or("写真を読み込めません"));
}

// Sets the base IPP or an additional one. It is additional only when a base exists and a line is
// given; a line without a base sets the base from that line's photograph, which LiveRecorder
// relies on. settings is taken by value because detection writes the found corners into it, and
// the caller's copy must stay as it was.
void setIpp(CliProject& project, IppSettings settings, const std::optional<std::string>& line) {
    const bool additional = project.document.ippTable.baseIsSet() && line;
    // Comes first because the steps below, detection, the corner check and the IPP command, go by
    // the list's current line.
    project.list.select(line ? project.lineArgument(*line, "--line") : 0);
    if (settings.detect) detectCorners(project, settings);
    refuseBadCorners(project, settings);
    PresetIppDialog dialog(settings);
    if (additional) setAdditionalIpp(project.session(), dialog);
    else setBaseIpp(project.session(), dialog);
    // The commands report nothing back. A dialog that was not run means the command refused before
    // asking for settings, so no IPP was set and the caller must not go on to save.
    if (!dialog.ran) throw InputError("");
}

SelectCounts selectFrom(CliProject& project, int from) {
    project.requireBaseIpp();
    // The run takes no line argument: it starts from the list's current line, so the selection is
    // what carries from.
    project.list.select(from);
    ConsoleSelectHost host(project.list.count() - from - 1);
    std::cout << "セレクト処理 開始" << std::endl;
    const SelectCounts counts = runSelectProcessing(project.document, project.prompter, host);
    std::cout << (counts.stopped ? "セレクト処理 中止" : "セレクト処理 完了") << std::endl;
    return counts;
}

// The automatic recording from line from, with the review list written where asked.
RecordingSummary recordFrom(CliProject& project, int from, const std::optional<std::string>& reviewFile) {
    // Returns the summary even for a stopped run, with the review list printed and written for the
    // part that was done. Saving is left to the caller, who also turns the summary into an exit
    // status.
    project.requireBaseIpp();
    if (reviewFile) requireReviewWritable(*reviewFile, project.ownFiles());
    ConsoleSelectHost host(project.list.count() - from);
    std::cout << "自動記録 開始" << std::endl;
    const RecordingSummary summary = runAutoRecording(project.document, project.prompter, from, host);
    std::cout << (summary.stopped ? "自動記録 中止" : "自動記録 完了") << std::endl;
    for (const ReviewEntry& entry : summary.review) {
        std::cout << "要確認: " << entry.line << " " << entry.fileName << " " << entry.reason << "\n";
    }
    if (reviewFile) {
        // The review file is written in one go after the run, so a run that throws midway leaves
        // an older review file untouched.
        try {
            writeFileAtomically(*reviewFile, formatReviewList(summary.review));
        } catch (const FileWriteError& error) {
            throw InputError(error.what());
        }
    }
    return summary;
}

// Compares each SEL line with the SEL line before it; the first has none and passes -1. The sum of
// the results is returned, and the document is marked modified only when it is above 0, so a
// second run that derives nothing leaves the mark alone.
int deriveAll(CliProject& project) {
    project.requireBaseIpp();
    const std::vector<int> sel = project.selLines();
    int derived = 0;
    for (size_t k = 0; k < sel.size(); ++k) {
        // Decode the next two SEL photographs while this one is compared.
        for (size_t ahead = k + 1; ahead <= k + 2 && ahead < sel.size(); ++ahead) {
            // A hint only: the comparison below does not wait for it. Near the end fewer lines
            // remain, so with 5 SEL lines and k = 3 only the last is asked for.
            project.document.prefetchLine(sel[ahead]);
        }
        derived += deriveLineMoves(project.document, sel[k], k > 0 ? sel[k - 1] : -1);
    }
    if (derived > 0) project.document.markModified();
    return derived;
}

void setRange(CliProject& project, std::optional<std::string> startText, std::optional<std::string> endText) {
    project.requireBaseIpp();
    const std::vector<int> sel = project.selLines();
    // SEL lines are needed only to fill in a marker that was not given; with both --start and
    // --end the command works on a project that has none.
    if (sel.empty() && (!startText || !endText)) throw InputError("SEL の画像がありません (先に select を)");
    const int start = startText ? project.lineArgument(*startText, "--start") : sel.front();
    const int end = endText ? project.lineArgument(*endText, "--end") : sel.back();
    // The marker commands act on the current line, so the line is selected first. The result is
    // true when the command showed no message, which is how refused() tells success.
    auto set = [&](int line, void (*command)(Session&)) {
        project.list.select(line);
        return !project.refused([&] { command(project.session()); });
    };
    // An old end marker above the new start would refuse the start: place the end first.
    const int oldEnd = project.list.findPrefix("}");
    const bool endFirst = oldEnd >= 0 && oldEnd < start && end >= start;
    // The second marker is not attempted once the first is refused. One marker may then have moved
    // in memory, but the throw comes before the caller's save, so the file keeps its old range.
    if (endFirst ? !(set(end, setGameEnd) && set(start, setGameStart))
                 : !(set(start, setGameStart) && set(end, setGameEnd))) {
        throw InputError("");
    }
}

// The exit status of a run that finished but left photographs (or a video's frames) out as
// unreadable: the record may lack moves, and a script must be able to tell.
constexpr int kSomeUnreadable = 3;

// Writes the SGF and returns its number of moves, which auto uses to notice an empty record. Wrong
// options and a project that cannot be exported are refused before the target is touched.
int exportTo(CliProject& project, const std::optional<std::string>& out, const std::string& onMismatch) {
    if (onMismatch != "ignore" && onMismatch != "abort") {
        throw UsageError("--on-mismatch wants ignore or abort, not \"" + onMismatch + "\"");
    }
    project.requireBaseIpp();
    // The export asks the prompter about a move whose colour does not fit, so its answer has to be
    // set before the export starts.
    project.prompter.abortOnMismatch = onMismatch == "abort";
    if (!checkExportable(project.document, project.prompter)) throw InputError("");
    const fs::path target = out ? fs::path(*out) : project.document.photoFolder / proposedSgfName(project.document.photoFolder);
    // Comes after the target is settled, so the proposed name gets the same check as a name given
    // with -o.
    requireWritable("-o", target, project.ownFiles());
    const SgfOutcome outcome = exportSgfTo(project.document, project.prompter, target, [](int) {});
    if (outcome == SgfOutcome::Aborted) throw InputError("中止しました: " + target.string() + " には対局情報だけが書かれています");
    if (outcome == SgfOutcome::Failed) throw InputError("");
    const int moves = countSgfMoves(target);
    std::cout << target.string() << " (" << moves << " 手)" << std::endl;
    if (project.prompter.mismatches > 0) {
        std::cerr << "kivo-cli: 石色と手番が合わない、または確かめられない着手が " << project.prompter.mismatches
                  << " 件ありました (棋譜は書き出しました)" << std::endl;
    }
    return moves;
}

// A record written with moves whose colours did not fit is not a clean success either.
int exportedStatus(const CliProject& project) { return project.prompter.mismatches > 0 ? kSomeUnreadable : 0; }

// Status 0 when every photograph could be read, 3 when some were left out. A stopped run does not
// reach this: its callers return 1 before.
int finishedStatus(const std::vector<std::string>& unreadable) { return unreadable.empty() ? 0 : kSomeUnreadable; }

// An empty record is not a success: the corners, the thresholds or the photographs are off.
int noMoveRecorded() {
    std::cerr << "kivo-cli: 着手を1手も記録できませんでした (四隅の点、しきい値、写真を確かめてください)" << std::endl;
    return 1;
}

// The --force of the subcommands that save an opened project.
const std::string kForceHelp =
    "  --force saves even when photographs of the project were not found (their lines are lost)\n"
    "  or when the project file broke off inside its list (its last line may be cut short)";

// The record of a game kept while it is played: the project is made from the first
// photographs (or the one there is continued), and after every photograph taken in, the
// project and the SGF are saved. watch and live feed it.
class LiveRecorder {
public:
    // Every path is checked and the project file locked before the first photograph is waited for,
    // so a bad --sgf is refused at once and not during the game. Members are initialised in
    // declaration order, so place_ is ready before sgf_ is derived from it.
    LiveRecorder(const fs::path& folder, const std::optional<IppSettings>& corners, const std::optional<std::string>& sgf)
        : place_(placeNewProject(folder, std::nullopt)), corners_(corners) {
        sgf_ = sgf ? fs::path(*sgf) : place_.folder / proposedSgfName(place_.folder);
        if (const std::optional<std::string> problem = outputPlaceProblem("--sgf", sgf_)) throw InputError(*problem);
        requireWritable("--sgf", sgf_, place_.ownFiles());
        if (fs::exists(place_.file)) {
            // Continues a project without force: if some of its photographs are missing, each save
            // is refused rather than dropping their lines during the game.
            project_.openToSave(place_.file, false);
        } else {
            // Nothing is created on disk yet. The name is only locked; findBoard makes the project
            // in memory, and takeIn first saves it once a board is known.
            project_.takeLock(place_.file);
        }
        // A follower exists exactly when the base IPP is known. takeIn reads its absence as the
        // board still having to be found, for a new project and for an opened one without a base
        // IPP alike.
        if (project_.document.ippTable.baseIsSet()) follower_.emplace(project_.document, project_.prompter);
    }

    const fs::path& folder() const { return place_.folder; }
    // The photographs the project holds already.
    std::vector<std::string> known() const {
        std::vector<std::string> names;
        for (const std::string& line : project_.list.lines()) {
            if (const std::optional<ImageEntry> entry = tryParseLine(line)) names.push_back(entry->fileName);
        }
        return names;
    }

    // Takes in complete photographs of the folder, in order.
    void takeIn(const std::vector<std::string>& names) {
        // The step for one batch: find the board if there is none yet, follow the photographs,
        // save the project, write the SGF, then report. While no board is found it returns early
        // and nothing is saved, but the photographs stay as lines in memory for the next try.
        if (names.empty()) return;
        std::vector<std::string> toFollow = names;
        if (!follower_) {
            if (!findBoard(names)) return;
            toFollow.clear();  // already lines of the project
        }
        // After findBoard the argument is empty on purpose: the call still lets the follower work
        // on the lines the list holds, and passing the names again would add them twice.
        const LiveStep step = follower_->add(toFollow);
        project_.save();
        // The SGF needs a start of the game. Until a line carries the start marker only the
        // project is saved, and an SGF already there is left alone.
        if (project_.list.findPrefix("{") >= 0) {
            try {
                writeRecordedSgf({project_.list, project_.document.ippTable, project_.document.gameInfo,
                                  project_.document.photoFolder},
                                 sgf_);
            } catch (const SgfWriteError& error) {
                throw InputError(error.what());
            }
        }
        // Reported after the project is saved, so a move that has been printed is already on disk
        // if the program is ended right afterwards.
        for (const LiveMove& move : step.moves) {
            std::cout << "着手 " << move.number << " " << (move.black ? "黒" : "白") << " " << sgfPoint(move.point) << " "
                      << move.fileName << std::endl;
        }
        for (const ReviewEntry& entry : step.review) std::cout << "要確認 " << entry.fileName << " " << entry.reason << std::endl;
    }

private:
    // The base IPP from the corners given, or from the board found on the newest photograph;
    // false while no board is found (the next photographs are tried).
    bool findBoard(const std::vector<std::string>& names) {
        // The first batch makes the document; later ones, after a failed search or on an opened
        // project without a base IPP, are appended. project_.file is set only in the first case,
        // since opening has already set it in the other.
        if (project_.list.empty()) {
            newDocument(project_.document, place_.folder, names);
            project_.file = place_.file;
        } else {
            for (const std::string& name : names) project_.list.append(newListLine(name));
        }
        try {
            IppSettings settings;
            if (corners_) settings = *corners_;
            settings.detect = !corners_;
            // The newest photograph is the last line: with 3 lines the argument is "2". No base
            // IPP exists at this point, so setIpp sets the base and not an additional one.
            setIpp(project_, settings, std::to_string(project_.list.count() - 1));
        } catch (const InputError& error) {
            // An InputError here is not the end of the run, unlike elsewhere: a hand over the
            // board or corners that do not suit this photograph are reported, and the next batch
            // is tried.
            std::cout << names.back() << ": " << error.what() << "。次の写真で探します" << std::endl;
            return false;
        }
        follower_.emplace(project_.document, project_.prompter);
        return true;
    }

    // follower_ is declared after project_ because it works on the project's document and
    // prompter: it must be built after them and destroyed first.
    NewProjectPlace place_;
    std::optional<IppSettings> corners_;
    fs::path sgf_;
    CliProject project_;
    std::optional<LiveFollower> follower_;
};

int watchFolder(const fs::path& folder, const std::optional<IppSettings>& corners, const std::optional<std::string>& sgf,
                const WatchLoopOptions& loop) {
    LiveRecorder recorder(folder, corners, sgf);
    // Made after the recorder, which has checked the folder and opened any project there, so
    // known() already lists the photographs of earlier runs.
    FolderWatch watch(recorder.folder(), recorder.known());
    std::cout << recorder.folder().string() << " を見ています (Ctrl+C で終わります)" << std::endl;
    // Tells the loop whether this look found new photographs, which --idle needs to measure the
    // time without any. A look that found none costs little, as takeIn returns at once on an empty
    // list.
    runWatchLoop(loop, [&] {
        const std::vector<std::string> names = watch.completeSinceLastLook();
        recorder.takeIn(names);
        return !names.empty();
    });
    std::cout << "監視を終えました" << std::endl;
    return 0;
}

// One row of the command table: usage starts with the command's own name, values and flags name
// the options the parser accepts, and run returns the exit status or throws. --corners is in no
// row, since the parser treats it apart and runSubcommand decides who may have it.
struct Subcommand {
    std::string usage;
    std::set<std::string> values;
    std::set<std::string> flags;
    std::function<int(const Arguments&)> run;
    size_t positionals = 1;  // the folder or the project; frames takes the video and a folder
};

// Built on the first call and kept for the whole run, so the references and iterators taken from
// it stay valid. A new subcommand needs a row here, and one that takes --corners must also be
// named in runSubcommand.
const std::map<std::string, Subcommand>& subcommands() {
    static const std::map<std::string, Subcommand> table = {
        {"new",
         {"new FOLDER [--project FILE] [--force]\n  a new project of the folder's *.jpg photographs",
          {"--project"}, {"--force"}, [](const Arguments& a) {
              CliProject project;
              // All refusals, including an existing file without --force, come from these two
              // calls, before the save below writes anything.
              createProject(project, placeNewProject(a.positional(0, "FOLDER"), a.value("--project")), a.flag("--force"));
              project.save();
              std::cout << project.file.string() << " (" << project.list.count() << " 枚)" << std::endl;
              return 0;
          }}},
        {"ipp",
         {std::string("ipp PROJECT (--corners X,Y X,Y X,Y X,Y | --detect) [--line N] [--thresholds A,B,C,D]\n"
          "    [--gamma G] [--offset DX,DY] [--add W,H] [--force]\n"
          "  corners in picking order: bottom-left, top-left, top-right, bottom-right; --detect\n"
          "  finds them on the line's photograph.\n"
          "  Without a base IPP sets it; with --line N sets an additional IPP from line N (or\n"
          "  changes the one that begins there); otherwise changes the base IPP.\n") + kForceHelp,
          {"--line", "--thresholds", "--gamma", "--offset", "--add"}, {"--force", "--detect"}, [](const Arguments& a) {
              CliProject project;
              const std::string file = a.positional(0, "PROJECT");
              // Equal sides mean both or neither was given: --detect with corners is true == true,
              // and no option at all is false == false. Either way it is unclear where the corners
              // come from.
              if (a.flag("--detect") == !a.corners().empty()) throw UsageError("ipp needs either --corners or --detect");
              const IppSettings settings = readIppSettings(a);
              project.openToSave(file, a.flag("--force"));
              setIpp(project, settings, a.value("--line"));
              project.save();
              return 0;
          }}},
        {"select",
         {std::string("select PROJECT [--from N] [--force]\n  select processing from line N (default 0)\n") + kForceHelp, {"--from"},
          {"--force"}, [](const Arguments& a) {
              CliProject project;
              project.openToSave(a.positional(0, "PROJECT"), a.flag("--force"));
              const auto from = a.value("--from");
              const SelectCounts counts = selectFrom(project, from ? project.lineArgument(*from, "--from") : 0);
              // Saved before the status is worked out, so a stopped run keeps what it did up to
              // there and can be continued with --from.
              project.save();
              return counts.stopped ? 1 : finishedStatus(counts.unreadable);
          }}},
        {"record",
         {std::string("record PROJECT [--from N] [--review FILE] [--force]\n"
          "  automatic recording from line N (default 0): the positions, the moves by the rules of Go\n"
          "  and the game's start and end; --review writes the photographs to look at (name TAB reason)\n") + kForceHelp,
          {"--from", "--review"}, {"--force"}, [](const Arguments& a) {
              CliProject project;
              project.openToSave(a.positional(0, "PROJECT"), a.flag("--force"));
              const auto from = a.value("--from");
              const RecordingSummary summary =
                  recordFrom(project, from ? project.lineArgument(*from, "--from") : 0, a.value("--review"));
              project.save();
              std::cout << summary.moves << " 手, 要確認 " << summary.review.size() << " 枚" << std::endl;
              // A stop outranks unreadable photographs: 1 when stopped, else 3 when some were left
              // out, else 0. The project is saved in all three cases.
              return summary.stopped ? 1 : finishedStatus(summary.unreadable);
          }}},
        {"derive",
         {std::string("derive PROJECT [--force]\n  derive moves into the SEL lines that have none, as \"->\" does\n") + kForceHelp, {},
          {"--force"}, [](const Arguments& a) {
              CliProject project;
              project.openToSave(a.positional(0, "PROJECT"), a.flag("--force"));
              const int derived = deriveAll(project);
              project.save();
              std::cout << derived << " 枚に着手を導出しました" << std::endl;
              return 0;
          }}},
        {"range",
         {std::string("range PROJECT [--start N] [--end N] [--force]\n"
          "  set the start and end markers (default: first and last SEL line)\n") + kForceHelp,
          {"--start", "--end"}, {"--force"}, [](const Arguments& a) {
              CliProject project;
              project.openToSave(a.positional(0, "PROJECT"), a.flag("--force"));
              setRange(project, a.value("--start"), a.value("--end"));
              project.save();
              return 0;
          }}},
        {"export",
         {"export PROJECT [-o OUT.sgf] [--on-mismatch ignore|abort]\n  write the game as SGF",
          {"-o", "--on-mismatch"}, {}, [](const Arguments& a) {
              CliProject project;
              // Opened without the lock, as the project file is only read; exportTo counts it
              // among the files the SGF must not replace.
              project.open(a.positional(0, "PROJECT"));
              exportTo(project, a.value("-o"), a.value("--on-mismatch").value_or("ignore"));
              return exportedStatus(project);
          }}},
        {"status",
         {"status PROJECT\n  the status lines and the counts", {}, {}, [](const Arguments& a) {
              CliProject project;
              project.open(a.positional(0, "PROJECT"));
              const StatusLines status = statusLines(project.list.lines(), project.list.current());
              int ipps = 0;
              for (const IppParams& ipp : project.document.ippTable.entries) ipps += !ipp.isUnset();
              std::cout << status.position << "\n" << status.rangeCounts << "\n" << status.allCounts
                        << "\nIPP " << ipps << std::endl;
              return 0;
          }}},
        {"watch",
         {"watch FOLDER [--corners X,Y X,Y X,Y X,Y] [--sgf OUT.sgf] [--idle SECONDS]\n"
          "  follows a folder into which photographs arrive while the game is played: the project\n"
          "  is made (the board found by itself unless --corners) or continued, and after every\n"
          "  photograph the project and the SGF are saved and each move recorded is printed.\n"
          "  Ctrl+C (SIGINT) or SIGTERM ends it after the photograph in hand; --idle ends it after\n"
          "  SECONDS without a new photograph.",
          {"--sgf", "--idle"}, {}, [](const Arguments& a) {
              WatchLoopOptions loop;
              if (const auto idle = a.value("--idle")) loop.idleSeconds = parseSeconds(*idle);
              std::optional<IppSettings> corners;
              if (!a.corners().empty()) corners = readIppSettings(a);
              return watchFolder(a.positional(0, "FOLDER"), corners, a.value("--sgf"), loop);
          }}},
        {"live",
         {"live SOURCE FOLDER [--corners X,Y X,Y X,Y X,Y] [--sgf OUT.sgf] [--realtime]\n"
          "  records the game from a camera (/dev/video0), a stream (rtsp://..., or http://... MJPEG\n"
          "  as phone camera apps serve it) or a video file: its still frames are written into\n"
          "  FOLDER and followed as watch follows a folder. A stream that drops is opened again;\n"
          "  the end of a file ends the run (--realtime reads it at its own pace).",
          {"--sgf"}, {"--realtime"}, [](const Arguments& a) {
              std::optional<IppSettings> corners;
              if (!a.corners().empty()) corners = readIppSettings(a);
              const fs::path folder = a.positional(1, "FOLDER");
              std::error_code error;
              // Comes before the recorder, which refuses a folder that does not exist. A folder
              // already there is not an error, so a recording can be taken up again.
              fs::create_directories(folder, error);
              if (error) throw InputError(folder.string() + " を作れません (" + error.message() + ")");
              LiveRecorder recorder(folder, corners, a.value("--sgf"));
              LiveSourceOptions options;
              options.realtime = a.flag("--realtime");
              std::cout << a.positional(0, "SOURCE") << " から記録します (Ctrl+C で終わります)" << std::endl;
              // The callback runs the recorder on each batch of frames in FOLDER, so recorder has
              // to live through the whole call. A returned text is the reason the source failed;
              // an empty one means a normal end.
              const std::string problem = runLiveSource(a.positional(0, "SOURCE"), recorder.folder(), options,
                                                        [&recorder](const std::vector<std::string>& names) {
                                                            recorder.takeIn(names);
                                                        });
              if (!problem.empty()) throw InputError(problem);
              std::cout << "記録を終えました" << std::endl;
              return 0;
          },
          2}},
        {"frames",
         {"frames VIDEO FOLDER [--every SECONDS] [--still]\n"
          "  write frames of the video into FOLDER as photographs for a new project: one every\n"
          "  SECONDS (default 2); with --still only while the picture is still, which leaves most\n"
          "  hands out. A file that is there is never overwritten.",
          {"--every"}, {"--still"}, [](const Arguments& a) {
              FrameExtractionOptions options;
              options.stillOnly = a.flag("--still");
              if (const auto every = a.value("--every")) options.everySeconds = parseSeconds(*every);
              const bool bar = ::isatty(2) == 1;
              const FrameExtraction result = extractFrames(
                  a.positional(0, "VIDEO"), a.positional(1, "FOLDER"), options, [bar](int read, int total) {
                      if (bar) showProgressBar(read, total);
                      // True tells the extraction to go on; there is no way to cancel here apart
                      // from ending the program.
                      return true;
                  });
              if (bar) std::cerr << "\n";
              std::cout << result.written << " 枚を書き出しました";
              if (result.alreadyThere > 0) std::cout << " (既にあった " << result.alreadyThere << " 枚はそのままです)";
              std::cout << std::endl;
              // Frames that were there already count as a result, so a repeated run over the same
              // video ends with 0 although it writes nothing new.
              if (result.problem.empty() && result.written + result.alreadyThere == 0 && !result.cancelled) {
                  std::cerr << "kivo-cli: " << (options.stillOnly ? "静止した場面が見つからず、" : "")
                            << "写真を1枚も書き出せませんでした"
                            << (options.stillOnly ? " (--every SECONDS なら一定の間隔で書き出します)" : "") << std::endl;
                  return 1;
              }
              if (result.problem.empty()) return 0;
              std::cerr << "kivo-cli: " << result.problem << std::endl;
              // A failure partway keeps its frames: 40 written before the problem gives 3, and
              // none at all gives 1.
              return result.written + result.alreadyThere > 0 ? kSomeUnreadable : 1;
          },
          2}},
        {"corners",
         {"corners PHOTO [--confidence]\n"
          "  find the board on the photograph and print its four corner intersections in picking\n"
          "  order (bottom-left, top-left, top-right, bottom-right) as X,Y X,Y X,Y X,Y; with\n"
          "  --confidence, then the finder's confidence (0 to 1) on a line of its own",
          {}, {"--confidence"}, [](const Arguments& a) {
              const fs::path photoPath = a.positional(0, "PHOTO");
              // loadPhoto takes a folder and a bare file name. A photograph named without a
              // folder, such as "a.jpg", has an empty parent path, so "." is given for it.
              const cv::Mat photo = loadPhoto(photoPath.parent_path().empty() ? fs::path(".") : photoPath.parent_path(),
                                              photoPath.filename().string());
              if (photo.empty()) throw InputError(photoPath.string() + " を読み込めません");
              const BoardSearch search = searchBoard(photo);
              if (!search.board) throw InputError(noBoardMessage(search));
              std::cout << formatCorners(search.board->corners) << std::endl;
              if (a.flag("--confidence")) {
                  std::cout << std::fixed << std::setprecision(2) << search.board->confidence << std::defaultfloat << std::endl;
              }
              // Only a note, and on standard error, so a script reading the corners from standard
              // output is not disturbed. read and ipp refuse such a board instead.
              if (search.board->cut.any()) std::cerr << cutSidesNote(search.board->cut) << std::endl;
              return 0;
          }}},
        {"read",
         {"read PHOTO [--corners X,Y X,Y X,Y X,Y]\n"
          "  prints the position the reading sees on the photograph: 19 lines of 19 characters,\n"
          "  '.' empty, 'X' black, 'O' white, the first line from the top-left corner to the\n"
          "  top-right one. Without --corners the board is found by itself.",
          {}, {}, [](const Arguments& a) {
              const fs::path photoPath = a.positional(0, "PHOTO");
              const cv::Mat photo = loadPhoto(photoPath.parent_path().empty() ? fs::path(".") : photoPath.parent_path(),
                                              photoPath.filename().string());
              if (photo.empty()) throw InputError(photoPath.string() + " を読み込めません");
              std::array<cv::Point2f, 4> corners;
              if (!a.corners().empty()) {
                  corners = parseCorners(a.corners());
              } else {
                  const BoardSearch search = searchBoard(photo);
                  if (!search.board) throw InputError(noBoardMessage(search));
                  // Corners given by hand skip this test; it applies to a found board only, whose
                  // position could not be read whole where a side is cut off.
                  if (search.board->cut.any()) throw InputError(cutSidesNote(search.board->cut));
                  corners = search.board->corners;
              }
              const std::optional<std::array<Stone, kIntersections>> position = readPhotoPosition(photo, corners);
              if (!position) throw InputError("四隅の点から盤を正せません");
              std::cout << formatPosition(*position) << std::flush;
              return 0;
          }}},
        {"auto",
         {"auto FOLDER [--corners X,Y X,Y X,Y X,Y] [--select] [--review FILE] [-o OUT.sgf] [--force]\n"
          "  a new project, its base IPP, the game recorded and written as SGF in one go. Without\n"
          "  --corners the board is found on the first photograph that shows it (of the first ten).\n"
          "  The automatic recording follows the game by the rules of Go and the camera when it is\n"
          "  knocked; --review writes the photographs to look at. --select takes the specified path\n"
          "  instead: select processing, the range and the moves derived as \"->\" does. (--record,\n"
          "  the default, is still taken.)",
          {"-o", "--review"}, {"--force", "--record", "--select"}, [](const Arguments& a) {
              const IppSettings settings = readIppSettings(a);
              const bool select = a.flag("--select");
              if (select && a.flag("--record")) throw UsageError("--select and --record exclude each other");
              if (select && a.value("--review")) throw UsageError("--review goes with the recording, not --select");
              const NewProjectPlace place = placeNewProject(a.positional(0, "FOLDER"), std::nullopt);
              // Both outputs are checked again when they are written, but by then the whole game
              // has been processed; checking here refuses a bad path before the project is even
              // created.
              if (const auto out = a.value("-o")) requireWritable("-o", *out, place.ownFiles());
              if (const auto review = a.value("--review")) requireReviewWritable(*review, place.ownFiles());
              // Nothing is written until the board is known: a folder with no board found
              // is left as it was, and the run can be repeated as it stands.
              CliProject project;
              createProject(project, place, a.flag("--force"));
              // The parsed settings are const, while the search stores the corners and clears
              // detect, so it works on a copy. With --corners the copy goes to setIpp unchanged.
              IppSettings base = settings;
              if (base.detect) findBaseCorners(project, base);
              setIpp(project, base, std::nullopt);
              // The first write of the run. From here on a project with its base IPP exists, so a
              // recording that fails later can be repeated with record without finding the board
              // again.
              project.save();
              std::vector<std::string> unreadable;
              if (!select) {
                  const RecordingSummary summary = recordFrom(project, 0, a.value("--review"));
                  project.save();
                  // A stopped run is saved but not exported, since its SGF would pass for a whole
                  // game.
                  if (summary.stopped) return 1;
                  unreadable = summary.unreadable;
              } else {
                  const SelectCounts counts = selectFrom(project, 0);
                  if (counts.stopped) {
                      project.save();
                      return 1;
                  }
                  // Has to follow selectFrom: without --start and --end the range is taken from
                  // the first and last SEL lines, which the selection has just made.
                  setRange(project, std::nullopt, std::nullopt);
                  deriveAll(project);
                  project.save();
                  unreadable = counts.unreadable;
              }
              const int moves = exportTo(project, a.value("-o"), "ignore");
              std::cout << "project: " << project.file.string() << std::endl;
              if (moves == 0) return noMoveRecorded();
              // Each status is 0 or 3, so the larger one is 3 if either photographs were
              // unreadable or colours did not fit. An empty record has already ended with 1 above.
              return std::max(finishedStatus(unreadable), exportedStatus(project));
          }}},
    };
    return table;
}

}  // namespace

// Finds the command, checks the words against its table row and runs it. Exceptions pass through
// to the caller, which gives them their exit status.
int runSubcommand(const std::string& name, const std::vector<std::string>& args) {
    const auto it = subcommands().find(name);
    if (it == subcommands().end()) throw UsageError("unknown subcommand \"" + name + "\"");
    const Subcommand& command = it->second;
    // Looked for among the raw words before they are parsed, so help is shown even when the other
    // arguments are wrong or incomplete.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::cout << "usage: kivo-cli " << command.usage << "\n";
        return 0;
    }
    const Arguments arguments(args, command.values, command.flags);
    // A word after the folder or project a subcommand takes is a mistake, not ignored.
    if (arguments.positional().size() > command.positionals) {
        // The first surplus word has the index of the allowed count: select takes 1, so in "select
        // a.kbq b.kbq" it is positional()[1], the second project. Too few words are left to the
        // handlers, which ask for each by name.
        throw UsageError("unexpected argument \"" + arguments.positional()[command.positionals] + "\"");
    }
    // The parser accepts --corners for every subcommand, so without this test one that does not
    // use them, such as record, would ignore the corners silently.
    if (!arguments.corners().empty() && name != "ipp" && name != "auto" && name != "watch" && name != "live" &&
        name != "read") {
        throw UsageError("--corners is an option of ipp, auto, watch, live and read");
    }
    return command.run(arguments);
}

}  // namespace kivo::cli
