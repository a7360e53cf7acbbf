/*
 * Shows one modal box per question and translates the button that closed it into a PromptAnswer.
 * The abort/ignore question has its own dialog class; the other kinds share a QMessageBox whose
 * icon and buttons depend on the kind.
 */
#include "platform/qt_prompter.h"

#include <QAbstractButton>
#include <QMessageBox>

#include "platform/qt_abort_ignore_box.h"

namespace kivo {

PromptAnswer QtPrompter::ask(PromptKind kind, const std::string& text) {
    const QString message = QString::fromStdString(text);
    if (kind == PromptKind::AbortIgnore) {
        CAbortIgnoreMsgBox box(message, owner_);
        // Only the abort button yields Abort. Closing the box with Escape gives another result
        // code and therefore counts as Ignore.
        return box.exec() == CAbortIgnoreMsgBox::kAbort ? PromptAnswer::Abort : PromptAnswer::Ignore;
    }
    QMessageBox box(owner_);
    box.setWindowTitle("kivo");
    box.setText(message);
    switch (kind) {
        case PromptKind::Ok:
            box.setIcon(QMessageBox::Warning);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case PromptKind::Info:
            box.setIcon(QMessageBox::Information);
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case PromptKind::OkCancel:
            box.setIcon(QMessageBox::Warning);
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case PromptKind::YesNo:
            box.setIcon(QMessageBox::Question);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case PromptKind::YesNoCancel:
            box.setIcon(QMessageBox::Question);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        // Answered above and never reached; the case keeps the switch complete over the enum.
        case PromptKind::AbortIgnore:
            break;
    }
    // The button texts of a Japanese system, whatever the language of this one.
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Ok, "OK"}, {QMessageBox::Cancel, "キャンセル"},
        {QMessageBox::Yes, "はい(&Y)"}, {QMessageBox::No, "いいえ(&N)"}};
    for (const auto& [button, caption] : captions) {
        // button() returns null for a button this box does not have, so one table serves every
        // kind.
        if (QAbstractButton* shown = box.button(button)) shown->setText(caption);
    }
    switch (box.exec()) {
        case QMessageBox::Yes: return PromptAnswer::Yes;
        case QMessageBox::No: return PromptAnswer::No;
        case QMessageBox::Cancel: return PromptAnswer::Cancel;
        // Reached for the OK button, the one standard button used here without a case of its own.
        default: return PromptAnswer::Ok;
    }
}

}  // namespace kivo
