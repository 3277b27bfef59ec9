/*
 * Turns a list of measured readings into table text and shows it in a view that draws itself.
 * ValTableGetCellData builds each cell's text from a tMeasList, with row 0 as the header and row n
 * as entry n−1. tValTableModel gives that list to Qt as a flat table: a number column, a value
 * column, and a meter column (column 2) only while the list holds readings from several meters. It
 * follows tReadings signals to grow, reset or refresh. TValTableView paints the rows under a fixed
 * header row, works out column widths, scroll ranges and hit tests itself, caches cut-short cell
 * texts for visible rows, and copies selected rows to the clipboard.
 */
#include "ui/valtable.h"

#include "measuring/readings.h"

#include "common/valuetext.h"
#include "i18n/msgmanager.h"
#include "measuring/measlist.h"
#include "meter/readingrule.h"
#include "ui/accessible.h"
#include "ui/listexport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QTime>
#include <QToolTip>
#include <algorithm>

namespace {

// The table writes footcandle with a capital C, unlike the value display.
QString TableUnit(uint8_t unitCode)
{
    // When UnitTraits gives nothing for the code, the cell simply carries no unit text.
    const tUnitTraits* unit = UnitTraits(unitCode);
    return unit ? QString::fromUtf8(unit->TableSuffix) : QString();
}

// A reading from the meter's memory carries the read-out's time, not its own: it must not
// pass for a live one. "M2 " for bank 2, "M " for the whole memory; nothing for live ones.
QString MemoryMark(const tMeasRec& rec)
{
    if (rec.Source != tReadingSource::Memory) return QString();
    // Any negative Bank counts as the whole memory and gets the bare mark.
    return rec.Bank >= 0 ? QStringLiteral("M%1 ").arg(rec.Bank) : QStringLiteral("M ");
}

// Only the value column has a header text; the number column and any other column get an empty
// one.
QString HeaderText(int col)
{
    if (col != 1) return QString();
    return Msg("mval", QStringLiteral("Meßwert"));
}

} // namespace

// Uses the decimal point the program currently shows; the overload below lets callers pick
// another.
QString ValTableGetCellData(const tMeasList& list, int row, int col)
{
    return ValTableGetCellData(list, row, col, ShownDecimalPoint());
}

// Row 0 is the header and row n (n ≥ 1) is list entry n−1. Column 0 gives n itself and column 1
// the reading text. Any other column, or a row past the list, is empty. For example, row 3, column
// 0 gives "3".
QString ValTableGetCellData(const tMeasList& list, int row, int col, QChar decimalPoint)
{
    if (row == 0) return HeaderText(col);
    if (row < 0) return QString();
    if (col == 0) return QString::number(row);
    // A row just past the list comes out empty, which keeps the model's placeholder row before the
    // first reading blank.
    if (col != 1 || row > list.Count()) return QString();

    const tMeasRec rec = list.Get(row - 1);
    // A reading without a valid stamp still gets a time of the same shape rather than an empty
    // one.
    const QString time = rec.Stamp.isValid() ? rec.Stamp.time().toString(QStringLiteral("hh:mm:ss"))
                                             : QStringLiteral("00:00:00");
    // The entry that marks a gap the meter left is no number.
    const QString value = ReadingStateOf(rec.Value) == tReadingState::NoReading
                              ? Msg("noCurrentMsg", QStringLiteral("– – –"))
                              : ValueNumber(rec.Value, 2, decimalPoint);
    // The parts are joined as mark, value, space, unit, " - ", time. With no unit text, the space
    // before the dash is doubled.
    return MemoryMark(rec) + value + u' ' + TableUnit(rec.UnitCode) + QStringLiteral(" - ") + time;
}

// Measures first so that a fitting text comes back unchanged. Callers compare the result with the
// input to tell whether it was cut.
QString FitCellText(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width) return text;
    return metrics.elidedText(text, Qt::ElideRight, width);
}

tValTableModel::tValTableModel(const tMeasList& list, QObject* parent)
    : QAbstractTableModel(parent), FList(list)
{
}

// rows counts the header row as ValTableGetCellData does, so the data rows are rows−1, never below
// 0. Growing inserts only the new rows at the end: going from 5 to 7 data rows inserts rows 5 to
// 6. Shrinking resets the whole model instead.
void tValTableModel::SetRowCount(int rows)
{
    const int dataRows = std::max(rows, 1) - 1;
    if (dataRows > FDataRows) {
        beginInsertRows(QModelIndex(), FDataRows, dataRows - 1);
        FDataRows = dataRows;
        endInsertRows();
    } else if (dataRows < FDataRows) {
        // Removing a day of rows one range at a time costs the view more than starting over.
        beginResetModel();
        FDataRows = dataRows;
        endResetModel();
    }
}

// Runs on each appended reading: Count()+1 includes the header row, so there is one data row per
// list entry. The meter column is settled first, so the new rows arrive with the right column
// count.
void tValTableModel::FollowList()
{
    ShowMeterColumn();
    SetRowCount(FList.Count() + 1);
}

// The meter column is always column 2. The begin/end calls bracket the FMeterColumn change so that
// views see columnCount switch between them.
void tValTableModel::ShowMeterColumn()
{
    const bool several = FList.SeveralMeters();
    if (several == FMeterColumn) return;
    if (several) {
        beginInsertColumns(QModelIndex(), 2, 2);
        FMeterColumn = true;
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), 2, 2);
        FMeterColumn = false;
        endRemoveColumns();
    }
}

// Cleared leaves two rows, which is one empty data row once the header is counted. The initial
// size keeps at least that placeholder row when the list is empty. A meter name can change the
// texts of every row, so the meter column is refreshed as a whole.
void tValTableModel::Follow(const tReadings& readings)
{
    connect(&readings, &tReadings::Appended, this, &tValTableModel::FollowList);
    connect(&readings, &tReadings::Cleared, this, [this] { SetRowCount(2); });
    connect(&readings, &tReadings::MeterNamed, this, [this] {
        ShowMeterColumn();
        if (FMeterColumn && FDataRows > 0) emit dataChanged(index(0, 2), index(FDataRows - 1, 2));
    });
    SetRowCount(std::max(FList.Count() + 1, 2));
}

// Tells views that every cell and header text may have changed, while the table's shape stays the
// same. Row and column counts are not touched.
void tValTableModel::Redraw()
{
    const int last = columnCount() - 1;
    if (FDataRows > 0) emit dataChanged(index(0, 0), index(FDataRows - 1, last));
    emit headerDataChanged(Qt::Horizontal, 0, last);
}

// The table is flat: no index has children.
int tValTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FDataRows;
}

int tValTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FMeterColumn ? 3 : 2;
}

// Columns 0 and 1 go through ValTableGetCellData with row+1, because its row 0 is the header. Only
// the value column asks for right alignment; the view falls back to left for the rest.
QVariant tValTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return QVariant();
    // The placeholder row past the list gets no meter text.
    if (role == Qt::DisplayRole && index.column() == 2)
        return index.row() < FList.Count() ? ListMeterText(FList, FList.MeterAt(index.row()))
                                           : QString();
    if (role == Qt::DisplayRole) return ValTableGetCellData(FList, index.row() + 1, index.column());
    if (role == Qt::TextAlignmentRole && index.column() == 1)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return QVariant();
}

// Vertical headers number rows from 1. Horizontal ones other than the meter column reuse the
// header row of ValTableGetCellData.
QVariant tValTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 2)
        return Msg("clipMeterMsg", QString::fromUtf8("Messgerät"));
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return ValTableGetCellData(FList, 0, section);
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) return section + 1;
    return QVariant();
}

// Cells can be selected but never edited.
Qt::ItemFlags tValTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

TValTableView::TValTableView(QWidget* parent) : QAbstractItemView(parent)
{
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectRows);
    setEditTriggers(NoEditTriggers);
    InstallQuirrelAccessibility(); // the view draws itself: a reader asks it for its cells
}

// Kept at least 1 because RowAt, moveCursor and paintEvent divide by the row height.
void TValTableView::SetRowHeight(int height)
{
    FRowHeight = std::max(height, 1);
    updateGeometries();
    viewport()->update();
}

// Columns not given a width yet take 100 when the list grows. A negative width is stored as 0.
void TValTableView::setColumnWidth(int column, int width)
{
    if (column < 0) return;
    if (size_t(column) >= FColumnWidths.size()) FColumnWidths.resize(size_t(column) + 1, 100);
    FColumnWidths[size_t(column)] = std::max(width, 0);
    updateGeometries();
    viewport()->update();
}

// A negative column turns into a huge size_t and so also gets the default of 100.
int TValTableView::AskedWidth(int column) const
{
    return size_t(column) < FColumnWidths.size() ? FColumnWidths[size_t(column)] : 100;
}

// The digit count follows the row count: 1234 rows give 4 digits. The width is that many copies of
// the widest digit plus both margins. It is recomputed only when the digit count changes;
// changeEvent clears the cached count when the font changes.
int TValTableView::NumberWidth() const
{
    int digits = 1;
    for (int n = Rows(); n >= 10; n /= 10)
        ++digits;
    if (digits != FNumberDigits) {
        // Digits are as wide as each other in most fonts, but not in all.
        const QFontMetrics metrics = fontMetrics(); // the viewport's, which it inherits
        QChar widest(u'0');
        for (char16_t digit = u'1'; digit <= u'9'; ++digit)
            if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
                widest = QChar(digit);
        FNumberWidth = metrics.horizontalAdvance(QString(digits, widest)) + 2 * kTextMargin;
        FNumberDigits = digits;
    }
    return FNumberWidth;
}

// Column 0 is at least as wide as its numbers. If it grew by `grown` pixels beyond its asked
// width, the last column gives back up to that much so the table still fits the viewport, but
// never more. Example: column 0 asked 40 and needs 55, so grown is 15. The last column asked 200
// with room 190 gives max(185, min(200, 190)) = 190. ColumnLeft only sums earlier columns, so this
// does not recurse into itself.
int TValTableView::columnWidth(int column) const
{
    if (column < 0) return 0;
    const int asked = AskedWidth(column);
    if (column == 0) return std::max(asked, NumberWidth());
    const int grown = columnWidth(0) - AskedWidth(0);
    if (grown <= 0 || column != Columns() - 1) return asked;
    const int room = viewport()->width() - ColumnLeft(column);
    return std::max(asked - grown, std::min(asked, room));
}

int TValTableView::Rows() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int TValTableView::Columns() const
{
    return model() ? model()->columnCount(rootIndex()) : 0;
}

// Sums the widths of the columns before `column`, in unscrolled content coordinates.
// ColumnLeft(Columns()) is the full table width.
int TValTableView::ColumnLeft(int column) const
{
    int left = 0;
    for (int c = 0; c < column; ++c)
        left += columnWidth(c);
    return left;
}

// x is in viewport coordinates. The result is −1 left of the table or past its last column.
int TValTableView::ColumnAt(int x) const
{
    int left = -horizontalOffset();
    for (int c = 0; c < Columns(); ++c) {
        const int width = columnWidth(c);
        if (x >= left && x < left + width) return c;
        left += width;
    }
    return -1;
}

// The header row gives −1. With 20-pixel rows and no scrolling, y = 45 lands on (45−20)/20 = row
// 1. A point below the last row gives −1 too.
int TValTableView::RowAt(int y) const
{
    if (y < FRowHeight) return -1;
    const int row = (y - FRowHeight + verticalOffset()) / FRowHeight;
    return row < Rows() ? row : -1;
}

// The part of the viewport under the header row, which is what scrolls.
int TValTableView::DataHeight() const
{
    return std::max(viewport()->height() - FRowHeight, 0);
}

// Moves the current cell to the value cell of the last row and scrolls there. A selection of one
// row or none is replaced by the last row. A selection of several rows is kept as it is, and only
// the current cell moves.
void TValTableView::ShowLastRow()
{
    const int rows = Rows();
    if (rows == 0 || Columns() < 2 || !selectionModel()) return;
    const QModelIndex last = model()->index(rows - 1, 1, rootIndex());
    // Looks at the selection's ranges only, never at its rows: a new reading costs the same
    // whatever is selected.
    const QItemSelection selection = selectionModel()->selection();
    const bool several =
        selection.size() > 1 || (selection.size() == 1 && selection.first().height() > 1);
    const QItemSelectionModel::SelectionFlags select =
        several ? QItemSelectionModel::NoUpdate
                : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(last, select);
    scrollTo(last);
}

// Rows from all ranges are merged, sorted and made unique, since a row can appear in more than one
// range. With nothing selected, the current row alone counts.
std::vector<int> TValTableView::SelectedEntries() const
{
    std::vector<int> entries;
    if (!model() || !selectionModel()) return entries;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            entries.push_back(row);
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    if (entries.empty() && currentIndex().isValid()) entries.push_back(currentIndex().row());
    return entries;
}

// Copies only when the model is a tValTableModel, because the row text comes from its list.
void TValTableView::CopySelectedRows()
{
    const auto* table = qobject_cast<const tValTableModel*>(model());
    if (!table) return;
    std::vector<int> entries = SelectedEntries();
    // The empty row the table shows before the first reading is nothing to copy.
    const int count = table->List().Count();
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [count](int i) { return i >= count; }),
        entries.end());
    if (entries.empty()) return;
    QGuiApplication::clipboard()->setText(
        ReadingRowsText(table->List(), entries, ShownDecimalPoint()));
}

// The cached number width and the cut-short texts depend on font metrics, so both are dropped and
// the layout redone.
void TValTableView::changeEvent(QEvent* event)
{
    QAbstractItemView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        FNumberDigits = 0;
        FFitted.clear();
        updateGeometries();
        viewport()->update();
    }
}

// Tooltip events are fully handled here and return true whether or not a tooltip shows.
bool TValTableView::viewportEvent(QEvent* event)
{
    // A cell cut short shows its whole text as a tooltip.
    if (event->type() == QEvent::ToolTip && model()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
        // Matches the text area paintEvent draws in, so the tooltip appears exactly for cells that
        // were painted cut short.
        const int room = visualRect(index).width() - 2 * kTextMargin;
        if (!text.isEmpty() && FitCellText(text, viewport()->fontMetrics(), room) != text)
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractItemView::viewportEvent(event);
}

void TValTableView::keyPressEvent(QKeyEvent* event)
{
    // The item view would copy the current cell's text alone.
    if (event == QKeySequence::Copy) {
        CopySelectedRows();
        event->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
}

// The header sits at the top of the viewport. It follows horizontal scrolling but never vertical.
QRect TValTableView::HeaderRect(int column) const
{
    if (column < 0 || column >= Columns()) return QRect();
    return QRect(ColumnLeft(column) - horizontalOffset(), 0, columnWidth(column), FRowHeight);
}

// Data row r starts one row height below the top, under the header: row 0 is at FRowHeight −
// offset.
QRect TValTableView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model()) return QRect();
    const int top = FRowHeight + index.row() * FRowHeight - verticalOffset();
    return QRect(ColumnLeft(index.column()) - horizontalOffset(), top, columnWidth(index.column()),
                 FRowHeight);
}

// Scrolls vertically only, in data-area pixels. Example: 20-pixel rows, data height 100, scroll
// value 0, and EnsureVisible on row 7 give top 140. Since 160 > 100, the value becomes 60. A row
// already in view leaves the value alone, and QScrollBar clamps values outside its range.
void TValTableView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!index.isValid()) return;
    const int top = index.row() * FRowHeight; // in the data area, before scrolling
    const int height = DataHeight();
    QScrollBar* bar = verticalScrollBar();
    int value = bar->value();
    if (hint == PositionAtTop || (hint == EnsureVisible && top < value)) {
        value = top;
    } else if (hint == PositionAtBottom ||
               (hint == EnsureVisible && top + FRowHeight > value + height)) {
        value = top + FRowHeight - height;
    } else if (hint == PositionAtCenter) {
        value = top - (height - FRowHeight) / 2;
    }
    bar->setValue(value);
}

QModelIndex TValTableView::indexAt(const QPoint& point) const
{
    if (!model()) return QModelIndex();
    const int row = RowAt(point.y());
    const int column = ColumnAt(point.x());
    if (row < 0 || column < 0) return QModelIndex();
    return model()->index(row, column, rootIndex());
}

// Without a current cell, the cursor starts at row 0 in the last column. A page is the number of
// whole rows that fit, at least 1, and the result is clamped into the table. Modifiers are
// ignored.
QModelIndex TValTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const int rows = Rows();
    const int columns = Columns();
    if (rows == 0 || columns == 0) return QModelIndex();
    const QModelIndex current = currentIndex();
    int row = current.isValid() ? current.row() : 0;
    int column = current.isValid() ? current.column() : columns - 1;
    const int page = std::max(DataHeight() / FRowHeight, 1);
    switch (action) {
    case MoveUp:
        --row;
        break;
    case MoveDown:
        ++row;
        break;
    case MovePageUp:
        row -= page;
        break;
    case MovePageDown:
        row += page;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MovePrevious:
        --column;
        break;
    case MoveRight:
    case MoveNext:
        ++column;
        break;
    }
    return model()->index(std::clamp(row, 0, rows - 1), std::clamp(column, 0, columns - 1),
                          rootIndex());
}

int TValTableView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int TValTableView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

// The rect is in viewport coordinates. A top edge in the header counts as row 0, a bottom edge
// past the rows reaches the last row, and column edges outside the table fall back to the first
// and last column. A top edge below all rows gives no row, and nothing is selected.
void TValTableView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!model() || !selectionModel()) return;
    const QRect r = rect.normalized();
    const int rows = Rows();
    int top = r.top() < FRowHeight ? 0 : RowAt(r.top());
    int bottom = RowAt(r.bottom());
    if (bottom < 0) bottom = rows - 1;
    int left = ColumnAt(r.left()), right = ColumnAt(r.right());
    if (left < 0) left = 0;
    if (right < 0) right = Columns() - 1;
    if (rows == 0 || top < 0 || right < 0) return;
    selectionModel()->select(QItemSelection(model()->index(top, left, rootIndex()),
                                            model()->index(bottom, right, rootIndex())),
                             command);
}

// Each range becomes the bounding box of its first and last cell, cut to the viewport.
QRegion TValTableView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    if (!model()) return region;
    for (const QItemSelectionRange& range : selection) {
        const QRect first = visualRect(model()->index(range.top(), range.left(), rootIndex()));
        const QRect last = visualRect(model()->index(range.bottom(), range.right(), rootIndex()));
        region += (first | last).intersected(viewport()->rect());
    }
    return region;
}

// The vertical maximum is the content height minus the visible data height: 50 rows of 20 pixels
// with 300 visible give 700. The horizontal maximum is the full table width minus the viewport
// width, never below 0.
void TValTableView::updateGeometries()
{
    const int height = DataHeight();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setSingleStep(FRowHeight);
    vertical->setPageStep(height);
    // Rows beyond a scroll bar's int range are out of reach of any list this window keeps.
    const qint64 content = qint64(Rows()) * FRowHeight;
    vertical->setRange(0, int(std::clamp<qint64>(content - height, 0, INT_MAX)));
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setPageStep(viewport()->width());
    horizontal->setRange(0, std::max(ColumnLeft(Columns()) - viewport()->width(), 0));
    QAbstractItemView::updateGeometries();
}

// The scroll range must grow before the new rows are painted. Only top-level rows are reported to
// a reader as appended.
void TValTableView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    viewport()->update();
    if (!parent.isValid()) AccessibleRowsAppended(this, start, end);
}

void TValTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QAbstractItemView::currentChanged(current, previous);
    AccessibleCurrentCell(this, current); // a reader follows the cell the keys move
}

void TValTableView::reset()
{
    QAbstractItemView::reset();
    updateGeometries(); // a cleared list scrolls back at once, not at the next layout
    AccessibleTableReset(this);
}

// Cached per row. It recomputes when the text or width differ from what that row last saw, so
// cells of one row that call it in turn refill the entry each time.
const QString& TValTableView::Shown(int row, const QString& text, const QFontMetrics& metrics,
                                    int width) const
{
    tFitted& fitted = FFitted[row];
    if (fitted.Width != width || fitted.Text != text) {
        fitted.Text = text;
        fitted.Width = width;
        fitted.Shown = FitCellText(text, metrics, width);
    }
    return fitted.Shown;
}

// Repaints the whole viewport instead of moving pixels.
void TValTableView::scrollContentsBy(int, int)
{
    viewport()->update(); // the header row stays put, so nothing can simply be moved
}

// Only visible rows are drawn. With 20-pixel rows and a scroll value of 45, the first row is 2.
// The data rows are drawn first, clipped below the header strip; the header is drawn last without
// clipping.
void TValTableView::paintEvent(QPaintEvent*)
{
    if (!model()) return;
    QPainter painter(viewport());
    const QPalette& pal = palette();
    const int columns = Columns();
    const int width = viewport()->width();
    const int first = verticalOffset() / FRowHeight;
    const int last = std::min(Rows() - 1, (verticalOffset() + DataHeight()) / FRowHeight);
    QPen grid(pal.color(QPalette::Mid), 1, Qt::DotLine);
    const QModelIndex current = currentIndex();

    // Drops cached texts of rows scrolled out of view, so the cache only ever holds visible rows.
    for (auto it = FFitted.begin(); it != FFitted.end();)
        it = it.key() < first || it.key() > last ? FFitted.erase(it) : std::next(it);
    painter.setClipRect(0, FRowHeight, width, DataHeight());
    for (int row = first; row <= last; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model()->index(row, column, rootIndex());
            const QRect cell = visualRect(index);
            const bool selected = selectionModel() && selectionModel()->isSelected(index);
            if (selected) painter.fillRect(cell, pal.brush(QPalette::Highlight));
            const QVariant align = index.data(Qt::TextAlignmentRole);
            painter.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
            // A text wider than its cell would lose its start to a right alignment. The
            // number column is as wide as its numbers.
            const QRect room = cell.adjusted(kTextMargin, 0, -kTextMargin, 0);
            const QString text = index.data(Qt::DisplayRole).toString();
            painter.drawText(room,
                             align.isValid() ? int(align.value<Qt::Alignment>())
                                             : int(Qt::AlignLeft | Qt::AlignVCenter),
                             column == 0 ? text
                                         : Shown(row, text, painter.fontMetrics(), room.width()));
            painter.setPen(grid);
            painter.drawLine(cell.topRight(), cell.bottomRight());
            painter.drawLine(cell.bottomLeft(), cell.bottomRight());
            if (index == current) {
                painter.setPen(QPen(Qt::black, 1));
                painter.drawRect(cell.adjusted(0, 0, -1, -1));
            }
        }
    }

    // The header row, which does not scroll.
    painter.setClipping(false);
    painter.fillRect(0, 0, width, FRowHeight, pal.brush(QPalette::Button));
    painter.setPen(pal.color(QPalette::Dark));
    painter.drawLine(0, FRowHeight - 1, width, FRowHeight - 1);
    for (int column = 0; column < columns; ++column) {
        const QRect cell = HeaderRect(column);
        painter.setPen(pal.color(QPalette::ButtonText));
        painter.drawText(cell, Qt::AlignCenter,
                         model()->headerData(column, Qt::Horizontal).toString());
        painter.setPen(pal.color(QPalette::Dark));
        painter.drawLine(cell.topRight(), cell.bottomRight());
    }
}
