/*
 * Gives Qt accessibility interfaces to two widgets that draw themselves: the reading table view,
 * presented as a table with a header row, and the figures strip panel, presented as a group of
 * read-only figures. Factory, installed once, makes the widget's interface when a reader first
 * queries it. Each such interface enters itself in Made(), so the notification functions at the
 * end do nothing for a widget no reader has touched. Child cells and figures are handles made on
 * demand, registered with QAccessible and cached by position; they read the view or panel again on
 * every call. When positions shift, the cached handles are deleted so readers query afresh.
 */
#include "ui/accessible.h"

#include "ui/statspanel.h"
#include "ui/valtable.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QPointer>
#include <algorithm>
#include <climits>
#include <mutex>

namespace {

// The interfaces made so far, by their view. A view whose interface no reader has asked for
// has nobody to tell of its changes: a new reading then costs one look-up here.
QHash<const QObject*, QAccessibleInterface*>& Made()
{
    // Function-local static, built on first use; each entry is added by an interface's constructor
    // and removed by its destructor.
    static QHash<const QObject*, QAccessibleInterface*> made;
    return made;
}

// ---------------------------------------------------------------------------------------
// The reading table.

class tAccessibleValTable;

// One cell of the table, or of its header row (Row -1). Reads the view each time it is
// asked, so that it never holds a stale text.
class tAccessibleValCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // A row of -1 stands for the header cell of that column; FView is a QPointer, so the cell
    // turns invalid once the view is destroyed.
    tAccessibleValCell(TValTableView* view, int row, int column)
        : FView(view), FRow(row), FColumn(column)
    {
    }

    bool isValid() const override
    {
        // Header cells (row -1) always pass the row test; a cell whose row or column is now beyond
        // the model's size reports invalid instead of reading a wrong index.
        return FView && FView->model() && FRow < Rows() && FColumn < Columns();
    }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        // Looks up the view's interface (Factory makes it if none exists yet), which is the table
        // this cell belongs to.
        return QAccessible::queryAccessibleInterface(FView.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid()) return QString();
        // Header cells take their name from the model's horizontal header data for the column.
        if (FRow < 0) return FView->model()->headerData(FColumn, Qt::Horizontal).toString();
        return Index().data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid()) return QRect();
        // Both rects are in viewport coordinates; accessibility wants screen coordinates, hence
        // the mapping through the viewport.
        const QRect r = FRow < 0 ? FView->HeaderRect(FColumn) : FView->visualRect(Index());
        return QRect(FView->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override
    {
        return FRow < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QRect r = FRow < 0 ? FView->HeaderRect(FColumn) : FView->visualRect(Index());
        // A cell scrolled out of the viewport is still reported, only flagged offscreen.
        if (!r.intersects(FView->viewport()->rect())) s.offscreen = true;
        // Header cells stop here: they carry no selection or focus state.
        if (FRow < 0) return s;
        s.selectable = true;
        s.multiSelectable = true;
        s.focusable = true;
        s.selected = isSelected();
        // Focused only while the view itself has focus and its current index is this very cell.
        s.focused = FView->hasFocus() && FView->currentIndex() == Index();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    bool isSelected() const override
    {
        return FRow >= 0 && isValid() && FView->selectionModel() &&
               FView->selectionModel()->isSelected(Index());
    }
    // Defined after tAccessibleValTable, because it needs the table's child().
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return FColumn; }
    int rowIndex() const override { return FRow; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    int Rows() const { return FView->model()->rowCount(FView->rootIndex()); }
    int Columns() const { return FView->model()->columnCount(FView->rootIndex()); }
    QModelIndex Index() const
    {
        return FView->model()->index(FRow, FColumn, FView->rootIndex());
    }

    QPointer<TValTableView> FView;
    int FRow, FColumn;
};

// The table: the header row's cells come first among the children, then the data rows'
// cells row by row. A cell is made when it is first asked for and kept until the rows are
// replaced.
class tAccessibleValTable : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit tAccessibleValTable(TValTableView* view) : QAccessibleWidget(view, QAccessible::Table)
    {
        Made().insert(view, this);
    }
    ~tAccessibleValTable() override
    {
        Made().remove(object());
        Forget();
    }

    // widget() is the view passed to the constructor.
    TValTableView* View() const { return static_cast<TValTableView*>(widget()); }

    int childCount() const override
    {
        // The header row counts as one extra row; 64-bit arithmetic keeps the product from
        // overflowing before it is clamped to INT_MAX. Example: 3 rows, 4 columns give 16
        // children, the first 4 of them header cells.
        const qint64 cells = qint64(rowCount() + 1) * columnCount();
        return int(std::min<qint64>(cells, INT_MAX));
    }
    QAccessibleInterface* child(int index) const override
    {
        const int columns = columnCount();
        if (index < 0 || columns == 0 || index >= childCount()) return nullptr;
        // With 4 columns, index 2 gives row -1 (a header cell) and column 2; index 5 gives row 0,
        // column 1.
        return Cell(index / columns - 1, index % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Only cells that belong to this table have an index here.
        if (!child || child->parent() != this) return -1;
        auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        if (!cell) return -1;
        // The inverse of child(): row 0, column 1 with 4 columns gives 1 * 4 + 1 = 5.
        return (cell->rowIndex() + 1) * columnCount() + cell->columnIndex();
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        TValTableView* view = View();
        // The reader gives screen coordinates; the view's geometry is in viewport coordinates.
        const QPoint at = view->viewport()->mapFromGlobal(QPoint(x, y));
        if (!view->viewport()->rect().contains(at)) return nullptr;
        // Points in the top band of RowHeight() pixels are looked up against the header rects, not
        // through indexAt.
        if (at.y() < view->RowHeight()) {
            for (int c = 0; c < columnCount(); ++c)
                if (view->HeaderRect(c).contains(at)) return Cell(-1, c);
            return nullptr;
        }
        const QModelIndex index = view->indexAt(at);
        return index.isValid() ? Cell(index.row(), index.column()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = View()->currentIndex();
        return current.isValid() ? Cell(current.row(), current.column()) : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // Unlike child(), this admits data cells only; the header row -1 is rejected.
        if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
        return Cell(row, column);
    }
    int selectedCellCount() const override
    {
        int count = 0;
        if (QItemSelectionModel* selection = View()->selectionModel())
            for (const QItemSelectionRange& range : selection->selection())
                count += range.width() * range.height();
        return count;
    }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        if (QItemSelectionModel* selection = View()->selectionModel())
            for (const QItemSelectionRange& range : selection->selection())
                for (int r = range.top(); r <= range.bottom(); ++r)
                    for (int c = range.left(); c <= range.right(); ++c)
                        cells.append(Cell(r, c));
        return cells;
    }
    QString columnDescription(int column) const override
    {
        return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
    }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override
    {
        return model() ? model()->columnCount(View()->rootIndex()) : 0;
    }
    int rowCount() const override { return model() ? model()->rowCount(View()->rootIndex()) : 0; }
    QList<int> selectedColumns() const override
    {
        QList<int> columns;
        if (QItemSelectionModel* selection = View()->selectionModel())
            for (const QModelIndex& index : selection->selectedColumns())
                columns.append(index.column());
        return columns;
    }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        // Keeps those of View()->SelectedEntries() for which the selection model reports the whole
        // row as selected.
        for (int row : View()->SelectedEntries())
            if (isRowSelected(row)) rows.append(row);
        return rows;
    }
    bool isColumnSelected(int column) const override
    {
        QItemSelectionModel* selection = View()->selectionModel();
        return selection && selection->isColumnSelected(column, View()->rootIndex());
    }
    bool isRowSelected(int row) const override
    {
        QItemSelectionModel* selection = View()->selectionModel();
        return selection && selection->isRowSelected(row, View()->rootIndex());
    }
    bool selectRow(int row) override { return Select(row, QItemSelectionModel::Select); }
    bool selectColumn(int) override { return false; } // the table selects whole rows
    bool unselectRow(int row) override { return Select(row, QItemSelectionModel::Deselect); }
    bool unselectColumn(int) override { return false; }

    void modelChange(QAccessibleTableModelChangeEvent* event) override { Changed(event); }
    // Also called for a reader that has no platform bridge; twice does no harm.
    void Changed(QAccessibleTableModelChangeEvent* event)
    {
        // Rows added at the end leave every cell's place as it was.
        if (event->modelChangeType() == QAccessibleTableModelChangeEvent::RowsInserted &&
            event->lastRow() == rowCount() - 1)
            return;
        // Cells read the model on every call, so changed data needs no new handles.
        if (event->modelChangeType() == QAccessibleTableModelChangeEvent::DataChanged) return;
        // Any other change (removal, reset, rows put in before the end) can shift cells to new
        // positions, so every cached handle is deleted and will be made again on request.
        Forget();
    }

private:
    QAbstractItemModel* model() const { return View()->model(); }

    QAccessibleInterface* Cell(int row, int column) const
    {
        // The same numbering as child(): row -1, column 2 gives key 2. The max() keeps the
        // multiplier above zero when there are no columns.
        const int key = (row + 1) * std::max(columnCount(), 1) + column;
        const auto found = FCells.constFind(key);
        if (found != FCells.constEnd())
            if (QAccessibleInterface* cell = QAccessible::accessibleInterface(*found)) return cell;
        auto* cell = new tAccessibleValCell(View(), row, column);
        // QAccessible takes over the handle and returns its id; the table keeps only the id.
        FCells.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    void Forget()
    {
        // Deletes each cached handle through QAccessible by its id.
        for (QAccessible::Id id : std::as_const(FCells))
            QAccessible::deleteAccessibleInterface(id);
        FCells.clear();
    }
    bool Select(int row, QItemSelectionModel::SelectionFlag how)
    {
        QItemSelectionModel* selection = View()->selectionModel();
        if (!selection || row < 0 || row >= rowCount()) return false;
        // The index in column 0 together with the Rows flag acts on the whole row.
        selection->select(model()->index(row, 0, View()->rootIndex()),
                          how | QItemSelectionModel::Rows);
        return true;
    }

    // Mutable because the const child lookups fill the cache.
    mutable QHash<int, QAccessible::Id> FCells;
};

QList<QAccessibleInterface*> tAccessibleValCell::columnHeaderCells() const
{
    if (FRow < 0 || !isValid()) return {};
    // parent() is the view's interface, which Factory makes as a tAccessibleValTable.
    auto* table = static_cast<tAccessibleValTable*>(parent());
    // Header cells take indices 0 to columns - 1, so the child at FColumn is this column's header.
    return {table->child(FColumn)};
}

// ---------------------------------------------------------------------------------------
// The figures strip.

// One figure: its name the column's label ("Mittelwert"), its value the figure, its
// description what its row is of: the unit, and in a list of several meters the meter too
// ("Innen lx").
class tAccessibleFigure : public QAccessibleInterface {
public:
    // Row and column index into the panel's Rows(): row 0 holds the labels, column 0 each row's
    // description, and figures sit at row 1 or more, column 1 or more.
    tAccessibleFigure(TStatsPanel* panel, int row, int column)
        : FPanel(panel), FRow(row), FColumn(column)
    {
    }

    // Valid while the panel exists and the position still lies inside its current rows.
    bool isValid() const override { return FPanel && Cell(FPanel->Rows(), FRow, FColumn); }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(FPanel.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!FPanel) return QString();
        // Rows() is taken once, so the bounds check and the read below see the same list.
        const QList<QStringList> rows = FPanel->Rows();
        if (!Cell(rows, FRow, FColumn)) return QString();
        switch (t) {
        // Name comes from the label row, Value from this cell, Description from the row's first
        // entry.
        case QAccessible::Name: return rows[0][FColumn];
        case QAccessible::Value: return rows[FRow][FColumn];
        case QAccessible::Description: return rows[FRow][0];
        default: return QString();
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!FPanel) return QRect();
        // CellRect is in panel coordinates; it is mapped to the screen as readers expect.
        const QRect r = FPanel->CellRect(FRow, FColumn);
        return QRect(FPanel->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        if (!isValid()) s.invalid = true;
        return s;
    }

    static bool Cell(const QList<QStringList>& rows, int row, int column)
    {
        // Row and column 0 are excluded as labels and descriptions; the column must also exist in
        // the label row, because Name reads from there.
        return row > 0 && row < rows.size() && column > 0 && column < rows[row].size() &&
               column < rows[0].size();
    }

private:
    QPointer<TStatsPanel> FPanel;
    int FRow, FColumn;
};

// The strip: per row (a unit, or a meter's unit), one child for each of its figures, row by
// row.
class tAccessibleStats : public QAccessibleWidget {
public:
    // The strip is reported as a grouping; its children are the figures.
    explicit tAccessibleStats(TStatsPanel* panel) : QAccessibleWidget(panel, QAccessible::Grouping)
    {
        Made().insert(panel, this);
    }
    ~tAccessibleStats() override
    {
        Made().remove(object());
        Forget();
    }

    TStatsPanel* Panel() const { return static_cast<TStatsPanel*>(widget()); }

    int childCount() const override
    {
        const QList<QStringList> rows = Panel()->Rows();
        // Each row after the label row gives one child per figure: 3 rows with 4 labels give 2 * 3
        // = 6 children. With no rows, Figures is 0, so the count is 0.
        return int(rows.size() - 1) * Figures(rows);
    }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QStringList> rows = Panel()->Rows();
        const int figures = Figures(rows);
        if (index < 0 || figures == 0 || index >= int(rows.size() - 1) * figures) return nullptr;
        const auto found = FFigures.constFind(index);
        if (found != FFigures.constEnd())
            if (QAccessibleInterface* figure = QAccessible::accessibleInterface(*found))
                return figure;
        // With 3 figures a row, index 4 gives row 4 / 3 + 1 = 2 and column 4 % 3 + 1 = 2.
        auto* figure = new tAccessibleFigure(Panel(), index / figures + 1, index % figures + 1);
        FFigures.insert(index, QAccessible::registerAccessibleInterface(figure));
        return figure;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // A linear search of the cache; a figure that was never handed out as a child gives -1.
        for (auto it = FFigures.constBegin(); it != FFigures.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child) return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Asks every figure for its rect, which makes a handle for each one not cached yet.
        for (int i = 0, n = childCount(); i < n; ++i)
            if (QAccessibleInterface* figure = child(i))
                if (figure->rect().contains(x, y)) return figure;
        return nullptr;
    }

    // Figures keep their places while readings come; a unit or a meter added or the list
    // cleared moves them. True when they moved.
    bool Moved()
    {
        // Only the number of rows is compared; while it stays the same, the cached figures are
        // kept.
        const int rows = int(Panel()->Rows().size());
        if (rows == FRows) return false;
        FRows = rows;
        Forget();
        return true;
    }
    void Forget()
    {
        for (QAccessible::Id id : std::as_const(FFigures))
            QAccessible::deleteAccessibleInterface(id);
        FFigures.clear();
    }

private:
    static int Figures(const QList<QStringList>& rows)
    {
        // One figure per label after the description column.
        return rows.isEmpty() ? 0 : int(rows.front().size() - 1);
    }

    mutable QHash<int, QAccessible::Id> FFigures;
    // -1 never matches a real row count, so the first Moved() reports a move.
    int FRows = -1;
};

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    // The class name is matched first, and qobject_cast then checks the object's type; any other
    // object gets nullptr, and Qt goes on to its own interfaces.
    if (className == QLatin1String("TValTableView"))
        if (auto* view = qobject_cast<TValTableView*>(object)) return new tAccessibleValTable(view);
    if (className == QLatin1String("TStatsPanel"))
        if (auto* panel = qobject_cast<TStatsPanel*>(object)) return new tAccessibleStats(panel);
    return nullptr;
}

} // namespace

void InstallQuirrelAccessibility()
{
    // call_once installs the factory once, however many views call this and from whichever thread.
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(Factory); });
}

void AccessibleRowsAppended(TValTableView* view, int first, int last)
{
    // No entry means no reader has asked for the table, so nothing is cached and nobody is
    // listening.
    auto* table = static_cast<tAccessibleValTable*>(Made().value(view));
    if (!table) return;
    QAccessibleTableModelChangeEvent event(view, QAccessibleTableModelChangeEvent::RowsInserted);
    event.setFirstRow(first);
    event.setLastRow(last);
    // The cache is brought up to date before the event goes out, so a reader that queries the
    // children in response gets the right cells.
    table->Changed(&event);
    QAccessible::updateAccessibility(&event);
}

void AccessibleTableReset(TValTableView* view)
{
    auto* table = static_cast<tAccessibleValTable*>(Made().value(view));
    if (!table) return;
    // A reset is neither an append nor a data change, so Changed always drops every cached cell.
    QAccessibleTableModelChangeEvent event(view, QAccessibleTableModelChangeEvent::ModelReset);
    table->Changed(&event);
    QAccessible::updateAccessibility(&event);
}

void AccessibleCurrentCell(TValTableView* view, const QModelIndex& current)
{
    // Nothing is sent unless the table has an interface, the index is valid, the view has focus
    // and a model is set.
    if (!Made().contains(view) || !current.isValid() || !view->hasFocus() || !view->model())
        return;
    QAccessibleEvent event(view, QAccessible::Focus);
    // The same child numbering as the table's child(): row 2, column 1 with 4 columns gives 3 * 4
    // + 1 = 13.
    event.setChild((current.row() + 1) * view->model()->columnCount(view->rootIndex()) +
                   current.column());
    QAccessible::updateAccessibility(&event);
}

void AccessibleFiguresChanged(TStatsPanel* panel)
{
    auto* strip = static_cast<tAccessibleStats*>(Made().value(panel));
    if (!strip) return;
    // Moved() runs first and drops the handles when the row count changed; ObjectReorder then has
    // readers fetch the children again, while VisibleDataChanged means new values in the same
    // places.
    QAccessibleEvent event(panel, strip->Moved() ? QAccessible::ObjectReorder
                                                 : QAccessible::VisibleDataChanged);
    QAccessible::updateAccessibility(&event);
}
