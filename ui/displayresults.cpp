// The display measurement's results window: the record, a tab per test measured with its
// charts, tables and verdicts, and copy, CSV and PDF.
#include "ui/displayresults.h"

#include "common/displayscene.h"
#include "common/valuetext.h"
#include "i18n/dialogtool.h"
#include "i18n/formcontrols.h"
#include "i18n/language.h"
#include "i18n/msgmanager.h"
#include "ui/displaycharts.h"
#include "ui/displayreport.h"
#include "ui/displaytexts.h"
#include "ui/editorhook.h"
#include "ui/savelist.h"
#include "ui/settings.h"
#include "ui/widgets.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QDateTime>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <cmath>
#include <map>

namespace {

// The en dash stands in for any absent value: an empty record field, a missing optional number, a
// point with no reading, or an unset start time.
const QString kNone = QStringLiteral("\u2013");

// A chart drawn anew at the size the window gives it, so that it scales with the window.
class TChartLabel : public QLabel {
public:
    // The label keeps only a reference to the run it is given, so that run must outlive the label.
    TChartLabel(tDisplayChart chart, const tDisplayRun& run, QWidget* parent)
        : QLabel(parent), FChart(chart), FRun(run)
    {
        setAlignment(Qt::AlignCenter);
        // The picture follows the room it gets, never asks for more.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        // An explicit minimum still holds under the Ignored policy, so a layout never squeezes a
        // chart below 240 × 160.
        setMinimumSize(240, 160);
        setFocusPolicy(Qt::TabFocus); // screen readers reach it with the keyboard
        // The same tag is put on every label whose text this form sets itself: the charts, the
        // cold warning, the note and the record's values.
        setProperty("tag", kRunTimeTextTag);
    }
    // Under the Ignored policy, layouts do not use this hint; it only answers callers that ask for
    // one.
    QSize sizeHint() const override { return {440, 280}; }

protected:
    // Each resize draws a fresh image at exactly the new size rather than scaling an old pixmap,
    // so lines and text stay sharp. Until the first resize the label shows nothing.
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        // An empty size, with zero width or height, makes no image at all.
        if (!event->size().isEmpty())
            setPixmap(QPixmap::fromImage(DisplayChartImage(FChart, FRun, event->size())));
    }

private:
    tDisplayChart FChart;
    // This reference is read on every resize, so the run must stay alive and unchanged for as long
    // as the chart is shown.
    const tDisplayRun& FRun;
};

// All on-screen numbers go through here with the decimal point from ShownDecimalPoint, so tables
// and figures agree with each other.
QString Num(double value, int decimals)
{
    return ValueNumber(value, decimals, ShownDecimalPoint());
}

// An empty optional gives the dash instead of a number; for example, nullopt with 1 decimal shows
// "–".
QString Num(const std::optional<double>& value, int decimals)
{
    return value ? Num(*value, decimals) : kNone;
}

// Luminances from a black of a few thousandths to a white of thousands of cd/m².
QString Lum(double value)
{
    // Unlike Num, no decimal count is given; LuminanceNumber decides it, so tables can hold very
    // dark and very bright values alike.
    return LuminanceNumber(value, ShownDecimalPoint());
}

QString UnitName(uint8_t unit)
{
    // The suffix is trimmed so the unit fits right after the slash in column heads such as "L /
    // %1".
    return UnitSuffix(unit).trimmed();
}

QString YesNo(bool yes)
{
    // The words are looked up through Msg, so the table and figure lines follow the current
    // language.
    return yes ? Msg("dispResYesMsg", QStringLiteral("ja"))
               : Msg("dispResNoMsg", QStringLiteral("nein"));
}

// Builds a read-only table with hidden row numbers, stretched columns and block selection for
// copying. The rows argument may be 0, as on the contrast page, where rows are appended later.
QTableWidget* Table(QWidget* parent, const QStringList& heads, int rows, const QString& name)
{
    auto* table = new QTableWidget(rows, int(heads.size()), parent);
    table->setHorizontalHeaderLabels(heads);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::ContiguousSelection);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setAccessibleName(name);
    table->setMinimumHeight(120);
    return table;
}

// The item flags leave out ItemIsEditable. The first column is left-aligned as a label, and the
// rest are right-aligned so that numbers line up by place value.
void SetCell(QTableWidget* table, int row, int column, const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(column == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                       : Qt::AlignRight | Qt::AlignVCenter);
    table->setItem(row, column, item);
}

// The figures under a table: lines a screen reader reads as they stand, selectable.
QLabel* Figures(QWidget* parent, const QStringList& lines)
{
    // Plain text keeps any characters in the values from being read as markup. The accessible name
    // is the full text, so a screen reader reads every line.
    auto* label = new QLabel(lines.join(u'\n'), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setAccessibleName(label->text());
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Only Met or Failed come from here; callers that have no verdict pick NoVerdict themselves.
QString VerdictOf(bool met)
{
    return DisplayVerdictText(met ? tDisplayVerdict::Met : tDisplayVerdict::Failed);
}

} // namespace

// Holds the results, computed once, and every control the form made. The page builders fill
// Charts, and Chart() reads it back.
struct TDisplayResultsForm::tControls {
    // Set once in the constructor, before any page is built; the pages and the cold warning all
    // read this copy.
    tDisplayResults Results;
    QTabWidget* Tabs = nullptr;
    // Only charts whose tab was built are present; for example, Uniformity50 is missing when the
    // plan measures no half level.
    std::map<tDisplayChart, QLabel*> Charts;
    QLabel* ColdLabel = nullptr;
    QLabel* NoteLabel = nullptr;
    TRoundButton* CopyBtn = nullptr;
    TRoundButton* CsvBtn = nullptr;
    TRoundButton* PdfBtn = nullptr;
    TRoundButton* CloseBtn = nullptr;
    QVBoxLayout* Page = nullptr;
};

TDisplayResultsForm::TDisplayResultsForm(const tDisplayRun& run, const tDisplayRecord& record,
                                         QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), F(new tControls), FRun(run),
      FRecord(record)
{
    // The default file chooser. Because last is static, it remembers the last path across every
    // results form and every call in the process. Any suffix other than "pdf" gets the CSV filter.
    FChoose = [](QWidget* parent, const QString& suffix) {
        static QString last;
        const tFileType type =
            suffix == QLatin1String("pdf")
                ? tFileType{Msg("surveyPdfFilterMsg", QStringLiteral("PDF-Dateien")), suffix}
                : tFileType{Msg("surveyCsvFilterMsg", QStringLiteral("CSV-Dateien")), suffix};
        return ChooseFileOfTypes(parent, true, {type}, last).Path;
    };
    // Must come before CreateTabs and before the cold text is set, since both read F->Results.
    F->Results = FRun.Results(FRecord); // the room's light counts for DICOM
    setObjectName(QStringLiteral("DisplayResultsForm"));
    setWindowTitle(QStringLiteral("Ergebnisse der Bildschirmmessung"));
    setFont(ArialFont(12));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(palette);
    setAutoFillBackground(true);

    // The order of the adds below fixes the vertical order: record, cold warning, tabs, note,
    // buttons.
    F->Page = new QVBoxLayout(this);
    // Needs F->Page to exist already, since the record's grid is added to it.
    CreateRecord();

    // The cold warning is bold and dark red. It stays hidden unless the results say the display
    // was measured cold.
    F->ColdLabel = Named(new QLabel(this), "ColdLabel");
    F->ColdLabel->setProperty("tag", kRunTimeTextTag);
    F->ColdLabel->setWordWrap(true);
    F->ColdLabel->setFont(ArialFont(12, true));
    QPalette warn = F->ColdLabel->palette();
    warn.setColor(QPalette::WindowText, QColor(160, 0, 0));
    F->ColdLabel->setPalette(warn);
    F->Page->addWidget(F->ColdLabel);

    // Added after the warning and with stretch 1, so the tabs take all the spare height.
    CreateTabs();

    // The note line below the tabs reports the outcome of the last copy or save.
    F->NoteLabel = Named(new TElidedLabel(this), "NoteLabel");
    F->NoteLabel->setProperty("tag", kRunTimeTextTag);
    F->Page->addWidget(F->NoteLabel);

    auto* buttons = new QHBoxLayout;
    // Each button gets its object name, a minimum size, and its place in the row in call order.
    const auto button = [this, buttons](const char* name, const QString& caption) {
        auto* b = Named(new TRoundButton(caption, this), name);
        b->setMinimumSize(150, 30);
        buttons->addWidget(b);
        return b;
    };
    F->CopyBtn = button("CopyBtn", QStringLiteral("Kopieren"));
    F->CopyBtn->setToolTip(QStringLiteral("Ergebnis in die Zwischenablage kopieren"));
    F->CsvBtn = button("CsvBtn", QString::fromUtf8("CSV …"));
    F->CsvBtn->setToolTip(QStringLiteral("Messwerte und Kennwerte als CSV-Datei speichern"));
    F->PdfBtn = button("PdfBtn", QString::fromUtf8("PDF-Bericht …"));
    // The stretch pushes the Close button to the far end of the row, away from the three output
    // buttons.
    buttons->addStretch(1);
    F->CloseBtn = button("CloseBtn", QString::fromUtf8("Schließen"));
    F->Page->addLayout(buttons);

    connect(F->CopyBtn, &QPushButton::clicked, this, &TDisplayResultsForm::CopyBtnclick);
    connect(F->CsvBtn, &QPushButton::clicked, this, &TDisplayResultsForm::CsvBtnclick);
    connect(F->PdfBtn, &QPushButton::clicked, this, &TDisplayResultsForm::PdfBtnclick);
    connect(F->CloseBtn, &QPushButton::clicked, this, &QWidget::close);

    // This runs after every named control exists. It also comes before the buddy loop, so the
    // accessible descriptions take the captions' texts as they stand after this call.
    TranslateForm(1, FormsLanguageFile(), this);
    WatchFormEditorKey(this);
    // The record's values are read with their captions.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy()) label->buddy()->setAccessibleDescription(label->text());

    // The text is filled in even when the warning stays hidden; only its visibility depends on
    // MeasuredCold.
    const bool cold = F->Results.MeasuredCold;
    F->ColdLabel->setText(DisplayColdText(F->Results));
    F->ColdLabel->setAccessibleName(F->ColdLabel->text());
    F->ColdLabel->setVisible(cold);

    // Activating first makes totalMinimumSize count every widget added above. The window is then
    // at least 640 × 480 and opens at 1000 × 760, or larger if the layout needs more.
    layout()->activate();
    setMinimumSize(QSize(640, 480).expandedTo(layout()->totalMinimumSize()));
    resize(QSize(1000, 760).expandedTo(minimumSize()));
}

TDisplayResultsForm::~TDisplayResultsForm()
{
    // Only the holder struct is freed here; the widgets belong to the form through their Qt
    // parents.
    delete F;
}

// These accessors hand out pointers the form keeps owning; they are valid only as long as the form
// exists.
QTabWidget* TDisplayResultsForm::Tabs() const
{
    return F->Tabs;
}
QLabel* TDisplayResultsForm::ColdLabel() const
{
    return F->ColdLabel;
}
QLabel* TDisplayResultsForm::NoteLabel() const
{
    return F->NoteLabel;
}
QPushButton* TDisplayResultsForm::CopyBtn() const
{
    return F->CopyBtn;
}
QPushButton* TDisplayResultsForm::CsvBtn() const
{
    return F->CsvBtn;
}
QPushButton* TDisplayResultsForm::PdfBtn() const
{
    return F->PdfBtn;
}
QPushButton* TDisplayResultsForm::CloseBtn() const
{
    return F->CloseBtn;
}

// Returns null for a chart whose tab was not built, instead of inserting an empty entry into the
// map.
QLabel* TDisplayResultsForm::Chart(tDisplayChart chart) const
{
    const auto it = F->Charts.find(chart);
    return it == F->Charts.end() ? nullptr : it->second;
}

// ---- the record

void TDisplayResultsForm::CreateRecord()
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    F->Page->addLayout(grid);
    // A start of 0 or less shows the dash; otherwise the start is shown in local time to the
    // minute.
    const QString start = FRecord.StartMs > 0 ? QDateTime::fromMSecsSinceEpoch(FRecord.StartMs)
                                                    .toString(QStringLiteral("yyyy-MM-dd hh:mm"))
                                              : kNone;
    // A missing illuminance reads "nicht gemessen" rather than the dash, so an unmeasured room is
    // told apart from an empty field.
    const QString ambient = FRecord.AmbientLux
                                ? Num(*FRecord.AmbientLux, 1) + QStringLiteral(" lx")
                                : Msg("dispResNotMeasuredMsg", QStringLiteral("nicht gemessen"));
    // The reflection is shown with four decimals, with the unit written after it.
    const QString reflection = Num(FRecord.Reflection, 4) + QString::fromUtf8(" (cd/m²)/lx");
    struct tRow {
        const char* Name;
        const char* Caption; // German, UTF-8
        QString Value;
    };
    // Row order sets the grid positions, and each Name builds the object names, such as
    // "DisplayValue" and "DisplayCaption".
    const tRow rows[] = {
        {"Display", "Bildschirm", FRecord.DisplayName},
        {"Settings", "Einstellungen", FRecord.Settings},
        {"Meter", "Messgerät", FRecord.Meter},
        {"Operator", "Messung durch", FRecord.Operator},
        {"Start", "Beginn", start},
        {"Ambient", "Beleuchtungsstärke am Bildschirm", ambient},
        {"Reflection", "Reflexion des Bildschirms", reflection},
        {"Notes", "Bemerkungen", FRecord.Notes.simplified()},
    };
    int i = 0;
    for (const tRow& r : rows) {
        auto* value = Named(new TElidedLabel(this), (QByteArray(r.Name) + "Value").constData());
        value->setProperty("tag", kRunTimeTextTag);
        // An empty value, such as empty notes, shows the dash instead.
        value->setText(r.Value.isEmpty() ? kNone : r.Value);
        value->setAccessibleName(value->text());
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        auto* caption = Named(new QLabel(QString::fromUtf8(r.Caption), this),
                              (QByteArray(r.Name) + "Caption").constData());
        caption->setFont(ArialFont(12, true));
        // The buddy link is what the constructor's loop uses to give each value its caption as an
        // accessible description.
        caption->setBuddy(value);
        // Two pairs a line; the notes take a line of their own.
        const bool wide = i == int(std::size(rows)) - 1;
        // Example with 8 rows: i = 0 goes to row 0, column 0; i = 1 to row 0, column 2; i = 6 to
        // row 3, column 0, leaving that row's right pair empty. i = 7 is wide and goes to row (7 +
        // 1) / 2 = 4, column 0, with its value spanning columns 1 to 3.
        const int row = wide ? (i + 1) / 2 : i / 2, column = wide ? 0 : (i % 2) * 2;
        grid->addWidget(caption, row, column);
        grid->addWidget(value, row, column + 1, 1, wide ? 3 : 1);
        ++i;
    }
    // Only the value columns, 1 and 3, stretch; the caption columns keep the width of their text.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

// ---- the tabs

void TDisplayResultsForm::CreateTabs()
{
    // Not named: its pages depend on the run, not on the forms file.
    F->Tabs = new QTabWidget(this);
    F->Tabs->setDocumentMode(true);
    // Stretch 1 gives the tabs the height that the record, warning, note and buttons leave free.
    F->Page->addWidget(F->Tabs, 1);
    const tDisplayResults& r = F->Results;
    // The warm-up tab needs both the plan's warm-up and at least one reading. The other tabs
    // depend only on whether the results hold that test's figures. Tabs come in the order warm-up,
    // grey, uniformity, contrast.
    if (FRun.Plan().WarmUp && !FRun.WarmUpSeries().empty())
        F->Tabs->addTab(WarmUpPage(), DisplayTestText(tDisplayTest::WarmUp));
    // GreyPage and UniformityPage dereference their optional results, so these checks are what let
    // them do so.
    if (r.Grey) F->Tabs->addTab(GreyPage(), DisplayTestText(tDisplayTest::GreyScale));
    if (r.Uniformity) F->Tabs->addTab(UniformityPage(), DisplayTestText(tDisplayTest::Uniformity));
    // One contrast tab serves both methods; it appears if either the full-screen or the
    // checkerboard contrast exists.
    if (r.FullContrast || r.CheckerContrast)
        F->Tabs->addTab(ContrastPage(), DisplayTestText(tDisplayTest::Contrast));
    F->Tabs->setAccessibleName(Msg("dispResTabsMsg", QStringLiteral("Ergebnisse je Messung")));
}

namespace {

// Creates the label but leaves placing it in a layout, and storing it in Charts, to the caller.
// The spoken description is also used as the tooltip.
QLabel* AddChart(QWidget* page, tDisplayChart chart, const tDisplayRun& run, const QString& name)
{
    auto* label = new TChartLabel(chart, run, page);
    label->setAccessibleName(name);
    label->setAccessibleDescription(DisplayChartDescription(chart, run, ShownDecimalPoint()));
    label->setToolTip(label->accessibleDescription());
    return label;
}

} // namespace

QWidget* TDisplayResultsForm::WarmUpPage()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    QLabel* chart =
        AddChart(page, tDisplayChart::WarmUp, FRun,
                 Msg("dispResWarmUpChartMsg", QStringLiteral("Leuchtdichte beim Aufwärmen")));
    F->Charts[tDisplayChart::WarmUp] = chart;
    box->addWidget(chart, 1);

    const tWarmUpSettings& s = FRun.Plan().WarmUpSettings;
    const std::vector<tWarmUpReading>& series = FRun.WarmUpSeries();
    const tWarmUpState state = F->Results.WarmUp;
    // The span is from the first reading to the last; for example, readings at 0 ms and 1 800 000
    // ms give 30.0 min. An empty series gives 0.
    const double minutes =
        series.empty() ? 0 : double(series.back().Ms - series.front().Ms) / 60000;
    QStringList lines;
    lines << Msg("dispResReadingsMsg", QString::fromUtf8("Messwerte: %1 über %2 min"))
                 .arg(series.size())
                 .arg(Num(minutes, 1));
    if (!series.empty())
        lines << Msg("dispResLastMsg", QString::fromUtf8("Letzter Messwert: %1"))
                     .arg(LuminanceText(series.back().Luminance, F->Results.Unit,
                                        ShownDecimalPoint()));
    // DriftPercent stays empty until one whole window has been measured. The window is shown in
    // minutes: a WindowMs of 300 000 gives 5.0.
    lines << (state.DriftPercent
                  ? Msg("dispResDriftMsg",
                        QString::fromUtf8(
                            "Drift im letzten Zeitfenster: %1 % (Grenze %2 % über %3 min)"))
                        .arg(Num(*state.DriftPercent, 2), Num(s.LimitPercent, 2),
                             Num(double(s.WindowMs) / 60000, 1))
                  : Msg("dispResDriftNoneMsg",
                        QString::fromUtf8("Drift: noch kein ganzes Zeitfenster gemessen")));
    // Stable comes from the results' warm-up state, not from the drift line above.
    lines << (state.Stable ? Msg("dispResStableMsg", QStringLiteral("Stabil"))
                           : Msg("dispResNotStableMsg", QStringLiteral("Nicht stabil")));
    box->addWidget(Figures(page, lines));
    return page;
}

QWidget* TDisplayResultsForm::GreyPage()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    auto* charts = new QHBoxLayout;
    QLabel* grey =
        AddChart(page, tDisplayChart::Grey, FRun,
                 Msg("dispResGreyChartMsg", QStringLiteral("Leuchtdichte je Graustufe")));
    QLabel* gamma = AddChart(page, tDisplayChart::Gamma, FRun,
                             Msg("dispResGammaChartMsg", QStringLiteral("Gamma je Graustufe")));
    F->Charts[tDisplayChart::Grey] = grey;
    F->Charts[tDisplayChart::Gamma] = gamma;
    charts->addWidget(grey, 1);
    charts->addWidget(gamma, 1);
    // Stretch factors of 3 for the charts and 2 for the table split the page's height 3 : 2.
    box->addLayout(charts, 3);

    // Only called when Results.Grey holds a value, which CreateTabs checks before building this
    // page.
    const tGreyFigures& g = *F->Results.Grey;
    const QString unit = UnitName(F->Results.Unit);
    auto* table = Table(page,
                        {Msg("dispResColSignalMsg", QStringLiteral("Signal / %")),
                         Msg("dispResColGrey8Msg", QStringLiteral("Grauwert (8 bit)")),
                         Msg("dispResColLMsg", QStringLiteral("L / %1")).arg(unit),
                         Msg("dispResColRefMsg", QStringLiteral("Bezug / %1")).arg(unit),
                         Msg("dispResColDevMsg", QStringLiteral("Abweichung / %")),
                         Msg("dispResColGammaMsg", QStringLiteral("Gamma")),
                         Msg("dispResColRisesMsg", QStringLiteral("Steigt"))},
                        int(g.Levels.size()),
                        Msg("dispResGreyTableMsg", QStringLiteral("Graustufen je Stufe")));
    for (int row = 0; row < int(g.Levels.size()); ++row) {
        const tGreyLevelFigures& l = g.Levels[size_t(row)];
        // Signal is a fraction and is shown as a percent; for example, 0.25 shows as 25.0.
        SetCell(table, row, 0, Num(l.Signal * 100, 1));
        SetCell(table, row, 1, QString::number(GreyOfLevel(l.Signal))); // as the picture draws it
        SetCell(table, row, 2, Lum(l.Luminance));
        SetCell(table, row, 3, Lum(l.Reference));
        SetCell(table, row, 4, Num(l.DeviationPercent, 1));
        SetCell(table, row, 5, Num(l.Gamma, 2));
        SetCell(table, row, 6, YesNo(l.Rises));
    }
    box->addWidget(table, 2);

    const QChar point = ShownDecimalPoint();
    QStringList lines;
    lines << Msg("dispResReferenceMsg", QStringLiteral("Bezug: %1"))
                 .arg(GreyReferenceText(FRun.Plan().Grey, point));
    // Without valid figures, one explanatory line replaces the gamma, black and white,
    // monotonicity and maximum-deviation lines.
    if (g.Valid) {
        lines << Msg("dispResGammaMsg", QStringLiteral("Gamma gesamt: %1")).arg(Num(g.Gamma, 2))
              << Msg("dispResBlackWhiteMsg", QString::fromUtf8("Schwarz: %1; Weiß: %2"))
                     .arg(LuminanceText(g.Black, F->Results.Unit, point),
                          LuminanceText(g.White, F->Results.Unit, point))
              << Msg("dispResMonotonicMsg", QStringLiteral("Jede Stufe heller als die vorige: %1"))
                     .arg(YesNo(g.Monotonic))
              << Msg("dispResMaxDevMsg", QString::fromUtf8("Größte Abweichung vom Bezug: %1 %"))
                     .arg(Num(g.MaxDeviationPercent, 1));
    } else {
        lines << Msg("dispResGreyInvalidMsg",
                     QString::fromUtf8("Keine Kennwerte: Schwarz oder Weiß fehlt, oder Weiß ist "
                                       "nicht heller als Schwarz."));
    }
    // With no DICOM figures there is no DICOM line at all. Invalid figures give the no-verdict
    // text with its reason.
    if (const std::optional<tDicomFigures>& d = F->Results.Dicom) {
        lines << (d->Valid ? Msg("dispResDicomMsg",
                                 QString::fromUtf8(
                                     "DICOM PS3.14: größte Abweichung des Kontrasts je "
                                     "JND %1 % (Grenze %2 %, Umgebungsleuchtdichte %3): %4"))
                                 .arg(Num(d->MaxDeviationPercent, 1), Num(d->LimitPercent, 1),
                                      LuminanceText(d->AmbientLuminance, UnitCandela, point),
                                      VerdictOf(d->Met))
                           : Msg("dispResDicomInvalidMsg",
                                 QString::fromUtf8("DICOM PS3.14: %1 (die Stufen steigen nicht von "
                                                   "einer Leuchtdichte über 0 an)"))
                                 .arg(DisplayVerdictText(tDisplayVerdict::NoVerdict)));
    }
    // The figure lines sit below the table and take no stretch.
    box->addWidget(Figures(page, lines));
    return page;
}

QWidget* TDisplayResultsForm::UniformityPage()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    const tUniformityFigures& u = *F->Results.Uniformity;
    // The half-level choice in the plan decides both the second map and the three extra table
    // columns.
    const bool half = FRun.Plan().UniformityHalf;
    auto* maps = new QHBoxLayout;
    QLabel* map100 = AddChart(page, tDisplayChart::Uniformity100, FRun,
                              Msg("dispResMap100Msg", QStringLiteral("Gleichmäßigkeit bei 100 %")));
    F->Charts[tDisplayChart::Uniformity100] = map100;
    maps->addWidget(map100, 1);
    if (half) {
        QLabel* map50 =
            AddChart(page, tDisplayChart::Uniformity50, FRun,
                     Msg("dispResMap50Msg", QStringLiteral("Gleichmäßigkeit bei 50 %")));
        F->Charts[tDisplayChart::Uniformity50] = map50;
        maps->addWidget(map50, 1);
    }
    box->addLayout(maps, 3);

    // The readings per point, from the steps that took them.
    const int n = u.N;
    // One slot per point, kept in row-major order. A slot stays empty until a uniformity step with
    // a reading fills it.
    std::vector<std::optional<double>> l100(size_t(n * n)), l50(size_t(n * n));
    // Steps of other tests, steps without a reading, and steps with an index outside 0 to n·n − 1
    // are skipped. If two steps share an index, the later one wins.
    for (int step = 0; step < FRun.StepCount(); ++step) {
        const tDisplayStep& s = FRun.Steps()[size_t(step)];
        const std::optional<tNineReading>& reading = FRun.Reading(step);
        if (s.Test != tDisplayTest::Uniformity || !reading || s.Index < 0 || s.Index >= n * n)
            continue;
        (s.Half ? l50 : l100)[size_t(s.Index)] = reading->Value;
    }
    const QString unit = UnitName(F->Results.Unit);
    QStringList heads{Msg("dispResColRowMsg", QStringLiteral("Zeile")),
                      Msg("dispResColColumnMsg", QStringLiteral("Spalte")),
                      Msg("dispResColL100Msg", QStringLiteral("L 100 % / %1")).arg(unit),
                      Msg("dispResColDevMsg", QStringLiteral("Abweichung / %"))};
    if (half)
        heads << Msg("dispResColL50Msg", QStringLiteral("L 50 % / %1")).arg(unit)
              << Msg("dispResColDevMsg", QStringLiteral("Abweichung / %"))
              << Msg("dispResColTMsg", QStringLiteral("T"));
    // The table always has n·n rows, so points that were never measured still appear, with dashes.
    auto* table = Table(page, heads, n * n,
                        Msg("dispResUniTableMsg", QStringLiteral("Gleichmäßigkeit je Punkt")));
    // Guards against deviation lists shorter than n·n; a missing entry shows the dash.
    const auto at = [](const std::vector<std::optional<double>>& v, int i) {
        return size_t(i) < v.size() ? v[size_t(i)] : std::nullopt;
    };
    for (int i = 0; i < n * n; ++i) {
        // Row and column are counted from 1; for example, with n = 3, index 5 is row 2, column 3.
        SetCell(table, i, 0, QString::number(i / n + 1));
        SetCell(table, i, 1, QString::number(i % n + 1));
        SetCell(table, i, 2, l100[size_t(i)] ? Lum(*l100[size_t(i)]) : kNone);
        SetCell(table, i, 3, Num(at(u.Deviation100Percent, i), 1));
        // Without the half level, only the first four columns exist, so the loop stops filling
        // cells here.
        if (!half) continue;
        SetCell(table, i, 4, l50[size_t(i)] ? Lum(*l50[size_t(i)]) : kNone);
        SetCell(table, i, 5, Num(at(u.Deviation50Percent, i), 1));
        SetCell(table, i, 6, Num(at(u.ContrastT, i), 3));
    }
    box->addWidget(table, 2);

    const tUniformityLimits& limits = FRun.Plan().UniformityLimits;
    QStringList lines;
    // The same n fills both %1 slots; for example, 5 gives "5 × 5 Punkte".
    lines << Msg("dispResPointsMsg", QString::fromUtf8("%1 × %1 Punkte, %2"))
                 .arg(n)
                 .arg(u.Complete
                          ? Msg("dispResCompleteMsg", QStringLiteral("alle gemessen"))
                          : Msg("dispResIncompleteMsg", QStringLiteral("nicht alle gemessen")))
          << Msg("dispResShallMsg",
                 QString::fromUtf8(
                     "Abweichung von der Mitte höchstens %1 % (muss): %2 (größte %3 %)"))
                 .arg(Num(limits.ShallPercent, 1), DisplayVerdictText(u.Shall),
                      Num(u.MaxDeviation100Percent, 1))
          << Msg("dispResShouldMsg",
                 QString::fromUtf8("Abweichung von der Mitte höchstens %1 % (soll): %2"))
                 .arg(Num(limits.ShouldPercent, 1), DisplayVerdictText(u.Should));
    // The contrast-uniformity line and the 50 % non-uniformity line appear only when the half
    // level was measured.
    if (half)
        lines << Msg("dispResContrastUniMsg",
                     QString::fromUtf8("Kontrastgleichmäßigkeit T höchstens %1: %2 (größtes T %3)"))
                     .arg(Num(limits.ContrastLimit, 3), DisplayVerdictText(u.Contrast),
                          Num(u.MaxContrastT, 3));
    lines << Msg("dispResNonUniMsg",
                 QString::fromUtf8("Ungleichmäßigkeit N = 1 - Lmin / Lmax: %1 % bei 100 %"))
                 .arg(Num(u.NonUniformity100Percent, 1));
    if (half)
        lines << Msg("dispResNonUni50Msg",
                     QString::fromUtf8("Ungleichmäßigkeit N = 1 - Lmin / Lmax: %1 % bei 50 %"))
                     .arg(Num(u.NonUniformity50Percent, 1));
    box->addWidget(Figures(page, lines));
    return page;
}

QWidget* TDisplayResultsForm::ContrastPage()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    const QString unit = UnitName(F->Results.Unit);
    // The table starts with no rows; the add lambda appends one row per contrast method that has a
    // result.
    auto* table = Table(page,
                        {Msg("dispResColMethodMsg", QStringLiteral("Verfahren")),
                         Msg("dispResColWhiteMsg", QString::fromUtf8("Weiß / %1")).arg(unit),
                         Msg("dispResColBlackMsg", QStringLiteral("Schwarz / %1")).arg(unit),
                         Msg("dispResColContrastMsg", QStringLiteral("Kontrast"))},
                        0, Msg("dispResContrastTableMsg", QStringLiteral("Kontrast")));
    const QChar point = ShownDecimalPoint();
    const auto add = [&](const QString& method, const tContrast& c) {
        const int row = table->rowCount();
        table->insertRow(row);
        SetCell(table, row, 0, method);
        SetCell(table, row, 1, Lum(c.White));
        SetCell(table, row, 2, Lum(c.Black));
        SetCell(table, row, 3, ContrastText(c, point));
    };
    if (F->Results.FullContrast)
        add(Msg("dispResFullMsg", QString::fromUtf8("Vollbild weiß / schwarz")),
            *F->Results.FullContrast);
    if (F->Results.CheckerContrast)
        add(Msg("dispResCheckerMsg", QString::fromUtf8("ANSI-Schachbrett 4 × 4")),
            *F->Results.CheckerContrast);
    // The method column fits its text, while the number columns keep stretching to fill the width.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    box->addWidget(table, 1);
    return page;
}

// ---- copy and save

void TDisplayResultsForm::SetNote(const QString& text)
{
    // The accessible name follows the text, so a screen reader announces each new note.
    F->NoteLabel->setText(text);
    F->NoteLabel->setAccessibleName(text);
}

void TDisplayResultsForm::CopyBtnclick()
{
    // The clipboard text is built from the run and record directly, not from the widgets on
    // screen.
    QGuiApplication::clipboard()->setText(DisplayClipboardText(FRun, FRecord, ShownDecimalPoint()));
    SetNote(Msg("dispResCopiedMsg", QStringLiteral("In die Zwischenablage kopiert")));
}

QString TDisplayResultsForm::ChooseFile(const QString& suffix)
{
    // If no chooser is set, the empty path makes the callers act as if the user cancelled.
    return FChoose ? FChoose(this, suffix) : QString();
}

void TDisplayResultsForm::SaveTo(const QString& path, const QByteArray& bytes)
{
    // The lambda supplies the error text used when saving fails. On failure the note is cleared,
    // so no earlier "Gespeichert" message stays on screen.
    if (!SaveFileOrReport(path, bytes, [] {
            return Msg("surveySaveErrMsg",
                       QStringLiteral("Die Datei konnte nicht gespeichert werden"));
        })) {
        SetNote(QString());
        return;
    }
    SetNote(Msg("surveySavedMsg", QStringLiteral("Gespeichert: %1")).arg(path));
}

void TDisplayResultsForm::CsvBtnclick()
{
    const QString path = ChooseFile(QStringLiteral("csv"));
    // An empty path means the choice was cancelled, and nothing is written.
    if (path.isEmpty()) return;
    SaveTo(path, DisplayCsv(FRun, FRecord, UserCsvStyle()));
}

void TDisplayResultsForm::PdfBtnclick()
{
    const QString path = ChooseFile(QStringLiteral("pdf"));
    if (path.isEmpty()) return;
    // The report is timestamped at the moment of the click, using the on-screen decimal point.
    SaveTo(path, DisplayReportPdf(FRun, FRecord, QDateTime::currentMSecsSinceEpoch(),
                                  ShownDecimalPoint()));
}

TDisplayResultsForm* ShowDisplayResults(const tDisplayRun& run, const tDisplayRecord& record,
                                        QWidget* parent)
{
    auto* form = new TDisplayResultsForm(run, record, parent);
    // The window deletes itself when closed, so the returned pointer is valid only until then.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}
