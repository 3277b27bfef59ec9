/*
 * Shows one survey area as a clickable widget and offers its cells to screen readers as a table.
 * Show stores the survey and view pointers. The grid reads through them in every paint and
 * accessibility query, so they must stay valid until the next Show. paintEvent works out the grid
 * rectangle and refreshes a cached layer (cell colours and isolux lines) in UpdateLayer, redrawing
 * only the places whose colours or line segments changed, before DrawSurvey paints the whole
 * picture with it. The first grid constructed installs an accessibility factory; it creates one
 * table interface per grid, which registers a cell interface per index when a reader first asks. A
 * left click and a reader's press action both emit CellClicked with the cell's index.
 */
#include "ui/surveyview.h"

#include "common/valuetext.h"
#include "i18n/msgmanager.h"
#include "measuring/readingstats.h"
#include "survey/surveygrid.h"
#include "survey/surveypicture.h"
#include "ui/surveyreport.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <iterator>
#include <tuple>
#include <utility>

namespace {

QString CellValueText(const tSurvey& survey, int index)
{
    // A measured cell is written with the displayed decimal point and the cell's own unit.
    // Overload gives "OVL". Empty falls through to the not-measured text, as does any state
    // outside the switch.
    const tSurveyCell& cell = survey.Cell(index);
    switch (cell.State) {
    case tSurveyCell::tState::Measured:
        return StatsValueText(cell.Value, ShownDecimalPoint()) + UnitSuffix(cell.Unit);
    case tSurveyCell::tState::Overload:
        return QStringLiteral("OVL");
    case tSurveyCell::tState::Empty:
        break;
    }
    return Msg("surveyEmptyCellMsg", QStringLiteral("nicht gemessen"));
}

// A cell: a handle that reads the grid whenever asked, so it never holds a stale value.
class tSurveyCellAccessible : public QAccessibleInterface,
                              public QAccessibleTableCellInterface,
                              public QAccessibleActionInterface {
public:
    // FGrid is a QPointer, so once the grid is deleted every query sees a null grid and answers as
    // invalid or empty.
    tSurveyCellAccessible(TSurveyGrid* grid, int index) : FGrid(grid), FIndex(index) {}

    bool isValid() const override
    {
        // A handle made for a larger grid turns invalid, not dangling, when the shown survey has
        // fewer cells; if the grid grows back, the same handle is valid again.
        return FGrid && FGrid->ShownSurvey() && FIndex < FGrid->ShownSurvey()->CellCount();
    }
    // The cell has no QObject of its own; it lives only as this interface.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FGrid ? FGrid->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return FGrid ? QAccessible::queryAccessibleInterface(FGrid.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        state.focusable = true;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selected = isSelected();
        // A cell reports focus only when it is the current cell and the grid widget itself holds
        // focus.
        state.focused = state.selected && FGrid->hasFocus();
        return state;
    }
    QRect rect() const override
    {
        if (!isValid()) return {};
        // CellRect is in widget coordinates; readers expect screen coordinates, hence the mapping
        // to global.
        const QRect r = FGrid->CellRect(FIndex);
        return QRect(FGrid->mapToGlobal(r.topLeft()), r.size());
    }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid()) return {};
        // The reader's name is the value (or "OVL" or not measured) and the description is the row
        // and column, so the value is heard first.
        if (t == QAccessible::Name) return CellValueText(*FGrid->ShownSurvey(), FIndex);
        if (t == QAccessible::Description) return SurveyCellName(*FGrid->ShownSurvey(), FIndex);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override
    {
        return isValid() && FGrid->ShownSurvey()->Current() == FIndex;
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override
    {
        return isValid() ? FGrid->ShownSurvey()->ColumnOf(FIndex) : -1;
    }
    int rowIndex() const override { return isValid() ? FGrid->ShownSurvey()->RowOf(FIndex) : -1; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // Pressing a cell makes it the current one, as a click does.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        // Emits the same signal as a left click in mousePressEvent, so the window handles both
        // alike; invalid cells do nothing.
        if (name == pressAction() && isValid()) emit FGrid->CellClicked(FIndex);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    const TSurveyGrid* Grid() const { return FGrid; }
    int Index() const { return FIndex; }

private:
    QPointer<TSurveyGrid> FGrid;
    int FIndex;
};

class tSurveyGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit tSurveyGridAccessible(TSurveyGrid* grid) : QAccessibleWidget(grid, QAccessible::Table)
    {
    }
    // Deletes every cell interface registered through child(); each one's id is kept in FCells for
    // the grid's lifetime.
    ~tSurveyGridAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(FCells)) QAccessible::deleteAccessibleInterface(id);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return Msg("surveyGridNameMsg", QStringLiteral("Messpunkte"));
        if (t == QAccessible::Description) return Legend();
        return QAccessibleWidget::text(t);
    }
    // Follows the survey shown now; zero while none is shown.
    int childCount() const override { return Survey() ? Survey()->CellCount() : 0; }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount()) return nullptr;
        // Made when a reader first asks and kept, with its id, for as long as the grid lives.
        QAccessible::Id& id = FCells[index];
        if (!id) id = QAccessible::registerAccessibleInterface(new tSurveyCellAccessible(Grid(), index));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Only this file's cell type, made for this same grid and still valid, has an index here;
        // anything else gives -1.
        const auto* cell = dynamic_cast<const tSurveyCellAccessible*>(child);
        return cell && cell->Grid() == Grid() && cell->isValid() ? cell->Index() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Readers pass screen coordinates; CellAt works in widget coordinates and returns -1
        // outside every cell.
        const int index = Grid()->CellAt(Grid()->mapFromGlobal(QPoint(x, y)));
        return index >= 0 ? child(index) : nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // Out-of-range rows or columns, or no survey, give no cell; otherwise IndexOf turns row
        // and column into the child's index.
        if (!Survey() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        return child(Survey()->IndexOf(row, column));
    }
    int rowCount() const override { return Survey() ? Survey()->Rows() : 0; }
    int columnCount() const override { return Survey() ? Survey()->Columns() : 0; }
    // The grid's row and column numbers.
    QString rowDescription(int row) const override { return QString::number(row + 1); }
    QString columnDescription(int column) const override { return QString::number(column + 1); }
    // The current cell is the selection; the user moves it by clicking (or pressing) a cell.
    int selectedCellCount() const override { return Survey() && Survey()->Current() >= 0 ? 1 : 0; }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        if (!selectedCellCount()) return {};
        return {child(Survey()->Current())};
    }
    // Whole rows and columns are never selected, and requests to select or unselect them are
    // refused.
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Changes are announced by Show with its own table-model event, so nothing is done here.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    TSurveyGrid* Grid() const { return static_cast<TSurveyGrid*>(widget()); }
    const tSurvey* Survey() const { return Grid()->ShownSurvey(); }

    // What the picture writes beside the cells: the colour scale's ends and the lines' levels.
    QString Legend() const
    {
        // Empty until the shown view has at least one measured point. Otherwise it names the
        // colour scale's low and high ends and the isolux levels, each with the area's unit
        // suffix, levels joined by "; ", or a dash when there are none.
        const tSurveyView* view = Grid()->ShownView();
        if (!Survey() || !view || view->Figures.Measured == 0) return {};
        const QChar point = ShownDecimalPoint();
        const QString unit = UnitSuffix(Survey()->Setup().Unit);
        QStringList levels;
        for (const double level : view->Levels) levels << SurveyValueText(level, point) + unit;
        return Msg("surveyLegendMsg",
                   QStringLiteral("Farbskala von %1 bis %2, Linien gleicher Werte bei %3"))
            .arg(SurveyValueText(view->Scale.Low, point) + unit,
                 SurveyValueText(view->Scale.High, point) + unit,
                 levels.isEmpty() ? QString::fromUtf8("–") : levels.join(QStringLiteral("; ")));
    }

    mutable QHash<int, QAccessible::Id> FCells;
};

QAccessibleInterface* SurveyGridAccessible(const QString&, QObject* object)
{
    // Only TSurveyGrid objects get an interface here; for any other object it returns null.
    auto* grid = qobject_cast<TSurveyGrid*>(object);
    return grid ? new tSurveyGridAccessible(grid) : nullptr;
}

} // namespace

TSurveyGrid::TSurveyGrid(QWidget* parent) : QWidget(parent)
{
    // The comma expression runs installFactory once per process, as part of a function-local
    // static initialised by the first grid constructed.
    static const bool accessible = (QAccessible::installFactory(SurveyGridAccessible), true);
    Q_UNUSED(accessible);
    // StrongFocus lets the grid take focus by tab and by click. The opaque-paint attribute holds
    // because paintEvent fills the whole rectangle first.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSurveyGrid::Show(const tSurvey* survey, const tSurveyView* view)
{
    // The survey shown before may be gone (an area removed, the window's areas grown): only
    // its count is compared.
    const int cellsBefore = std::exchange(FShownCells, survey ? survey->CellCount() : 0);
    FSurvey = survey;
    FView = view;
    // A repaint is queued before the early return, so the picture updates even with no reader
    // listening or no survey.
    update();
    // A reader listening hears of the new values (or a new grid) and of the current cell.
    if (!QAccessible::isActive() || !FSurvey) return;
    // An equal cell count announces changed data, a different one a reset: going from a 3×4 to a
    // 4×4 grid (12 to 16 cells) resets the model.
    QAccessibleTableModelChangeEvent change(
        this, FSurvey->CellCount() == cellsBefore ? QAccessibleTableModelChangeEvent::DataChanged
                                                  : QAccessibleTableModelChangeEvent::ModelReset);
    change.setFirstRow(0);
    change.setLastRow(FSurvey->Rows() - 1);
    change.setFirstColumn(0);
    change.setLastColumn(FSurvey->Columns() - 1);
    QAccessible::updateAccessibility(&change);
    // The focus event names the current cell as its child, and is sent only when the grid has
    // focus.
    if (hasFocus() && FSurvey->Current() >= 0) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(FSurvey->Current());
        QAccessible::updateAccessibility(&focus);
    }
}

double TSurveyGrid::TextPx() const
{
    // CellAt, CellRect and paintEvent all pass this size to the geometry functions, so hit-testing
    // and drawing agree on where cells lie.
    return 12;
}

int TSurveyGrid::CellAt(QPoint point) const
{
    if (!FSurvey) return -1;
    return SurveyCellAt(QRectF(rect()), *FSurvey, TextPx(), QPointF(point));
}

QRect TSurveyGrid::CellRect(int index) const
{
    if (!FSurvey || index < 0 || index >= FSurvey->CellCount()) return {};
    const QRectF grid = SurveyGridRect(QRectF(rect()), *FSurvey, TextPx());
    // Cells share the grid's width and height evenly: a 300 px wide grid of 4 columns gives 75 px
    // cells, with column 2 starting 150 px from the grid's left. toAlignedRect then rounds outward
    // to whole pixels.
    const double w = grid.width() / FSurvey->Columns();
    const double h = grid.height() / FSurvey->Rows();
    return QRectF(grid.left() + FSurvey->ColumnOf(index) * w, grid.top() + FSurvey->RowOf(index) * h,
                  w, h)
        .toAlignedRect();
}

namespace {

bool SameSegment(const tIsoSegment& a, const tIsoSegment& b)
{
    // Exact equality of level and all four coordinates; segments of untouched squares are compared
    // bit for bit.
    return a.Level == b.Level && a.X1 == b.X1 && a.Y1 == b.Y1 && a.X2 == b.X2 && a.Y2 == b.Y2;
}

bool SegmentBefore(const tIsoSegment& a, const tIsoSegment& b)
{
    // Orders by level, then coordinates, giving the sort and set_symmetric_difference the same
    // strict order.
    return std::tie(a.Level, a.X1, a.Y1, a.X2, a.Y2) < std::tie(b.Level, b.X1, b.Y1, b.X2, b.Y2);
}

// The segments in one list but not in the other. A square's segments come from its four
// cells alone, so those of squares a change did not touch are equal to the bit.
std::vector<tIsoSegment> Moved(std::vector<tIsoSegment> before, std::vector<tIsoSegment> now)
{
    // Both lists are sorted copies. The symmetric difference holds the segments that disappeared
    // together with the ones that appeared, both of which need redrawing.
    std::sort(before.begin(), before.end(), SegmentBefore);
    std::sort(now.begin(), now.end(), SegmentBefore);
    std::vector<tIsoSegment> moved;
    std::set_symmetric_difference(before.begin(), before.end(), now.begin(), now.end(),
                                  std::back_inserter(moved), SegmentBefore);
    return moved;
}

} // namespace

// Stroking the isolux lines with their round joins costs most of the picture; a reading
// changes one cell and the lines of the four squares around it (unless the colours and levels
// follow a new lowest or highest value), a click or an uncovered window nothing.
void TSurveyGrid::UpdateLayer(const QRectF& grid, const tPictureStyle& style)
{
    // Returns early when geometry, pixel ratio, per-cell colours and segments all match the cached
    // ones. The four-iterator std::equal also requires the two lists to have the same length.
    const qreal ratio = devicePixelRatioF();
    const std::vector<tIsoSegment>& segments = FView->Segments;
    const QImage colours = SurveyCellColours(*FSurvey, *FView);
    const bool sameGeometry = grid == FLayerGrid && ratio == FLayerRatio &&
                              !FLayer.Picture.isNull() && colours.size() == FLayerColours.size();
    if (sameGeometry && colours == FLayerColours &&
        std::equal(segments.begin(), segments.end(), FLayerSegments.begin(),
                   FLayerSegments.end(), SameSegment))
        return;

    // reach is how far a stroke's ink extends beyond its geometry, the larger of the isolux stroke
    // and the grid line plus a pixel; the layer image covers the grid grown by it.
    const double reach = std::max(IsoLineReach(style.TextPx), SurveyGridLineWidth(style.TextPx) + 1);
    const QRect box = grid.adjusted(-reach, -reach, reach, reach).toAlignedRect();
    QRectF changed; // in widget pixels; null: the whole picture
    if (sameGeometry) {
        const double w = grid.width() / FSurvey->Columns();
        const double h = grid.height() / FSurvey->Rows();
        // Segment coordinates are in cell units, with a cell's centre at a whole number plus 0.5:
        // in 50 px cells, x = 1 maps to 75 px from the grid's left.
        const auto at = [&](double x, double y) {
            return QPointF(grid.left() + (x + 0.5) * w, grid.top() + (y + 0.5) * h);
        };
        for (const tIsoSegment& s : Moved(FLayerSegments, segments))
            changed |= QRectF(at(s.X1, s.Y1), at(s.X2, s.Y2)).normalized().adjusted(-1, -1, 1, 1);
        // The colours image holds one pixel per cell, so each differing pixel marks that cell's
        // rectangle as changed.
        for (int y = 0; y < colours.height(); ++y)
            for (int x = 0; x < colours.width(); ++x)
                if (colours.pixel(x, y) != FLayerColours.pixel(x, y))
                    changed |= QRectF(grid.left() + x * w, grid.top() + y * h, w, h);
        // Many places at once (new colours and levels): one drawing of everything is cheaper.
        if (changed.width() * changed.height() > 0.4 * box.width() * box.height()) changed = {};
    }

    // The cache is updated before drawing, so the next call compares against what this one draws.
    FLayer.Lines = IsoLines(grid, *FSurvey, *FView);
    FLayerColours = colours;
    FLayerSegments = segments;
    FLayerGrid = grid;
    FLayerRatio = ratio;
    FLayer.At = box.topLeft();

    // A null changed rectangle means a fresh, transparent image sized in device pixels; this
    // covers both a geometry change and the 40 % case.
    if (changed.isNull()) {
        FLayer.Picture = QImage((QSizeF(box.size()) * ratio).toSize(),
                                QImage::Format_ARGB32_Premultiplied);
        FLayer.Picture.setDevicePixelRatio(ratio);
        FLayer.Picture.fill(Qt::transparent);
    }
    QPainter painter(&FLayer.Picture);
    if (!changed.isNull()) {
        // Cleared and redrawn in whole device pixels, with every line's ink that reaches there.
        const QRectF ink = changed.adjusted(-reach, -reach, reach, reach);
        const QRect device =
            QRectF((ink.topLeft() - FLayer.At) * ratio, ink.size() * ratio).toAlignedRect();
        // Source mode makes the transparent fill actually clear the pixels; under SourceOver a
        // transparent fill would leave them as they were.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(device, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setClipRect(device);
        // changed is set to exactly the cleared device rectangle, back in widget pixels, so
        // DrawSurveyBase repaints just what was erased.
        changed = QRectF(QPointF(device.topLeft()) / ratio + FLayer.At, QSizeF(device.size()) / ratio);
    }
    // Scaling and then translating lets DrawSurveyBase draw in widget coordinates onto the
    // device-pixel image.
    painter.scale(ratio, ratio);
    painter.translate(-FLayer.At);
    DrawSurveyBase(painter, grid, *FSurvey, *FView, style, FLayer.Lines, changed);
}

void TSurveyGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The whole widget is filled first, since the opaque-paint attribute means no background is
    // painted for it.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!FSurvey || !FView) return;
    tPictureStyle style;
    style.TextPx = TextPx();
    style.DecimalPoint = ShownDecimalPoint();
    style.ShowCurrent = true;
    style.CellsAsImage = true;
    const QRectF grid = SurveyGridRect(QRectF(rect()), *FSurvey, style.TextPx);
    // A grid with no room to draw leaves only the background, and the cached layer stays
    // untouched.
    if (grid.isEmpty()) return;
    UpdateLayer(grid, style);
    DrawSurvey(painter, QRectF(rect()), *FSurvey, *FView, style, &FLayer);
}

void TSurveyGrid::mousePressEvent(QMouseEvent* event)
{
    // Any mouse button focuses the grid, but only a left press on a cell emits CellClicked; a
    // press outside the cells selects nothing.
    setFocus(Qt::MouseFocusReason);
    const int cell = CellAt(event->position().toPoint());
    if (cell >= 0 && event->button() == Qt::LeftButton) emit CellClicked(cell);
}
