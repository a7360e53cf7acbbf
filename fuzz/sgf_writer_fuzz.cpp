// The SGF writer on any game information and list lines: it writes a record whose every
// property value is closed, or refuses; it never crashes.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/line_list.h"
#include "platform/prompter.h"
#include "project/sgf_export.h"

namespace {

// Every "[" opens a value that a "]" not escaped by "\" closes, outside values only
// property letters, ";", "(", ")" and line ends.
bool valuesClosed(const std::string& text) {
    bool inValue = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inValue) {
            // Steps over the escaped character, so in "[a\]b]" the first "]" stays text and the
            // second closes the value. A backslash at the very end moves i past the text and
            // leaves the value open.
            if (c == '\\') ++i;
            else if (c == ']') inValue = false;
        } else if (c == '[') {
            inValue = true;
        } else if (!(c >= 'A' && c <= 'Z') && c != ';' && c != '(' && c != ')' && c != '\r' && c != '\n') {
            // A lower-case letter, a digit or a space out here means that text has got out of its
            // value.
            return false;
        }
    }
    return !inValue;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    kivo::GameInfo info;
    info.blackPlayer = input.ConsumeRandomLengthString(40);
    info.whitePlayer = input.ConsumeRandomLengthString(40);
    info.place = input.ConsumeRandomLengthString(40);
    info.date = input.ConsumeRandomLengthString(20);
    info.comment = input.ConsumeRandomLengthString(80);
    info.eventName = input.ConsumeRandomLengthString(40);
    // The whole int range can come, negative numbers included; the floats are finite but may be
    // huge.
    info.handicap = input.ConsumeIntegral<int>();
    info.komi = input.ConsumeFloatingPoint<float>();
    info.result = input.ConsumeIntegral<int>();
    info.margin = input.ConsumeFloatingPoint<float>();
    kivo::MemoryLineList lines;
    lines.append("{" + input.ConsumeRandomLengthString(60));
    while (input.remaining_bytes() > 0 && lines.count() < 50) lines.append(input.ConsumeRandomLengthString(200));
    const kivo::IppTable table;
    const kivo::SgfExport game{lines, table, info, std::filesystem::temp_directory_path()};
    // The process id keeps fuzzers running side by side from overwriting each other's record;
    // within one process each input reuses the path.
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("kivo-sgf-fuzz-" + std::to_string(::getpid()) + ".sgf");
    kivo::ScriptedPrompter prompter;
    try {
        kivo::writeSgf(game, out, prompter, [](int) {});
    } catch (const kivo::SgfWriteError&) {
        // A refusal returns before the file is read, as a record from an earlier input may still
        // be there. Another type of exception is not caught and ends the run as a crash.
        return 0;
    }
    std::ifstream in(out, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A record that cannot be opened gives empty text, which valuesClosed accepts; the prefix test
    // catches it.
    if (text.str().rfind("(;GM[1]", 0) != 0 || !valuesClosed(text.str())) __builtin_trap();
    return 0;
}
