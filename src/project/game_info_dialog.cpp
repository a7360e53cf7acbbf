/*
 * Shows a GameInfo in editable controls and reads the controls back into one. The constructor
 * fills the controls from the given info, validators guard the free texts while they are edited,
 * and storeInto turns the contents back into values. Accepting the dialog only closes it, so the
 * caller has to call storeInto to get the edits. Handicap and result are kept as indices into
 * their text tables but edited as text, so they are looked up by text on the way back.
 */
#include "project/game_info_dialog.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include "model/lenient_number.h"
#include "model/printf_format.h"
#include "project/text_encoding.h"

namespace kivo {

namespace {

// Accepts what the project file can store and read back: CP932 text within the byte
// limit that does not begin with "//".
class Cp932Validator : public QValidator {
public:
    Cp932Validator(int byteLimit, QObject* parent) : QValidator(parent), byteLimit_(byteLimit) {}
    // Invalid makes the line edit refuse the keystroke or paste. The limit counts CP932 bytes, not
    // characters: 100 bytes hold 50 kanji of two bytes each. A single "/" at the start is
    // accepted, and the second one is refused.
    State validate(QString& input, int&) const override {
        const std::optional<size_t> length = cp932Length(input.toStdString());
        if (!length || static_cast<int>(*length) > byteLimit_ || input.startsWith("//")) {
            return Invalid;
        }
        return Acceptable;
    }

private:
    int byteLimit_;
};

// The field holds just this rounded text, so further decimals are lost when the dialog is stored,
// even if the field was not touched.
QString oneDecimal(float value) {
    return QString::fromStdString(printfFormat("%.1f", static_cast<double>(value)));
}

// Compares whole texts exactly and returns the first match. Typed text that is not in the table
// gives -1, which the constructor handles as an unknown index when the info is shown again.
int indexOfText(const QString& text, const char* const* texts, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (text.toStdString() == texts[i]) return static_cast<int>(i);
    }
    return -1;
}

QDate dateOf(const std::string& date) {
    // The length check keeps the substr calls below within the text. The fields are taken by
    // position, as in "2004-05-06": year at 0, month at 5, day at 8; the separators are not looked
    // at.
    if (date.size() < 10) return QDate::currentDate();
    const QDate parsed(std::atoi(date.substr(0, 4).c_str()), std::atoi(date.substr(5, 2).c_str()),
                       std::atoi(date.substr(8, 2).c_str()));
    // Text that is no calendar date, such as month 13, gives today like a text that is too short.
    return parsed.isValid() ? parsed : QDate::currentDate();
}

}  // namespace

// limitedEdit runs while the members are still being initialised; it may, because it uses only the
// finished QDialog base as parent and touches no member.
CEditDlg::CEditDlg(const GameInfo& info, QWidget* parent)
    : QDialog(parent), white_(limitedEdit("whiteEdit", 100)), black_(limitedEdit("blackEdit", 100)),
      date_(new QDateEdit(this)), place_(limitedEdit("placeEdit", 200)),
      event_(limitedEdit("eventEdit", 300)), handicap_(new QComboBox(this)), komi_(new QLineEdit(this)),
      result_(new QComboBox(this)), margin_(new QLineEdit(this)), comment_(limitedEdit("commentEdit", 300)) {
    setWindowTitle("棋譜情報");
    setObjectName("gameInfoDialog");
    white_->setText(QString::fromStdString(info.whitePlayer));
    black_->setText(QString::fromStdString(info.blackPlayer));
    place_->setText(QString::fromStdString(info.place));
    comment_->setText(QString::fromStdString(info.comment));
    event_->setText(QString::fromStdString(info.eventName));
    komi_->setText(oneDecimal(info.komi));
    margin_->setText(oneDecimal(info.margin));
    komi_->setObjectName("komiEdit");
    margin_->setObjectName("marginEdit");

    date_->setObjectName("dateEdit");
    date_->setCalendarPopup(true);
    date_->setDisplayFormat("yyyy/MM/dd");
    date_->setDate(dateOf(info.date));

    handicap_->setObjectName("handicapBox");
    handicap_->setEditable(true);
    handicap_->setInsertPolicy(QComboBox::NoInsert);
    // Typed text stands as typed: Qt's completer would turn "５" into "５子".
    handicap_->setCompleter(nullptr);
    for (size_t i = 0; i < HandicapTexts.size(); ++i) {
        handicap_->addItem(HandicapTexts[i], static_cast<int>(i));
    }
    // An index outside the table, such as the -1 of an unlisted text, shows the first entry, and
    // storing then writes that entry's index unless the user changes it.
    const bool knownHandicap = info.handicap >= 0 && info.handicap < static_cast<int>(HandicapTexts.size());
    handicap_->setCurrentIndex(knownHandicap ? info.handicap : 0);
    handicap_->setEditText(HandicapTexts[knownHandicap ? static_cast<size_t>(info.handicap) : 0]);
    // A choice from the list sets the usual komi; typing does not.
    connect(handicap_, QOverload<int>::of(&QComboBox::activated), this, [this](int position) {
        handicap_->setEditText(HandicapTexts[static_cast<size_t>(position)]);
        // The first entry gives 6.5, every other one 0.0.
        komi_->setText(oneDecimal(position == 0 ? 6.5f : 0.0f));
    });

    result_->setObjectName("resultBox");
    result_->setEditable(true);
    result_->setInsertPolicy(QComboBox::NoInsert);
    result_->setCompleter(nullptr);
    for (const char* text : ResultTexts) result_->addItem(text);
    // Sorting makes the positions in the box differ from the indices of ResultTexts, so a result
    // must be set and read by its text, never by the box's current index.
    result_->model()->sort(0);
    const bool knownResult = info.result >= 0 && info.result < static_cast<int>(ResultTexts.size());
    result_->setEditText(knownResult ? ResultTexts[static_cast<size_t>(info.result)] : "---");

    // Captions stand in columns 0 and 3 and fields in 2 and 4, with column 1 for the caption of
    // the white player; the wide fields span columns 2 to 4.
    auto* grid = new QGridLayout(this);
    auto label = [this](const char* text) { return new QLabel(text, this); };
    grid->addWidget(label("対局者"), 0, 0);
    grid->addWidget(label("白"), 0, 1);
    grid->addWidget(white_, 0, 2);
    grid->addWidget(label("黒"), 0, 3);
    grid->addWidget(black_, 0, 4);
    grid->addWidget(label("対局日"), 1, 0);
    grid->addWidget(date_, 1, 2);
    grid->addWidget(label("対局場所"), 2, 0);
    grid->addWidget(place_, 2, 2, 1, 3);
    grid->addWidget(label("棋戦名"), 3, 0);
    grid->addWidget(event_, 3, 2, 1, 3);
    grid->addWidget(label("手合"), 4, 0);
    grid->addWidget(handicap_, 4, 2);
    grid->addWidget(label("コミ"), 4, 3);
    grid->addWidget(komi_, 4, 4);
    grid->addWidget(label("勝敗"), 5, 0);
    grid->addWidget(result_, 5, 2);
    grid->addWidget(label("目数"), 5, 3);
    grid->addWidget(margin_, 5, 4);
    grid->addWidget(label("コメント"), 6, 0);
    grid->addWidget(comment_, 6, 2, 1, 3);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton("キャンセル", QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, 7, 0, 1, 5);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(465, 300);
}

QLineEdit* CEditDlg::limitedEdit(const char* name, int byteLimit) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    // The edit is the validator's parent and deletes it along with itself.
    edit->setValidator(new Cp932Validator(byteLimit, edit));
    return edit;
}

// Overwrites the members that have a control and leaves the rest of info alone. It reads the
// controls whether or not the dialog was accepted, so the caller decides when the values count.
void CEditDlg::storeInto(GameInfo& info) const {
    info.handicap = indexOfText(handicap_->currentText(), HandicapTexts.data(), HandicapTexts.size());
    info.komi = static_cast<float>(readLenientDouble(komi_->text().toStdString()));
    info.blackPlayer = black_->text().toStdString();
    info.whitePlayer = white_->text().toStdString();
    info.place = place_->text().toStdString();
    const QDate date = date_->date();
    // Writes the fixed-width form that dateOf takes apart by position, not the slashed form on
    // display.
    info.date = printfFormat("%04d-%02d-%02d", date.year(), date.month(), date.day());
    info.result = indexOfText(result_->currentText(), ResultTexts.data(), ResultTexts.size());
    info.margin = static_cast<float>(readLenientDouble(margin_->text().toStdString()));
    info.comment = comment_->text().toStdString();
    info.eventName = event_->text().toStdString();
}

}  // namespace kivo
