// The nine-point result panel and the texts of its figures.
#include "ui/ninepanel.h"

#include "common/valuetext.h"
#include "i18n/msgmanager.h"
#include "ui/displaytexts.h"
#include "ui/widgets.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QTableWidget>
#include <QLocale>
#include <QVBoxLayout>
#include <cmath>

namespace {

// An en dash, shown wherever a figure has no value.
const QString kNone = QStringLiteral("\u2013");

// The enum order is the row order of the figures on the panel and on the clipboard. It also
// indexes FNames, FValues and valueNames. FigCount counts the figures, and FigContrast, being
// last, is handled by the default branches below.
enum tFigure {
    FigLmin,
    FigLmax,
    FigMean,
    FigUniformity,
    FigNonUniformity,
    FigCentreWhite,
    FigCentreBlack,
    FigContrast,
    FigCount
};

QString FigureName(int figure)
{
    switch (figure) {
    case FigLmin:
        return Msg("tb9Lmin", QStringLiteral("Lmin"));
    case FigLmax:
        return Msg("tb9Lmax", QStringLiteral("Lmax"));
    case FigMean:
        return Msg("tb9Mean", QStringLiteral("Mittelwert"));
    case FigUniformity:
        return Msg("tb9Uniformity", QString::fromUtf8("Gleichmäßigkeit Lmin / Lmax"));
    case FigNonUniformity:
        return Msg("tb9NonUniformity",
                   QString::fromUtf8("Ungleichmäßigkeit (Lmax – Lmin) / Lmax"));
    case FigCentreWhite:
        return Msg("tb9CentreWhite", QString::fromUtf8("Mitte weiß"));
    case FigCentreBlack:
        return Msg("tb9CentreBlack", QStringLiteral("Mitte schwarz"));
    default:
        return Msg("tb9Contrast", QStringLiteral("Kontrast"));
    }
}

QString UnitName(uint8_t unitCode)
{
    // Trimmed so that the unit can stand in a cell of its own. NineValueText instead appends
    // UnitSuffix directly to the number.
    return UnitSuffix(unitCode).trimmed();
}

QString PercentHead(int percent)
{
    // For example, 25 gives "25 %".
    return QString::number(percent) + QStringLiteral(" %");
}

// A figure's number and unit as separate texts, for the panel and the clipboard alike.
struct tFigureText {
    QString Number;
    QString Unit;
};

// Splits each figure into number and unit. Luminances get two decimals and the unit. Uniformity is
// a bare ratio with a dash when absent. Non-uniformity is a percentage with one decimal. Contrast
// has one decimal with no unit.
tFigureText FigureText(const tNineResult& r, int figure, QChar point)
{
    const QString unit = UnitName(r.Unit);
    switch (figure) {
    case FigLmin:
        return {ValueNumber(r.Min, 2, point), unit};
    case FigLmax:
        return {ValueNumber(r.Max, 2, point), unit};
    case FigMean:
        return {ValueNumber(r.Mean, 2, point), unit};
    case FigUniformity:
        return {NineRatioText(r.Uniformity, point), {}};
    case FigNonUniformity:
        // Both parts depend on the optional: without a value the number is a dash and no "%"
        // follows.
        return {r.NonUniformityPercent ? ValueNumber(*r.NonUniformityPercent, 1, point) : kNone,
                r.NonUniformityPercent ? QStringLiteral("%") : QString()};
    case FigCentreWhite:
        return {ValueNumber(r.CentreWhite(), 2, point), unit};
    case FigCentreBlack:
        return {ValueNumber(r.Black, 2, point), unit};
    default:
        switch (r.Contrast.Kind) {
        case tContrast::tKind::Ratio:
            return {ValueNumber(r.Contrast.Ratio, 1, point), {}};
        case tContrast::tKind::LowerBound:
            // For example, a lower-bound ratio of 850 gives "> 850.0" with '.' as point: black was
            // below what the meter resolves, so the true contrast is at least that.
            return {QStringLiteral("> ") + ValueNumber(r.Contrast.Ratio, 1, point), {}};
        default:
            return {kNone, {}};
        }
    }
}

} // namespace

QChar NineDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    // A locale whose decimal separator is not exactly one character falls back to '.'.
    return point.size() == 1 ? point.front() : QChar(u'.');
}

QString NineValueText(float value, uint8_t unitCode, QChar decimalPoint)
{
    return ValueNumber(value, 2, decimalPoint) + UnitSuffix(unitCode);
}

QString NineRatioText(const std::optional<double>& ratio, QChar decimalPoint)
{
    return ratio ? ValueNumber(*ratio, 2, decimalPoint) : kNone;
}

QString NineContrastText(const tContrast& contrast, QChar decimalPoint)
{
    return ContrastText(contrast, decimalPoint);
}

QString NineContrastWords(const tContrast& contrast)
{
    switch (contrast.Kind) {
    case tContrast::tKind::LowerBound:
        return Msg("tb9ContrastBound",
                   QString::fromUtf8("Schwarz unter der Auflösung des Meßgeräts: der Kontrast "
                                     "ist mindestens so groß"));
    case tContrast::tKind::MeasuringError:
        return Msg("tb9ContrastError",
                   QString::fromUtf8("Die Mitte auf Schwarz ist nicht dunkler als auf Weiß: "
                                     "bitte noch einmal messen"));
    default:
        return QString();
    }
}

// Builds tab-separated lines so that a spreadsheet splits them into cells. The lines are the title
// with the unit, a header row of the point percents, three rows of white values, and one line per
// figure: name, number, then the unit and the contrast words only where they are not empty.
QString NineClipboardText(const tNineResult& r, QChar decimalPoint)
{
    const QChar tab(u'\t');
    QString text = Msg("tb9Title", QStringLiteral("Neun-Punkte-Messung")) + tab +
                   UnitName(r.Unit) + u'\n';
    for (const int percent : kPointPercents)
        text += tab + PercentHead(percent);
    text += u'\n';
    // Point i lies at row i / 3, column i % 3; the panel's FPoints cells use the same mapping.
    for (int row = 0; row < 3; ++row) {
        text += PercentHead(kPointPercents[size_t(row)]);
        for (int column = 0; column < 3; ++column)
            text += tab + ValueNumber(r.White[size_t(row * 3 + column)], 2, decimalPoint);
        text += u'\n';
    }
    for (int figure = 0; figure < FigCount; ++figure) {
        const tFigureText f = FigureText(r, figure, decimalPoint);
        QString line = FigureName(figure) + tab + f.Number;
        if (!f.Unit.isEmpty()) line += tab + f.Unit;
        // Only the contrast line can carry words, and only for a lower bound or a measuring error.
        if (figure == FigContrast && !NineContrastWords(r.Contrast).isEmpty())
            line += tab + NineContrastWords(r.Contrast);
        text += line + u'\n';
    }
    return text;
}

// ---- the panel

namespace {

// Pixel size of the panel's body text, buttons and table.
constexpr int kLinePixels = 13;

// The panel at the test picture's design size, with room for the longest texts of the four
// languages.
constexpr QSize kDesignSize(800, 420);

} // namespace

TNineResultPanel::TNineResultPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("NineResult"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(192, 192, 192));
    p.setColor(QPalette::WindowText, Qt::black);
    setPalette(p);
    setMinimumSize(kDesignSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    FTitle = AddLabel("NineTitle", 18, true);
    layout->addWidget(FTitle);

    auto* tables = new QHBoxLayout;
    FPoints = new QTableWidget(3, 3, this);
    FPoints->setObjectName(QStringLiteral("NinePoints"));
    FPoints->setFont(ArialFont(kLinePixels));
    FPoints->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FPoints->setSelectionMode(QAbstractItemView::ContiguousSelection);
    FPoints->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FPoints->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FPoints->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    FPoints->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    FPoints->horizontalHeader()->setFont(ArialFont(kLinePixels, true));
    FPoints->verticalHeader()->setFont(ArialFont(kLinePixels, true));
    FPoints->horizontalHeader()->setSectionsClickable(false);
    FPoints->verticalHeader()->setSectionsClickable(false);
    // 4 × 30 gives room for the header row and three value rows at about 30 pixels each.
    FPoints->setMinimumSize(300, 4 * 30);
    QStringList heads;
    for (const int percent : kPointPercents)
        heads << PercentHead(percent);
    FPoints->setHorizontalHeaderLabels(heads);
    FPoints->setVerticalHeaderLabels(heads);
    // The nine cells are created once here. ShowResult only replaces their text.
    for (int i = 0; i < kNinePoints; ++i) {
        auto* item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        FPoints->setItem(i / 3, i % 3, item);
    }
    tables->addWidget(FPoints, 3);
    tables->addSpacing(24);

    auto* figures = new QGridLayout;
    figures->setHorizontalSpacing(16);
    figures->setVerticalSpacing(6);
    // The names follow tFigure's order, so valueNames[i] names FValues[i].
    static const char* const valueNames[FigCount] = {
        "LminValue",       "LmaxValue",        "MeanValue",        "UniformityValue",
        "NonUniformityValue", "CentreWhiteValue", "CentreBlackValue", "ContrastValue"};
    for (int i = 0; i < FigCount; ++i) {
        // The name labels get no object name, since AddLabel skips it for an empty name.
        FNames[i] = AddLabel("");
        // Uniformity and contrast are shown in bold.
        FValues[i] = AddLabel(valueNames[i], kLinePixels, i == FigUniformity || i == FigContrast);
        FValues[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        FValues[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The buddy link ties each figure name to its value label.
        FNames[i]->setBuddy(FValues[i]);
        figures->addWidget(FNames[i], i, 0);
        figures->addWidget(FValues[i], i, 1);
    }
    // Room for the widest value a meter gives, so that another result moves nothing.
    figures->setColumnMinimumWidth(
        1, QFontMetrics(ArialFont(kLinePixels, true))
                   .horizontalAdvance(QString::fromUtf8("0000000.00 cd/m²")) + 4);
    // The stretch row below the last figure keeps the figures at the top of their column.
    figures->setRowStretch(FigCount, 1);
    figures->setColumnStretch(0, 1);
    tables->addLayout(figures, 2);
    layout->addLayout(tables, 1);

    // Both lines keep their height when empty.
    FWords = AddLabel("ContrastWords", kLinePixels, true);
    FWords->setAlignment(Qt::AlignRight);
    // Fixed at one line's height, so the table above does not move when the contrast words appear
    // or vanish.
    FWords->setFixedHeight(FWords->fontMetrics().height());
    layout->addWidget(FWords);
    FNote = AddLabel("NineNote");
    FNote->setFixedHeight(FNote->fontMetrics().height());
    // A long path is shortened in its middle, never widens the panel.
    FNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(FNote);

    auto* buttons = new QHBoxLayout;
    // The buttons are created with empty text; ShowResult sets their texts and tooltips each time
    // a result is shown.
    const auto button = [&](const char* name) {
        auto* b = new TRoundButton(QString(), this, kLinePixels);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(30);
        buttons->addWidget(b);
        return b;
    };
    FCopyBtn = button("CopyBtn");
    FSaveBtn = button("SaveBtn");
    FRepeatBtn = button("RepeatBtn");
    FCloseBtn = button("CloseBtn");
    layout->addLayout(buttons);
}

QSize TNineResultPanel::DesignSize()
{
    return kDesignSize;
}

QLabel* TNineResultPanel::AddLabel(const char* name, int pixelSize, bool bold)
{
    auto* label = new QLabel(this);
    // An empty name leaves the object name unset.
    if (*name) label->setObjectName(QString::fromLatin1(name));
    label->setFont(ArialFont(pixelSize, bold));
    label->setTextFormat(Qt::PlainText);
    return label;
}

void TNineResultPanel::ShowResult(const tNineResult& r, QChar decimalPoint)
{
    // Every text is set anew on each call, so the messages in force at that moment are used.
    FTitle->setText(Msg("tb9Title", QStringLiteral("Neun-Punkte-Messung")));
    FPoints->setAccessibleName(FTitle->text());
    FPoints->setAccessibleDescription(
        Msg("tb9GridHint", QString::fromUtf8("Meßwerte an den neun Punkten: Zeilen in Prozent "
                                             "der Höhe, Spalten in Prozent der Breite")));
    FPoints->setToolTip(FPoints->accessibleDescription());
    for (int i = 0; i < kNinePoints; ++i)
        FPoints->item(i / 3, i % 3)
            ->setText(NineValueText(r.White[size_t(i)], r.Unit, decimalPoint));
    for (int i = 0; i < FigCount; ++i) {
        FNames[i]->setText(FigureName(i));
        const tFigureText f = FigureText(r, i, decimalPoint);
        // The contrast cell uses NineContrastText. The other cells join number and unit with a
        // space, or show the number alone when there is no unit.
        FValues[i]->setText(i == FigContrast ? NineContrastText(r.Contrast, decimalPoint)
                            : f.Unit.isEmpty() ? f.Number
                                               : f.Number + u' ' + f.Unit);
        // The name's label is its buddy, and says what the value is to a screen reader.
        FValues[i]->setAccessibleDescription(FNames[i]->text());
    }
    FWords->setText(NineContrastWords(r.Contrast));
    // Clears any note left from an earlier result.
    SetNote(QString());

    FCopyBtn->setText(Msg("tb9CopyBtn", QStringLiteral("Kopieren")));
    FCopyBtn->setToolTip(
        Msg("tb9CopyHint", QStringLiteral("Ergebnis in die Zwischenablage kopieren")));
    FSaveBtn->setText(Msg("tb9SaveBtn", QString::fromUtf8("Als CSV speichern …")));
    FRepeatBtn->setText(Msg("tb9RepeatBtn", QStringLiteral("Wiederholen")));
    FCloseBtn->setText(Msg("tb9CloseBtn", QString::fromUtf8("Schließen")));
    FCloseBtn->setToolTip(Msg("tb9CloseHint", QStringLiteral("Zurück zum Testbild")));
}

void TNineResultPanel::SetNote(const QString& text)
{
    // The full text is kept for re-eliding on resize. The tooltip and accessible name carry it
    // whole while the label may show it shortened.
    FNoteText = text;
    FNote->setToolTip(text);
    FNote->setAccessibleName(text);
    ShowNote();
}

void TNineResultPanel::ShowNote()
{
    // The text is elided in the middle to the label's current width. For example, a long path
    // keeps its start and file name, with "…" between them.
    FNote->setText(FNote->fontMetrics().elidedText(FNoteText, Qt::ElideMiddle, FNote->width()));
}

void TNineResultPanel::resizeEvent(QResizeEvent* event)
{
    // The base class handles the resize first, then the note is elided again to the label's new
    // width.
    QFrame::resizeEvent(event);
    ShowNote();
}
