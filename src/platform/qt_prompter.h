// The message boxes on screen: every box is owned by the main window and titled "kivo";
// OK boxes carry the warning icon, questions the question icon.
#pragma once

#include "platform/prompter.h"

class QWidget;

namespace kivo {

class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }
    PromptAnswer ask(PromptKind kind, const std::string& text) override;

private:
    QWidget* owner_;
};

}  // namespace kivo
