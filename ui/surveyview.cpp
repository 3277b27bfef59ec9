#include "ui/surveyview.h"

#include "common/valuetext.h"
#include "survey/surveygrid.h"
#include "survey/surveypicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <iterator>
#include <tuple>

TSurveyGrid::TSurveyGrid(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSurveyGrid::Show(const tSurvey* survey, const tSurveyView* view)
{
    FSurvey = survey;
    FView = view;
    update();
}

double TSurveyGrid::TextPx() const
{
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
    const double w = grid.width() / FSurvey->Columns();
    const double h = grid.height() / FSurvey->Rows();
    return QRectF(grid.left() + FSurvey->ColumnOf(index) * w, grid.top() + FSurvey->RowOf(index) * h,
                  w, h)
        .toAlignedRect();
}

namespace {

bool SameSegment(const tIsoSegment& a, const tIsoSegment& b)
{
    return a.Level == b.Level && a.X1 == b.X1 && a.Y1 == b.Y1 && a.X2 == b.X2 && a.Y2 == b.Y2;
}

bool SegmentBefore(const tIsoSegment& a, const tIsoSegment& b)
{
    return std::tie(a.Level, a.X1, a.Y1, a.X2, a.Y2) < std::tie(b.Level, b.X1, b.Y1, b.X2, b.Y2);
}

// The segments in one list but not in the other. A square's segments come from its four
// cells alone, so those of squares a change did not touch are equal to the bit.
std::vector<tIsoSegment> Moved(std::vector<tIsoSegment> before, std::vector<tIsoSegment> now)
{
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
    const qreal ratio = devicePixelRatioF();
    const std::vector<tIsoSegment>& segments = FView->Segments;
    const QImage colours = SurveyCellColours(*FSurvey, *FView);
    const bool sameGeometry = grid == FLayerGrid && ratio == FLayerRatio &&
                              !FLayer.Picture.isNull() && colours.size() == FLayerColours.size();
    if (sameGeometry && colours == FLayerColours &&
        std::equal(segments.begin(), segments.end(), FLayerSegments.begin(),
                   FLayerSegments.end(), SameSegment))
        return;

    const double reach = std::max(IsoLineReach(style.TextPx), SurveyGridLineWidth(style.TextPx) + 1);
    const QRect box = grid.adjusted(-reach, -reach, reach, reach).toAlignedRect();
    QRectF changed; // in widget pixels; null: the whole picture
    if (sameGeometry) {
        const double w = grid.width() / FSurvey->Columns();
        const double h = grid.height() / FSurvey->Rows();
        const auto at = [&](double x, double y) {
            return QPointF(grid.left() + (x + 0.5) * w, grid.top() + (y + 0.5) * h);
        };
        for (const tIsoSegment& s : Moved(FLayerSegments, segments))
            changed |= QRectF(at(s.X1, s.Y1), at(s.X2, s.Y2)).normalized().adjusted(-1, -1, 1, 1);
        for (int y = 0; y < colours.height(); ++y)
            for (int x = 0; x < colours.width(); ++x)
                if (colours.pixel(x, y) != FLayerColours.pixel(x, y))
                    changed |= QRectF(grid.left() + x * w, grid.top() + y * h, w, h);
        // Many places at once (new colours and levels): one drawing of everything is cheaper.
        if (changed.width() * changed.height() > 0.4 * box.width() * box.height()) changed = {};
    }

    FLayer.Lines = IsoLines(grid, *FSurvey, *FView);
    FLayerColours = colours;
    FLayerSegments = segments;
    FLayerGrid = grid;
    FLayerRatio = ratio;
    FLayer.At = box.topLeft();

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
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(device, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setClipRect(device);
        changed = QRectF(QPointF(device.topLeft()) / ratio + FLayer.At, QSizeF(device.size()) / ratio);
    }
    painter.scale(ratio, ratio);
    painter.translate(-FLayer.At);
    DrawSurveyBase(painter, grid, *FSurvey, *FView, style, FLayer.Lines, changed);
}

void TSurveyGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!FSurvey || !FView) return;
    tPictureStyle style;
    style.TextPx = TextPx();
    style.DecimalPoint = LocaleDecimalPoint();
    style.ShowCurrent = true;
    style.CellsAsImage = true;
    const QRectF grid = SurveyGridRect(QRectF(rect()), *FSurvey, style.TextPx);
    if (grid.isEmpty()) return;
    UpdateLayer(grid, style);
    DrawSurvey(painter, QRectF(rect()), *FSurvey, *FView, style, &FLayer);
}

void TSurveyGrid::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const int cell = CellAt(event->position().toPoint());
    if (cell >= 0 && event->button() == Qt::LeftButton) emit CellClicked(cell);
}
