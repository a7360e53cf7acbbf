// The message boxes of the batch tool: every text goes to standard error; questions get
// the answers the command line chose.
#pragma once

#include <iostream>
#include <string>
#include <vector>

#include "platform/prompter.h"

namespace kivo::cli {

class ConsolePrompter : public Prompter {
public:
    PromptAnswer ask(PromptKind kind, const std::string& text) override {
        std::cerr << text << (text.empty() || text.back() != '\n' ? "\n" : "");
        shown.push_back(text);
        switch (kind) {
            case PromptKind::Ok:
            case PromptKind::Info: return PromptAnswer::Ok;
            case PromptKind::OkCancel: return PromptAnswer::Ok;
            case PromptKind::YesNo:
            case PromptKind::YesNoCancel: return PromptAnswer::Yes;
            case PromptKind::AbortIgnore:
                ++mismatches;
                return abortOnMismatch ? PromptAnswer::Abort : PromptAnswer::Ignore;
        }
        return PromptAnswer::Ok;
    }

    bool abortOnMismatch = false;
    int mismatches = 0;  // moves whose stone colour did not fit, or could not be checked
    std::vector<std::string> shown;
};

}  // namespace kivo::cli
