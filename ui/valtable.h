// The reading table: a header row and one row per listed reading, each cell's text asked for
// when the view draws it, so the table costs nothing per reading beyond its row.
#pragma once

#include <QAbstractItemView>
#include <QAbstractTableModel>
#include <QChar>
#include <QHash>
#include <QFontMetrics>
#include <QString>
#include <vector>

class tMeasList;

// The text of table cell (row, col); row 0 is the header row, row r >= 1 shows entry r - 1.
// Header: column 1 the "mval" message, column 0 empty. Data rows: column 0 the row number,
// column 1 e.g. "123.46  lx - 14:05:09" while r is at most the list's count, else empty; a
// reading from the meter's memory starts with "M" and its bank, e.g. "M2 123.46  lx - ...".
QString ValTableGetCellData(const tMeasList& list, int row, int col);
// The same with a given decimal separator instead of the one the window shows (the chosen
// language's).
QString ValTableGetCellData(const tMeasList& list, int row, int col, QChar decimalPoint);

// The text as a cell `width` pixels wide shows it: whole when it fits, else cut at the end
// with "…", so that its start (a memory mark such as "M0") is never cut off.
QString FitCellText(const QString& text, const QFontMetrics& metrics, int width);

// Model for the QTableView: the view's horizontal header is the table's header row, view row
// i is table row i + 1. The row count is set by the window's handlers, as the table's row
// count (header included): 2 shows the header and one empty row, 1 the header alone.
class tReadings;

class tValTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit tValTableModel(const tMeasList& list, QObject* parent = nullptr);
    const tMeasList& List() const { return FList; }

    // Table rows including the header row; at least 1. Growing inserts rows at the end
    // (cheap for the one new reading); shrinking resets the model.
    void SetRowCount(int rows);
    int RowCount() const { return FDataRows + 1; }
    // The list's count + 1: the usual row count after readings were added.
    void FollowList();
    // From now on the rows follow the list's owner by themselves: appended readings add
    // rows, a cleared list leaves the header and one empty row.
    void Follow(const tReadings& readings);
    // Every visible cell asks for its text again (after the list changed under equal rows).
    void Redraw();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // A list of several meters has a third column naming each reading's meter.
    void ShowMeterColumn();

    const tMeasList& FList;
    int FDataRows = 1;
    bool FMeterColumn = false;
};

// The reading table's view: the header row stays put above data rows of one fixed height,
// each cell drawn from the model for the rows in view only. Qt's table view keeps a position
// per row and works all of them out again after every insert, a millisecond per reading at a
// million readings, and a header entry per row; here a row's place is its number times the
// row height, so a new reading costs the same at any length. Current cell, selection, mouse
// and keys are the item view's own: whole rows are selected, several with Shift and Ctrl or
// all with Ctrl+A, and Ctrl+C copies them (ReadingRowsText).
//
// The number column (column 0) is never narrower than its widest row number in the view's
// font: it grows as the count gains a digit. While the columns then overflow the viewport, the
// last column gives back what the number column grew by, so that no scroll bar comes for it.
class TValTableView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit TValTableView(QWidget* parent = nullptr);

    // Between a cell's text and its left and right edges.
    static constexpr int kTextMargin = 3;

    void SetRowHeight(int height);
    int RowHeight() const { return FRowHeight; }
    // The width asked for; columnWidth() gives the width the column has.
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    // Makes the last row's value cell the current one and scrolls it into view. The new row
    // is selected unless the user has selected several rows: those stay selected to be copied.
    void ShowLastRow();
    // The list entries of the selected rows, in order; the current row's when none is.
    std::vector<int> SelectedEntries() const;
    // Puts ReadingRowsText of the selected entries on the clipboard; nothing when there are none.
    void CopySelectedRows();

    // The header cell of the column, in the viewport.
    QRect HeaderRect(int column) const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    int Rows() const;
    int Columns() const;
    int ColumnLeft(int column) const; // in the content, before the horizontal scroll
    int ColumnAt(int x) const;        // x in the viewport; -1 outside the columns
    int RowAt(int y) const;           // y in the viewport; -1 in the header or below the rows
    int DataHeight() const;           // the viewport's height below the header row
    int AskedWidth(int column) const;
    int NumberWidth() const; // of the widest row number, margins included

    int FRowHeight = 22;
    std::vector<int> FColumnWidths; // as asked for
    // The texts of the value cells in view as drawn, by row: measuring each text at every
    // paint would cost as much again as drawing it.
    struct tFitted {
        QString Text;
        int Width = 0;
        QString Shown;
    };
    mutable QHash<int, tFitted> FFitted;
    const QString& Shown(int row, const QString& text, const QFontMetrics& metrics, int width) const;
    // NumberWidth for a count of FNumberDigits digits; worked out again when that changes.
    mutable int FNumberDigits = 0;
    mutable int FNumberWidth = 0;
};
