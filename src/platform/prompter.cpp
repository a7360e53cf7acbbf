/*
 * Stands in for the user: each box is recorded, then answered from a queue in order, or by a
 * default once the queue is empty.
 */
#include "platform/prompter.h"

namespace kivo {

PromptAnswer ScriptedPrompter::ask(PromptKind kind, const std::string& text) {
    shown_.push_back({kind, text});
    // Notices return before the queue is read, so they never use up an answer meant for a
    // question.
    if (kind == PromptKind::Ok || kind == PromptKind::Info) {
        return PromptAnswer::Ok;
    }
    if (!answers_.empty()) {
        const PromptAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    switch (kind) {
        case PromptKind::YesNo:
        case PromptKind::YesNoCancel: return PromptAnswer::Yes;
        case PromptKind::AbortIgnore: return PromptAnswer::Ignore;
        default: return PromptAnswer::Ok;
    }
}

std::vector<std::string> ScriptedPrompter::texts() const {
    std::vector<std::string> all;
    for (const Shown& box : shown_) {
        all.push_back(box.text);
    }
    return all;
}

}  // namespace kivo
