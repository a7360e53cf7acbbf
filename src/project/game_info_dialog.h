// "棋譜情報": the players, date, place, event, handicap, komi, result and comment of the
// game. Texts are refused at entry when CP932 cannot hold them, when they pass their byte
// limit in CP932, or when they would begin with "//" (the project file reads such a line
// as a comment).
#pragma once

#include <QDialog>

#include "model/game_info.h"

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace kivo {

class CEditDlg : public QDialog {
    Q_OBJECT
public:
    CEditDlg(const GameInfo& info, QWidget* parent = nullptr);

    // The values of the controls as OK stores them.
    void storeInto(GameInfo& info) const;

    QLineEdit* whiteEdit() const { return white_; }
    QLineEdit* blackEdit() const { return black_; }
    QDateEdit* dateEdit() const { return date_; }
    QLineEdit* placeEdit() const { return place_; }
    QLineEdit* eventEdit() const { return event_; }
    QComboBox* handicapBox() const { return handicap_; }
    QLineEdit* komiEdit() const { return komi_; }
    QComboBox* resultBox() const { return result_; }
    QLineEdit* marginEdit() const { return margin_; }
    QLineEdit* commentEdit() const { return comment_; }

private:
    QLineEdit* limitedEdit(const char* name, int byteLimit);

    QLineEdit* white_;
    QLineEdit* black_;
    QDateEdit* date_;
    QLineEdit* place_;
    QLineEdit* event_;
    QComboBox* handicap_;
    QLineEdit* komi_;
    QComboBox* result_;
    QLineEdit* margin_;
    QLineEdit* comment_;
};

}  // namespace kivo
