#include "ui/statspanel.h"

#include "common/valuetext.h"
#include "i18n/msgmanager.h"
#include "measuring/readings.h"
#include "measuring/readingstats.h"
#include "ui/accessible.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <utility>
#include <vector>

QStringList StatsHeadings()
{
    return {Msg("statCountMsg", QStringLiteral("Anzahl")),
            Msg("statMinMsg", QStringLiteral("Minimum")),
            Msg("statMaxMsg", QStringLiteral("Maximum")),
            Msg("statMeanMsg", QStringLiteral("Mittelwert")),
            Msg("statSdMsg", QStringLiteral("Standardabweichung")),
            Msg("statU0Msg", QString::fromUtf8("Gleichmäßigkeit U0")),
            Msg("statUdMsg", QStringLiteral("Ud"))};
}

namespace {

// The rows of one set of figures, their first cells led by lead ("Innen ") when not empty.
void AddUnitRows(QList<QStringList>& rows, const tReadingStats& stats, const QString& lead,
                 QChar decimalPoint)
{
    for (uint8_t unit = 0; unit < kUnitCount; ++unit) {
        const tSeriesStats& s = stats.Of(unit);
        if (s.Count == 0) continue;
        rows << QStringList{lead + UnitSuffix(unit).trimmed(),
                            QString::number(s.Count),
                            StatsValueText(s.Min, decimalPoint),
                            StatsValueText(s.Max, decimalPoint),
                            StatsValueText(s.Mean, decimalPoint),
                            StatsValueText(s.StdDev(), decimalPoint),
                            StatsRatioText(s.U0(), decimalPoint),
                            StatsRatioText(s.Ud(), decimalPoint)};
    }
}

} // namespace

QList<QStringList> StatsRows(const tReadingStats& stats, QChar decimalPoint)
{
    QList<QStringList> rows;
    rows << QStringList{QString()} + StatsHeadings();
    AddUnitRows(rows, stats, QString(), decimalPoint);
    return rows;
}

QList<QStringList> StatsRows(const tReadings& readings, QChar decimalPoint)
{
    const tMeasList& list = readings.List();
    if (!list.SeveralMeters()) return StatsRows(readings.Stats(), decimalPoint);
    QList<QStringList> rows;
    rows << QStringList{QString()} + StatsHeadings();
    const tMeterStats& meters = readings.MeterStats();
    for (int meter = 0; meter < meters.Meters(); ++meter)
        AddUnitRows(rows, meters.Of(meter), StatsMeterText(list, meter) + u' ', decimalPoint);
    return rows;
}

QString StatsMeterText(const tMeasList& list, int meter)
{
    const QString name = list.MeterName(meter);
    return name.isEmpty() ? Msg("statsMeterMsg", QString::fromUtf8("Meßgerät %1")).arg(meter + 1)
                          : name;
}

TStatsPanel::TStatsPanel(QWidget* parent) : QWidget(parent)
{
    InstallQuirrelAccessibility(); // painted text: a reader asks the panel for its figures
}

void TStatsPanel::Follow(const tReadings* readings)
{
    if (FReadings) disconnect(FReadings, nullptr, this, nullptr);
    FReadings = readings;
    if (FReadings) {
        // Repaints are merged by the event loop: a burst of readings paints once.
        connect(FReadings, &tReadings::Appended, this, &TStatsPanel::FiguresChanged);
        connect(FReadings, &tReadings::Cleared, this, &TStatsPanel::FiguresChanged);
        // A name names a row of figures, and a second meter named splits them by meter.
        connect(FReadings, &tReadings::MeterNamed, this, &TStatsPanel::FiguresChanged);
        connect(FReadings, &QObject::destroyed, this, [this] { FReadings = nullptr; });
    }
    FiguresChanged();
}

void TStatsPanel::FiguresChanged()
{
    AccessibleFiguresChanged(this);
    const QList<QStringList> rows = Rows();
    // A layout that lets the strip grow makes room for a further row.
    const int hintRows = std::max(int(rows.size()), kLeastRows);
    if (hintRows != FHintRows) {
        FHintRows = hintRows;
        updateGeometry();
    }
    if (!FRemembered) return update();
    bool sameShape = rows.size() == FRows.size();
    for (int r = 0; sameShape && r < rows.size(); ++r)
        sameShape = rows[r].size() == FRows[r].size();
    if (!sameShape) {
        FRemembered = false;
        return update();
    }
    // Only the texts that changed are measured again, only their cells repainted.
    std::vector<std::pair<int, int>> changed;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] != FRows[r][c]) {
                FWidths[size_t(r)][size_t(c)] = WidthOf(r, rows[r][c]);
                changed.emplace_back(r, c);
            }
    FRows = rows;
    const tLayout layout = Layout(FWidths);
    if (!(layout == FLayout)) {
        FLayout = layout;
        return update();
    }
    for (auto [r, c] : changed)
        update(Cell(FLayout, r, c));
}

void TStatsPanel::Remember()
{
    FRows = Rows();
    FWidths = WidthsOf(FRows);
    FLayout = Layout(FWidths);
    FRemembered = true;
}

void TStatsPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) FRemembered = false;
}

void TStatsPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FRemembered = false;
}

QList<QStringList> TStatsPanel::Rows() const
{
    static const tReadingStats none;
    return FReadings ? StatsRows(*FReadings, ShownDecimalPoint())
                     : StatsRows(none, ShownDecimalPoint());
}

// Each column as wide as its widest text and a gap; what is left over goes between the
// columns, so the figures keep their places while the list grows. When the texts need more
// than the panel's width, the gaps give it back first, down to kMinGap between texts.
namespace {

constexpr int kGap = 10; // with room to spare: 4 before a column's widest text, 6 after it
constexpr int kMinGap = 4;

} // namespace

int TStatsPanel::WidthOf(int row, const QString& text) const
{
    if (row > 0) return fontMetrics().horizontalAdvance(text);
    QFont bold = font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(text);
}

TStatsPanel::tWidths TStatsPanel::WidthsOf(const QList<QStringList>& rows) const
{
    tWidths widths;
    for (int r = 0; r < rows.size(); ++r) {
        widths.emplace_back();
        for (const QString& text : rows[r])
            widths.back().push_back(WidthOf(r, text));
    }
    return widths;
}

TStatsPanel::tLayout TStatsPanel::Layout(const tWidths& widths) const
{
    const int columns = widths.empty() ? 0 : int(widths.front().size());
    std::vector<int> texts(size_t(columns), 0);
    for (const std::vector<int>& row : widths)
        for (int c = 0; c < columns && c < int(row.size()); ++c)
            texts[size_t(c)] = std::max(texts[size_t(c)], row[size_t(c)]);
    int total = 0;
    for (int w : texts)
        total += w;
    // A meter's name can be long: the first column gives up width (its text shown elided)
    // before the figures lose their gaps.
    const int over = total + kMinGap * columns - width();
    if (columns > 0 && over > 0) {
        const int least = std::min(texts[0], fontMetrics().averageCharWidth() * 8);
        const int shrunk = std::max(texts[0] - over, least);
        total -= texts[0] - shrunk;
        texts[0] = shrunk;
    }
    const int room = width() - total;
    const int gap = columns > 0 ? std::clamp(room / columns, kMinGap, kGap) : kGap;
    const int spare = columns > 0 ? std::max(room - gap * columns, 0) / columns : 0;

    tLayout layout;
    layout.RowHeight = fontMetrics().height() + 2;
    int x = 0;
    for (int c = 0; c < columns; ++c) {
        const int w = texts[size_t(c)] + gap + spare;
        layout.Columns.emplace_back(x, 0, w - (gap - kMinGap), layout.RowHeight);
        x += w;
    }
    return layout;
}

QRect TStatsPanel::Cell(const tLayout& layout, int row, int column)
{
    return layout.Columns[size_t(column)].translated(0, row * layout.RowHeight + (row > 0 ? 1 : 0));
}

QRect TStatsPanel::CellRect(int row, int column) const
{
    const QList<QStringList> rows = Rows();
    const tLayout layout = Layout(WidthsOf(rows));
    if (row < 0 || row >= rows.size() || column < 0 || size_t(column) >= layout.Columns.size())
        return QRect();
    return Cell(layout, row, column);
}

QSize TStatsPanel::sizeHint() const
{
    const QList<QStringList> rows = Rows();
    const tWidths widths = WidthsOf(rows);
    std::vector<int> texts;
    for (const std::vector<int>& row : widths) {
        texts.resize(std::max(texts.size(), row.size()), 0);
        for (size_t c = 0; c < row.size(); ++c)
            texts[c] = std::max(texts[c], row[c]);
    }
    int width = 0;
    for (int w : texts)
        width += w + kGap;
    const int hintRows = std::max(int(rows.size()), kLeastRows);
    return QSize(width, hintRows * (fontMetrics().height() + 2) + 2);
}

void TStatsPanel::paintEvent(QPaintEvent* event)
{
    // A repaint of the whole panel takes everything anew: the language, the decimal point
    // or the readings may have changed without a word to the panel.
    if (!FRemembered || event->rect().contains(rect())) Remember();
    QPainter painter(this);
    QFont bold = font();
    bold.setBold(true);

    const QPalette& pal = palette();
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(0, FLayout.RowHeight, width(), FLayout.RowHeight);
    for (int r = 0; r < FRows.size(); ++r) {
        painter.setFont(r == 0 ? bold : font());
        painter.setPen(pal.color(QPalette::WindowText));
        for (int c = 0; c < int(FLayout.Columns.size()) && c < FRows[r].size(); ++c) {
            const QRect cell = Cell(FLayout, r, c);
            if (!event->region().intersects(cell)) continue;
            const QString text =
                c == 0
                    ? painter.fontMetrics().elidedText(FRows[r][c], Qt::ElideMiddle, cell.width())
                    : FRows[r][c];
            painter.drawText(cell, (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                             text);
        }
    }
}
