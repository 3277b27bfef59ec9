// The result of a nine-point measurement on the test picture: the nine readings where their
// points lie, the figures, and the buttons that copy, save and repeat it. Texts come from the
// messages file at the moment they are shown; values carry the user's decimal separator.
#pragma once

#include "measuring/ninepoint.h"

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;
class QTableWidget;

// The decimal separator of the language shown: the default locale, which follows the chosen
// language, never the system's.
QChar NineDecimalPoint();

// "245.30 cd/m²" with the given separator: two decimals, as the test picture shows readings.
QString NineValueText(float value, uint8_t unitCode, QChar decimalPoint);
// Lmin / Lmax with two decimals; "–" without a meaning.
QString NineRatioText(const std::optional<double>& ratio, QChar decimalPoint);
// "790.3 : 1", "> 24530.0 : 1" against a black below the meter's resolution, or what makes
// it no ratio (never infinite), as every display contrast is shown.
QString NineContrastText(const tContrast& contrast, QChar decimalPoint);
// A contrast that is no plain ratio explained in words (a lower bound, a measuring error);
// empty otherwise.
QString NineContrastWords(const tContrast& contrast);

// The result as tab-separated lines that a spreadsheet takes as cells: a title line with the
// unit, the 3 x 3 grid under its percentages, then one line per figure (name, value, unit).
QString NineClipboardText(const tNineResult& result, QChar decimalPoint);

// Laid out by Qt layouts: the design size is its least, and a larger area given to it goes to
// the tables. The lines under the figures keep their room, so that nothing moves when a note
// or the contrast in words comes or goes.
class TNineResultPanel : public QFrame {
    Q_OBJECT
public:
    explicit TNineResultPanel(QWidget* parent = nullptr);

    static QSize DesignSize();

    // Looks up the texts anew and shows the result.
    void ShowResult(const tNineResult& result, QChar decimalPoint);
    // A line under the figures: what copying or saving did.
    void SetNote(const QString& text);

    QPushButton* CopyBtn() const { return FCopyBtn; }
    QPushButton* SaveBtn() const { return FSaveBtn; }
    QPushButton* RepeatBtn() const { return FRepeatBtn; }
    QPushButton* CloseBtn() const { return FCloseBtn; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* AddLabel(const char* name, int pixelSize = 13, bool bold = false);
    void ShowNote();

    QLabel* FTitle = nullptr;
    // The readings where their points lie: rows and columns under the percentages of height
    // and width, which assistive technology reads as the cells' headers.
    QTableWidget* FPoints = nullptr;
    QLabel* FNames[8] = {};
    QLabel* FValues[8] = {};
    QLabel* FWords = nullptr;
    QLabel* FNote = nullptr;
    QString FNoteText;
    QPushButton* FCopyBtn = nullptr;
    QPushButton* FSaveBtn = nullptr;
    QPushButton* FRepeatBtn = nullptr;
    QPushButton* FCloseBtn = nullptr;
};
