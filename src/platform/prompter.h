// The message boxes, all titled "kivo": OK with the warning icon, OK with the information
// icon for a success, Yes/No and OK/Cancel with the question icon, and the abort/ignore box
// of the colour check.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace kivo {

enum class PromptKind { Ok, Info, YesNo, OkCancel, YesNoCancel, AbortIgnore };
enum class PromptAnswer { Ok, Cancel, Yes, No, Abort, Ignore };

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows text and returns the button pressed; for Ok and Info always Ok.
    virtual PromptAnswer ask(PromptKind kind, const std::string& text) = 0;

    void warn(const std::string& text) { ask(PromptKind::Ok, text); }
    void inform(const std::string& text) { ask(PromptKind::Info, text); }
    bool askYesNo(const std::string& text) { return ask(PromptKind::YesNo, text) == PromptAnswer::Yes; }
    bool askOkCancel(const std::string& text) {
        return ask(PromptKind::OkCancel, text) == PromptAnswer::Ok;
    }
    bool askAbort(const std::string& text) {
        return ask(PromptKind::AbortIgnore, text) == PromptAnswer::Abort;
    }
};

// Records every box and answers from a script; once the script is used up it answers the
// affirmative button (Ok, Yes, Ok, Yes, Ignore).
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        PromptKind kind;
        std::string text;
    };

    explicit ScriptedPrompter(std::deque<PromptAnswer> answers = {}) : answers_(std::move(answers)) {}
    PromptAnswer ask(PromptKind kind, const std::string& text) override;
    void queue(PromptAnswer answer) { answers_.push_back(answer); }

    const std::vector<Shown>& shown() const { return shown_; }
    std::vector<std::string> texts() const;

private:
    std::deque<PromptAnswer> answers_;
    std::vector<Shown> shown_;
};

}  // namespace kivo
