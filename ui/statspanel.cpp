#include "ui/statspanel.h"

#include "common/valuetext.h"
#include "i18n/msgmanager.h"
#include "measuring/readings.h"
#include "measuring/readingstats.h"
#include "ui/accessible.h"

#include <QPainter>
#include <algorithm>
#include <vector>

QList<QStringList> StatsRows(const tReadingStats& stats, QChar decimalPoint)
{
    QList<QStringList> rows;
    rows << QStringList{QString(),
                        Msg("statCountMsg", QStringLiteral("Anzahl")),
                        Msg("statMinMsg", QStringLiteral("Minimum")),
                        Msg("statMaxMsg", QStringLiteral("Maximum")),
                        Msg("statMeanMsg", QStringLiteral("Mittelwert")),
                        Msg("statSdMsg", QStringLiteral("Standardabweichung")),
                        Msg("statU0Msg", QString::fromUtf8("Gleichmäßigkeit U0")),
                        Msg("statUdMsg", QStringLiteral("Ud"))};
    for (uint8_t unit = 0; unit < kUnitCount; ++unit) {
        const tSeriesStats& s = stats.Of(unit);
        if (s.Count == 0) continue;
        rows << QStringList{UnitSuffix(unit).trimmed(),
                            QString::number(s.Count),
                            StatsValueText(s.Min, decimalPoint),
                            StatsValueText(s.Max, decimalPoint),
                            StatsValueText(s.Mean, decimalPoint),
                            StatsValueText(s.StdDev(), decimalPoint),
                            StatsRatioText(s.U0(), decimalPoint),
                            StatsRatioText(s.Ud(), decimalPoint)};
    }
    return rows;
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
        connect(FReadings, &QObject::destroyed, this, [this] { FReadings = nullptr; });
    }
    FiguresChanged();
}

void TStatsPanel::FiguresChanged()
{
    update();
    AccessibleFiguresChanged(this);
}

QList<QStringList> TStatsPanel::Rows() const
{
    static const tReadingStats none;
    return StatsRows(FReadings ? FReadings->Stats() : none, ShownDecimalPoint());
}

// Each column as wide as its widest text and a gap; what is left over goes between the
// columns, so the figures keep their places while the list grows. When the texts need more
// than the panel's width, the gaps give it back first, down to kMinGap between texts.
struct TStatsPanel::tLayout {
    std::vector<QRect> Columns; // the text rectangle of each column in the header row
    int RowHeight = 0;
};

namespace {

constexpr int kGap = 10; // with room to spare: 4 before a column's widest text, 6 after it
constexpr int kMinGap = 4;

} // namespace

TStatsPanel::tLayout TStatsPanel::Layout(const QList<QStringList>& rows) const
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(font()), boldMetrics(bold);
    const int columns = rows.isEmpty() ? 0 : int(rows.front().size());
    std::vector<int> texts(size_t(columns), 0);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columns && c < rows[r].size(); ++c)
            texts[size_t(c)] = std::max(
                texts[size_t(c)], (r == 0 ? boldMetrics : metrics).horizontalAdvance(rows[r][c]));
    int total = 0;
    for (int w : texts)
        total += w;
    const int room = width() - total;
    const int gap = columns > 0 ? std::clamp(room / columns, kMinGap, kGap) : kGap;
    const int spare = columns > 0 ? std::max(room - gap * columns, 0) / columns : 0;

    tLayout layout;
    layout.RowHeight = metrics.height() + 2;
    int x = 0;
    for (int c = 0; c < columns; ++c) {
        const int w = texts[size_t(c)] + gap + spare;
        layout.Columns.emplace_back(x, 0, w - (gap - kMinGap), layout.RowHeight);
        x += w;
    }
    return layout;
}

QRect TStatsPanel::CellRect(int row, int column) const
{
    const QList<QStringList> rows = Rows();
    const tLayout layout = Layout(rows);
    if (row < 0 || row >= rows.size() || column < 0 || size_t(column) >= layout.Columns.size())
        return QRect();
    return layout.Columns[size_t(column)].translated(0, row * layout.RowHeight + (row > 0 ? 1 : 0));
}

void TStatsPanel::paintEvent(QPaintEvent*)
{
    const QList<QStringList> rows = Rows();
    const tLayout layout = Layout(rows);
    QPainter painter(this);
    QFont bold = font();
    bold.setBold(true);

    const QPalette& pal = palette();
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(0, layout.RowHeight, width(), layout.RowHeight);
    for (int r = 0; r < rows.size(); ++r) {
        painter.setFont(r == 0 ? bold : font());
        painter.setPen(pal.color(QPalette::WindowText));
        for (int c = 0; c < int(layout.Columns.size()) && c < rows[r].size(); ++c) {
            const QRect cell =
                layout.Columns[size_t(c)].translated(0, r * layout.RowHeight + (r > 0 ? 1 : 0));
            painter.drawText(cell, (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                             rows[r][c]);
        }
    }
}
