/*
 * Shows a daylight run's points in three places: a table model, a line chart of the factor over
 * time, and a label with the newest factor; it also copies and saves them. The run's Changed
 * signal only starts a single-shot timer. Refresh runs from that timer and on showing. It takes
 * all points from the run, resets the table model, thins the points for the chart, rescales both
 * axes, and sets the timer's next interval from how long it took. The table model holds its own
 * copy of the points, and Copy uses that copy.
 */
#include "ui/daylightform.h"

#include "common/valuetext.h"
#include "i18n/dialogtool.h"
#include "i18n/formcontrols.h"
#include "i18n/language.h"
#include "i18n/msgmanager.h"
#include "measuring/daylightrun.h"
#include "measuring/readings.h"
#include "ui/editorhook.h"
#include "ui/savelist.h"
#include "ui/settings.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QTableView>
#include <QTimer>
#include <QValueAxis>
#include <algorithm>

namespace {
// Floor on the wait between refreshes, in milliseconds.
constexpr int kLeastRefreshMs = 500;
// Refresh's thinning step keeps the drawn line at or below this many points.
constexpr int kMostChartPoints = 4000;

QString FactorText(const std::optional<double>& factor)
{
    // An absent factor shows as a dash in the table cell; the label's form comes from
    // DaylightFactorText.
    return factor ? ValueNumber(*factor, 2) : QStringLiteral("–");
}
} // namespace

QString DaylightFactorText(const std::optional<double>& factor)
{
    return factor ? Msg("dayNowMsg", QStringLiteral("D = %1 %")).arg(ValueNumber(*factor, 2))
                  : Msg("dayPendingMsg", QStringLiteral("D = –"));
}

void PaceDaylightShowing(QTimer& timer, qint64 tookMs)
{
    // Waits twenty times the last refresh's duration, but at least kLeastRefreshMs: a 40 ms
    // refresh is followed by 800 ms, a 10 ms one by 500 ms.
    timer.setInterval(int(std::max<qint64>(kLeastRefreshMs, tookMs * 20)));
}

void tDaylightTableModel::SetPoints(std::vector<tDaylightPoint> points)
{
    // A full reset, because the whole point list is replaced each time; attached views read every
    // row again.
    beginResetModel();
    FPoints = std::move(points);
    endResetModel();
}

int tDaylightTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : int(FPoints.size());
}

int tDaylightTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QString tDaylightTableModel::Text(int row, int column) const
{
    // row must lie within FPoints. data checks this before calling, and TableText stays within
    // rowCount.
    const tDaylightPoint& p = FPoints[size_t(row)];
    switch (column) {
    // Local time of day with milliseconds.
    case 0: return QDateTime::fromMSecsSinceEpoch(p.StampMs).toString(QStringLiteral("HH:mm:ss.zzz"));
    case 1: return ValueNumber(p.Inside, 2);
    case 2: return ValueNumber(p.Outside, 2);
    default: return FactorText(p.FactorPercent);
    }
}

QVariant tDaylightTableModel::data(const QModelIndex& index, int role) const
{
    // Rows beyond the points yield an empty value instead of reaching Text.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole) return Text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return int(index.column() == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                       : Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant tDaylightTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    // Row headers count from 1.
    if (orientation == Qt::Vertical) return section + 1;
    switch (section) {
    case 0: return Msg("dayTimeHead", QStringLiteral("Zeit"));
    case 1: return Msg("dayInsideHead", QStringLiteral("E innen [lx]"));
    case 2: return Msg("dayOutsideHead", QString::fromUtf8("E außen [lx]"));
    default: return Msg("dayFactorHead", QStringLiteral("D [%]"));
    }
}

QString tDaylightTableModel::TableText() const
{
    QStringList lines;
    QStringList head;
    // The header row reuses headerData, so the copied text has the same column titles as the view.
    for (int c = 0; c < 4; ++c)
        head << headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    lines << head.join(u'\t');
    for (int r = 0; r < rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << Text(r, c);
        lines << cells.join(u'\t');
    }
    // CRLF line ends, with one after the last row as well.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

TDaylightForm::TDaylightForm(tDaylightRun& run, QWidget* parent)
    : QWidget(parent, Qt::Window), FRun(run)
{
    setObjectName(QStringLiteral("DaylightForm"));
    setWindowTitle(QStringLiteral("Tageslichtquotient"));
    setFont(ArialFont(12));
    FTimer = new QTimer(this);
    // Single-shot: RunChanged starts it only when it is idle, so a burst of changes leads to one
    // Refresh, and Refresh sets the next interval.
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, &TDaylightForm::Refresh);

    NowLabel = Named(new QLabel(this), "NowLabel");
    NowLabel->setFont(ArialFont(20, true));
    NowLabel->setTextFormat(Qt::PlainText);
    NowLabel->setProperty("tag", kRunTimeTextTag);

    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setLocalizeNumbers(true); // the decimal sign of the language shown
    FSeries = new QLineSeries(chart);
    chart->addSeries(FSeries);
    FTimeAxis = new QDateTimeAxis(chart);
    FTimeAxis->setFormat(QStringLiteral("HH:mm:ss"));
    FFactorAxis = new QValueAxis(chart);
    chart->addAxis(FTimeAxis, Qt::AlignBottom);
    chart->addAxis(FFactorAxis, Qt::AlignLeft);
    FSeries->attachAxis(FTimeAxis);
    FSeries->attachAxis(FFactorAxis);
    FChartView = Named(new QChartView(chart, this), "DaylightChart");
    FChartView->setRenderHint(QPainter::Antialiasing);
    FChartView->setMinimumSize(480, 220);

    FModel = new tDaylightTableModel(this);
    DaylightTable = Named(new QTableView(this), "DaylightTable");
    DaylightTable->setModel(FModel);
    DaylightTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DaylightTable->setMinimumHeight(140);

    CopyBtn = Named(new TRoundButton(QStringLiteral("Kopieren"), this), "CopyBtn");
    SaveBtn = Named(new TRoundButton(QString::fromUtf8("Speichern …"), this), "SaveBtn");
    CloseBtn = Named(new TRoundButton(QString::fromUtf8("Schließen"), this), "CloseBtn");
    for (TRoundButton* b : {CopyBtn, SaveBtn, CloseBtn})
        b->setMinimumSize(100, 30);
    // All forms' default choosers share this one static last, which is passed to ChooseFileOfTypes
    // on each call.
    FChoose = [](QWidget* parent) {
        static QString last;
        return ChooseFileOfTypes(parent, true,
                                 {{Msg("surveyCsvFilterMsg", QStringLiteral("CSV-Dateien")),
                                   QStringLiteral("csv")}},
                                 last)
            .Path;
    };
    connect(SaveBtn, &QPushButton::clicked, this, &TDaylightForm::SaveBtnclick);
    // Copies the model's points as of the last Refresh, not any newer ones the run may hold.
    connect(CopyBtn, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(FModel->TableText()); });
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);

    auto* page = new QVBoxLayout(this);
    page->addWidget(NowLabel);
    page->addWidget(FChartView, 3);
    page->addWidget(DaylightTable, 2);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(CopyBtn);
    row->addWidget(SaveBtn);
    row->addWidget(CloseBtn);
    page->addLayout(row);

    connect(&run, &tDaylightRun::Changed, this, &TDaylightForm::RunChanged);
    TranslateForm(1, FormsLanguageFile(), this);
    WatchFormEditorKey(this);
    FChartView->setAccessibleName(windowTitle());
    DaylightTable->setAccessibleName(windowTitle());
    resize(640, 560);
}

void TDaylightForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Catches up on changes made while the window was hidden, since RunChanged ignores those.
    Refresh();
}

void TDaylightForm::RunChanged()
{
    // A hidden window schedules nothing. A timer that is already running takes this change into
    // its pending refresh.
    if (isVisible() && !FTimer->isActive()) FTimer->start();
}

void TDaylightForm::Refresh()
{
    QElapsedTimer took;
    took.start();
    // A reference to the run's points; SetPoints takes its parameter by value, so the model gets
    // its own copy.
    const std::vector<tDaylightPoint>& points = FRun.Points();
    FModel->SetPoints(points);
    // At most so many points on the line: a day's run draws as quickly as a minute's.
    const size_t step = std::max<size_t>(1, points.size() / kMostChartPoints + 1);
    QList<QPointF> line;
    // The factor axis starts at 0 and reaches at least 1, so an empty or all-zero line still has a
    // range.
    double low = 0, high = 1;
    for (size_t i = 0; i < points.size(); i += step) {
        // Thinning happens before this check, so a skipped point without a factor is not replaced
        // by a neighbour.
        if (!points[i].FactorPercent) continue;
        const double d = *points[i].FactorPercent;
        line << QPointF(double(points[i].StampMs), d);
        high = std::max(high, d);
    }
    FSeries->replace(line);
    // The time axis keeps its old range when no point has a factor. The extra second gives a
    // single point a non-zero range.
    if (!line.isEmpty()) {
        FTimeAxis->setRange(QDateTime::fromMSecsSinceEpoch(qint64(line.first().x())),
                            QDateTime::fromMSecsSinceEpoch(qint64(line.last().x()) + 1000));
    }
    // 10 % headroom above the largest factor.
    FFactorAxis->setRange(low, high * 1.1);
    FFactorAxis->setTitleText(Msg("dayFactorHead", QStringLiteral("D [%]")));
    const tDaylightPoint* last = points.empty() ? nullptr : &points.back();
    // The newest point decides the text, and it reads "D = –" when that point has no factor;
    // without any points a hint is shown instead.
    NowLabel->setText(last ? DaylightFactorText(last->FactorPercent)
                           : Msg("dayNoneMsg", QString::fromUtf8("Noch keine gleichzeitigen "
                                                                 "Meßwerte innen und außen")));
    NowLabel->setAccessibleName(NowLabel->text());
    if (last) DaylightTable->scrollToBottom();
    // Measured after the table and chart updates, so the pace reflects the whole refresh. The
    // interval takes effect at RunChanged's next start.
    PaceDaylightShowing(*FTimer, took.elapsed());
}

void TDaylightForm::SaveBtnclick()
{
    const QString path = FChoose(this);
    // An empty path means no file was chosen; nothing is written.
    if (path.isEmpty()) return;
    const tMeasList& list = FRun.Readings().List();
    // The CSV is built from the run's current points rather than the table's copy, together with
    // both meters' names and the run's ToleranceMs. The lambda gives the message used when saving
    // fails.
    SaveFileOrReport(path,
                     DaylightCsv(FRun.Points(), list.MeterName(FRun.Inside()),
                                 list.MeterName(FRun.Outside()), FRun.ToleranceMs(),
                                 UserCsvStyle()),
                     [] {
                         return Msg("surveySaveErrMsg",
                                    QStringLiteral("Die Datei konnte nicht gespeichert werden"));
                     });
}
