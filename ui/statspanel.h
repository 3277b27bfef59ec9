// The figures of the reading list under the table and the chart: a header row and one row
// per unit in the list, each cell drawn from the list's running figures when the panel
// paints, so a new reading costs no more than asking for a repaint.
#pragma once

#include <QChar>
#include <QStringList>
#include <QWidget>

class tReadings;
class tReadingStats;

// The panel's rows: the header (an empty unit cell, then "Anzahl" ... "Ud" from the messages
// file), then per unit present, in unit order, the unit and its seven figures.
QList<QStringList> StatsRows(const tReadingStats& stats, QChar decimalPoint);

class TStatsPanel : public QWidget {
    Q_OBJECT
public:
    explicit TStatsPanel(QWidget* parent = nullptr);

    // Follows the list's owner from now on (nullptr: shows the header alone).
    void Follow(const tReadings* readings);
    // The rows as painted last, with the decimal separator the window shows; for tests and
    // the clipboard.
    QList<QStringList> Rows() const;
    // The rectangle the text of cell (row, column) of Rows() is drawn in.
    QRect CellRect(int row, int column) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct tLayout;
    tLayout Layout(const QList<QStringList>& rows) const;
    void FiguresChanged();

    const tReadings* FReadings = nullptr;
};
