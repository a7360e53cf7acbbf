// Running kivo-cli as a user does, from the tests.
#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "render/board_renderer.h"
#include "support/test_paths.h"

namespace kivo::testing_support {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs kivo-cli with the arguments (a shell word list), in folder workingFolder when given;
// stderr goes through a file in scratch.
CliRun kivoCli(const std::string& arguments, const TempFolder& scratch, const std::filesystem::path& workingFolder = {});

// "--corners X,Y X,Y X,Y X,Y" with the renderer's corners for a photograph of size.
std::string cornersArgument(cv::Size size, render::Framing framing = render::Framing::Centred);

}  // namespace kivo::testing_support
