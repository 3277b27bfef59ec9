// The editors' table: a cell editor is open wherever the current cell may be edited.
#include "ui/editgrid.h"

#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

// Delegate of TEditGrid, reaching its private fields as a friend. It holds new line editors to a
// length, records the open editor in the grid, draws the sunken column by hand, and turns Enter
// and Esc inside an editor into moving on or closing the dialog.
class tGridDelegate : public QStyledItemDelegate {
public:
    explicit tGridDelegate(TEditGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The limit is the larger of FMaxLength and the text already in the cell. With a limit of
        // 100, a cell holding 120 characters gets a limit of 120, so opening its editor does not
        // cut the text.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(
                std::max<int>(FGrid->FMaxLength, index.data(Qt::EditRole).toString().size()));
        // The grid's FEditor tells EndEdit and showEvent that an editor is open.
        // TEditGrid::closeEditor clears it again.
        FGrid->FEditor = editor;
        return editor;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // Only the sunken column is painted here. With the default FSunkenColumn of -1, no column
        // matches and every cell is drawn the standard way.
        if (index.column() != FGrid->FSunkenColumn) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // With its text cleared, drawControl paints only the background, selection and focus. The
        // text is then drawn twice below.
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (!style) return;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QRect rect =
            style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(2, 0, -2, 0);
        const QString shown = opt.fontMetrics.elidedText(text, opt.textElideMode, rect.width());
        const int align = int(Qt::AlignLeft | Qt::AlignVCenter);
        painter->save();
        painter->setFont(opt.font);
        // A copy in the palette's Light colour, shifted one pixel right and down, lies under the
        // Dark text drawn on top. Together they give the engraved look.
        painter->setPen(opt.palette.color(QPalette::Light));
        painter->drawText(rect.translated(1, 1), align, shown);
        painter->setPen(opt.palette.color(QPalette::Dark));
        painter->drawText(rect, align, shown);
        painter->restore();
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Enter moves on like Tab, keeping the text.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
                return true;
            case Qt::Key_Escape:
                // Esc belongs to the window (it asks before closing); the text typed so far
                // is kept for when the window stays open.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // This only happens when the grid's window is a QDialog. The queued call makes
                // reject run after this key event has been handled and the editor is closed.
                if (auto* dialog = qobject_cast<QDialog*>(FGrid->window()))
                    QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                return true;
            default:
                break;
            }
        }
        // Every other key, and every event that is not a key press, gets the standard handling.
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    TEditGrid* FGrid;
};

TEditGrid::TEditGrid(QWidget* parent) : QTableWidget(parent)
{
    setItemDelegate(new tGridDelegate(this));
    // With every edit trigger set, making a cell current opens its editor when the cell is
    // editable.
    setEditTriggers(QAbstractItemView::AllEditTriggers); // an editor opens on the current cell
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are the font height plus 8 pixels. The fixed column copies this default so that its
    // rows match.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionsMovable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TEditGrid::EndEdit()
{
    // FEditor is a QPointer, so it is null once the editor has been destroyed.
    if (QWidget* editor = FEditor) {
        // This goes through the override below, which clears FEditor.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TEditGrid::GoTo(int row, int column)
{
    setCurrentCell(row, column);
}

// A cell made current while the table was hidden gets its editor when the table shows.
void TEditGrid::showEvent(QShowEvent* event)
{
    QTableWidget::showEvent(event);
    const QModelIndex current = currentIndex();
    // An editor is opened only when none is open and the current cell is valid and editable.
    if (!FEditor && current.isValid() && (current.flags() & Qt::ItemIsEditable)) edit(current);
}

void TEditGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The record is cleared only for the editor it tracks, so closing any other editor leaves it
    // untouched.
    if (editor == FEditor) FEditor = nullptr;
    QTableWidget::closeEditor(editor, hint);
}

void TEditGrid::keyPressEvent(QKeyEvent* event)
{
    // Enter on a cell without an editor moves on as well, instead of pressing the window's
    // default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The overridden moveCursor gives the next cell, the same one Tab would reach. If there is
        // no next cell, the current one stays. The event is accepted either way, so it never
        // reaches the dialog.
        const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
        if (next.isValid()) setCurrentIndex(next);
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

// ---- the fixed first column: a second view of the same cells, laid over the first column

void TEditGrid::FixFirstColumn()
{
    // This runs once, and only after columns exist.
    if (FFixed || columnCount() == 0) return;
    FFixed = new QTableView(this);
    FFixed->setObjectName(QStringLiteral("FixedColumn"));
    // Sharing the model and the selection model shows the same cells and the same selection in
    // both views.
    FFixed->setModel(model());
    FFixed->setSelectionModel(selectionModel());
    FFixed->setFocusPolicy(Qt::NoFocus);
    // The overlay neither takes focus nor edits; all editing happens in the main table beneath it.
    FFixed->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FFixed->setFrameShape(QFrame::NoFrame);
    FFixed->verticalHeader()->hide();
    FFixed->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FFixed->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    FFixed->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FFixed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FFixed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int c = 1; c < columnCount(); ++c)
        FFixed->setColumnHidden(c, true);
    FFixed->setColumnWidth(0, columnWidth(0));
    // Pixel scrolling keeps both views' rows level.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    FFixed->setVerticalScrollMode(ScrollPerPixel);
    // The main viewport is put beneath the overlay, so the overlay covers the cells of column 0.
    viewport()->stackUnder(FFixed);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                // Only width changes of the first column are followed.
                if (column != 0) return;
                FFixed->setColumnWidth(0, size);
                UpdateFixedColumn();
            });
    // The two vertical scroll bars follow each other. setValue with an unchanged value emits
    // nothing, so the pair does not loop.
    connect(FFixed->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, FFixed->verticalScrollBar(),
            &QAbstractSlider::setValue);
    UpdateFixedColumn();
    FFixed->show();
}

void TEditGrid::UpdateFixedColumn()
{
    if (!FFixed) return;
    // The overlay starts right of the vertical header and frame. Its height includes the
    // horizontal header, so its own header covers the first header section.
    FFixed->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(0),
                        viewport()->height() + horizontalHeader()->height());
}

void TEditGrid::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    UpdateFixedColumn();
}

// Header and scroll bar changes pass through here, so the overlay keeps fitting the viewport.
void TEditGrid::updateGeometries()
{
    QTableWidget::updateGeometries();
    UpdateFixedColumn();
}

// A cell moved to from the right must not end up hidden under the fixed column.
QModelIndex TEditGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableWidget::moveCursor(action, modifiers);
    // When moving left puts a cell partly under the overlay, the table scrolls left by the
    // overlap. For example, with a fixed width of 80 and the cell's left edge at x 30, the scroll
    // value drops by 50.
    if (FFixed && action == MoveLeft && current.column() > 0 &&
        visualRect(current).topLeft().x() < FFixed->columnWidth(0)) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                        visualRect(current).topLeft().x() - FFixed->columnWidth(0));
    }
    return current;
}

void TEditGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // The fixed column is always in sight: going to one of its cells scrolls up or down only.
    if (FFixed && index.column() == 0) {
        // The sideways position is saved before scrolling and put back afterwards.
        const int sideways = horizontalScrollBar()->value();
        QTableWidget::scrollTo(index, hint);
        horizontalScrollBar()->setValue(sideways);
        return;
    }
    QTableWidget::scrollTo(index, hint);
}
