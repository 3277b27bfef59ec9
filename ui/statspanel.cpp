#include "ui/statspanel.h"

#include "common/valuetext.h"
#include "i18n/msgmanager.h"
#include "measuring/readings.h"
#include "measuring/readingstats.h"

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

TStatsPanel::TStatsPanel(QWidget* parent) : QWidget(parent) {}

void TStatsPanel::Follow(const tReadings* readings)
{
    if (FReadings) disconnect(FReadings, nullptr, this, nullptr);
    FReadings = readings;
    if (FReadings) {
        // Repaints are merged by the event loop: a burst of readings paints once.
        connect(FReadings, &tReadings::Appended, this, qOverload<>(&QWidget::update));
        connect(FReadings, &tReadings::Cleared, this, qOverload<>(&QWidget::update));
        connect(FReadings, &QObject::destroyed, this, [this] { FReadings = nullptr; });
    }
    update();
}

QList<QStringList> TStatsPanel::Rows() const
{
    static const tReadingStats none;
    return StatsRows(FReadings ? FReadings->Stats() : none, LocaleDecimalPoint());
}

void TStatsPanel::paintEvent(QPaintEvent*)
{
    const QList<QStringList> rows = Rows();
    QPainter painter(this);
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(font()), boldMetrics(bold);
    const int rowHeight = metrics.height() + 2;
    const int columns = int(rows.front().size());

    // Each column as wide as its widest text; what is left over goes between the columns,
    // so the figures keep their places while the list grows.
    std::vector<int> widths(size_t(columns), 0);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columns; ++c)
            widths[size_t(c)] = std::max(
                widths[size_t(c)], (r == 0 ? boldMetrics : metrics).horizontalAdvance(rows[r][c]) + 10);
    int total = 0;
    for (int w : widths) total += w;
    const int spare = std::max(width() - total, 0) / std::max(columns, 1);

    const QPalette& pal = palette();
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(0, rowHeight, width(), rowHeight);
    for (int r = 0; r < rows.size(); ++r) {
        painter.setFont(r == 0 ? bold : font());
        painter.setPen(pal.color(QPalette::WindowText));
        int x = 0;
        for (int c = 0; c < columns; ++c) {
            const int w = widths[size_t(c)] + spare;
            const QRect cell(x, r * rowHeight + (r > 0 ? 1 : 0), w - 6, rowHeight);
            painter.drawText(cell, (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                             rows[r][c]);
            x += w;
        }
    }
}
