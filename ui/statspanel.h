// The figures of the reading list under the table and the chart: a header row and one row
// per unit in the list, each cell drawn from the list's running figures when the panel
// paints, so a new reading costs no more than asking for a repaint.
#pragma once

#include <QChar>
#include <QStringList>
#include <QWidget>
#include <vector>

class tMeasList;
class tReadings;
class tReadingStats;

// The figures' headings in the user's language: count, minimum, maximum, mean, standard
// deviation, U0, Ud.
QStringList StatsHeadings();
// The panel's rows: the header (an empty unit cell, then "Anzahl" ... "Ud" from the messages
// file), then per unit present, in unit order, the unit and its seven figures.
QList<QStringList> StatsRows(const tReadingStats& stats, QChar decimalPoint);
// The rows of a list's figures. A list of one meter has the rows above. A list of several
// meters (tMeasList::SeveralMeters) has the header, then per meter in meter order its rows
// in unit order, the first cell naming meter and unit ("Innen lx").
QList<QStringList> StatsRows(const tReadings& readings, QChar decimalPoint);
// A meter as the figures name it: its name, or "Meßgerät 2" (counting from 1) without one.
QString StatsMeterText(const tMeasList& list, int meter);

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
    // As high as the header and the rows, and never lower than for four rows.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct tLayout {
        std::vector<QRect> Columns; // the text rectangle of each column in the header row
        int RowHeight = 0;
        bool operator==(const tLayout& other) const
        {
            return Columns == other.Columns && RowHeight == other.RowHeight;
        }
    };
    using tWidths = std::vector<std::vector<int>>; // of each cell's text, row by row
    tWidths WidthsOf(const QList<QStringList>& rows) const;
    int WidthOf(int row, const QString& text) const;
    tLayout Layout(const tWidths& widths) const;
    static QRect Cell(const tLayout& layout, int row, int column);
    void FiguresChanged();
    void Remember(); // the rows as they are now, for painting

    const tReadings* FReadings = nullptr;
    // The rows, their texts' widths and the layout as painted: a new reading repaints only
    // the cells whose text changed, as long as the columns keep their places.
    bool FRemembered = false;
    QList<QStringList> FRows;
    tWidths FWidths;
    tLayout FLayout;
    // The header and four rows, the four units of one meter: the least sizeHint() asks for.
    static constexpr int kLeastRows = 5;
    int FHintRows = kLeastRows; // the rows sizeHint() asked room for when last told
};
