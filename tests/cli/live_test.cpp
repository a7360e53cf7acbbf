// kivo-cli live as a club runs it: a phone camera app serves MJPEG over HTTP, and the game
// is recorded from the stream; a video file is read to its end.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/wait.h>

#include <csignal>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include "render/photo_series.h"
#include "support/cli_run.h"
#include "support/test_paths.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;
using testing_support::CliRun;
using testing_support::kivoCli;
using testing_support::readText;
using testing_support::TempFolder;

// At 10 frames a second: a hand for 0.4 s, then the board alone for 1.5 s.
constexpr double kFramesPerSecond = 10.0;
constexpr int kHandFrames = 4;
constexpr int kStillFrames = 15;

// An MJPEG stream over HTTP on loopback, as phone camera apps serve one: the frames at about
// fps, then the connection closes.
class MjpegServer {
public:
    // The socket is bound and listening before the thread starts, so url() is valid as soon as the
    // constructor returns, and a client that connects before accept() runs waits in the backlog.
    MjpegServer(std::vector<cv::Mat> frames, double fps) : frames_(std::move(frames)), fps_(fps) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, so the test does not depend on a fixed one;
        // getsockname() below reads back which it was.
        address.sin_port = 0;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // Shutting the listener down wakes an accept() that no client ever answered, so join() can
    // return. If a client is being served, join() waits until serve() has gone through its frames.
    ~MjpegServer() {
        closeListener();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/video.mjpg"; }

private:
    // The stream is served once: a client that comes again finds the port closed.
    void closeListener() {
        // Both the serving thread and the destructor come here. The exchange hands the descriptor
        // to one of them and leaves -1 for the other, so it is closed once and a reused descriptor
        // number is never hit.
        const int listener = listener_.exchange(-1);
        if (listener < 0) return;
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
    }
    void serve() {
        const int client = ::accept(listener_, nullptr, nullptr);
        closeListener();
        if (client < 0) return;
        char request[4096];
        // The request is taken off the socket but not looked at: any path gets the same stream.
        [[maybe_unused]] const ssize_t got = ::recv(client, request, sizeof request, 0);
        const std::string head =
            "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=kivoframe\r\n\r\n";
        // There is no length for the whole response, so the client learns that the stream is over
        // from the closed connection.
        send(client, head);
        for (const cv::Mat& frame : frames_) {
            std::vector<unsigned char> jpeg;
            cv::imencode(".jpg", frame, jpeg, {cv::IMWRITE_JPEG_QUALITY, 90});
            // The JPEG is copied by iterator range because its bytes may include zeros, which
            // would end a C string early. Content-Length counts the image alone, without the line
            // break after it.
            send(client, "--kivoframe\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(jpeg.size()) +
                             "\r\n\r\n" + std::string(jpeg.begin(), jpeg.end()) + "\r\n");
            // At 10 frames a second this sleeps 100 ms. Encoding and sending come on top, so the
            // real rate is a little lower.
            std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / fps_));
        }
        ::close(client);
    }
    // The kernel may take only part of the bytes, so the rest is offered again until all are gone.
    // MSG_NOSIGNAL turns a closed connection into an error return; without it SIGPIPE would end
    // the whole test process.
    static void send(int client, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    std::vector<cv::Mat> frames_;
    double fps_;
    std::atomic<int> listener_{-1};
    int port_ = 0;
    std::thread thread_;
};

render::GameRecord someGame() {
    return render::readSgfMainLine(readText(testing_support::gamesDir() / "1987_cheong-suhyeon_kim-ilhwan.sgf"));
}

TEST(LiveTest, AGameIsRecordedFromAnMjpegStream) {
    const TempFolder scratch("live-stream");
    render::SeriesOptions options;
    options.size = cv::Size(800, 600);
    options.moveLimit = 6;
    const render::GameRecord game = someGame();
    MjpegServer server(render::filmFrames(game, options, kHandFrames, kStillFrames), kFramesPerSecond);
    // The user stops the run with Ctrl+C once the game is over.
    const fs::path sgf = scratch.path() / "game" / "game.sgf";
    // The closing parenthesis ties the match to the end of the record: a seventh move after the
    // six expected ones would stand before it and the search would fail.
    const std::string expected = render::sgfMoveNodes(game, options.moveLimit) + ")";
    // The shell runs the program in the background and prints its process id. The program's own
    // output goes to out.txt, so the pipe carries nothing but that number.
    const std::string command = std::string(KIVO_CLI_PATH) + " live " + server.url() + " " +
                                (scratch.path() / "game").string() + " > " + (scratch.path() / "out.txt").string() +
                                " 2>&1 & echo $!";
    FILE* shell = popen(command.c_str(), "r");
    ASSERT_NE(shell, nullptr);
    int pid = 0;
    ASSERT_EQ(std::fscanf(shell, "%d", &pid), 1);
    pclose(shell);
    // This polls a file the program may be writing at that moment; an incomplete record just
    // counts as not there yet.
    const auto gameRecorded = [&] {
        return fs::exists(sgf) && testing_support::withoutLineBreaks(readText(sgf)).find(expected) != std::string::npos;
    };
    // Waits at most 1200 times 100 ms, two minutes. Running out of time does not fail here; the
    // run is stopped all the same and the checks below report its output.
    for (int waited = 0; waited < 1200 && !gameRecorded(); ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::kill(pid, SIGINT);
    // Signal 0 delivers nothing and only tells whether the process exists. The program was started
    // by the shell and is not a child of this test, so waitpid() cannot be used. The limit is 60
    // seconds.
    for (int waited = 0; waited < 600 && ::kill(pid, 0) == 0; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    CliRun run;
    run.out = readText(scratch.path() / "out.txt");
    EXPECT_NE(::kill(pid, 0), 0) << "still running after SIGINT\n" << run.out;
    EXPECT_NE(run.out.find("記録を終えました"), std::string::npos) << run.out;
    ASSERT_TRUE(fs::exists(sgf)) << run.out;
    EXPECT_NE(testing_support::withoutLineBreaks(readText(sgf)).find(render::sgfMoveNodes(game, options.moveLimit) + ")"),
              std::string::npos)
        << readText(sgf) << run.out;
    // The blanks around the number keep 16 or 60 from matching.
    EXPECT_NE(run.out.find("着手 6 "), std::string::npos) << run.out;
}

TEST(LiveTest, AVideoFileIsReadToItsEnd) {
    const TempFolder scratch("live-file");
    render::SeriesOptions options;
    options.size = cv::Size(800, 600);
    options.moveLimit = 5;
    const render::GameRecord game = someGame();
    const fs::path video = scratch.path() / "game.avi";
    {
        // The writer lives in its own block because its destructor finishes the file, which has to
        // happen before the program opens it.
        cv::VideoWriter writer(video.string(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), kFramesPerSecond, options.size);
        ASSERT_TRUE(writer.isOpened());
        for (const cv::Mat& frame : render::filmFrames(game, options, kHandFrames, kStillFrames)) writer.write(frame);
    }
    const CliRun run = kivoCli("live " + video.string() + " " + (scratch.path() / "out").string(), scratch);
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(testing_support::withoutLineBreaks(readText(scratch.path() / "out" / "out.sgf"))
                  .find(render::sgfMoveNodes(game, options.moveLimit) + ")"),
              std::string::npos)
        << run.out;
    // A video that does not exist must give exit status 1 and a message on the error output.
    const CliRun missing = kivoCli("live " + (scratch.path() / "none.avi").string() + " " + (scratch.path() / "x").string(),
                                   scratch);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("を開けません"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace kivo
