// Photographs from a video: frames written as JPEG files into a folder, which is then an
// ordinary photograph folder for a new project. Players who film the game with a phone or a
// webcam start here.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "video/frame_keeper.h"

namespace kivo {

struct FrameExtraction {
    int written = 0;
    int alreadyThere = 0;  // frames whose file existed: never overwritten
    int framesRead = 0;
    bool cancelled = false;
    // Why the video could not be read, or not to its end (Japanese); empty when it was. The
    // frames written before stay.
    std::string problem;
};

// progress(framesRead, framesTotal) is called now and then; framesTotal is 0 when the video
// does not say. Returning false cancels; what was written stays. The folder is created.
FrameExtraction extractFrames(const std::filesystem::path& video, const std::filesystem::path& folder,
                              const FrameExtractionOptions& options,
                              const std::function<bool(int framesRead, int framesTotal)>& progress);

}  // namespace kivo
