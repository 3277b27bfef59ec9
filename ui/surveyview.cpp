#include "ui/surveyview.h"

#include "common/valuetext.h"
#include "survey/surveygrid.h"
#include "survey/surveypicture.h"

#include <QMouseEvent>
#include <QPainter>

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
    DrawSurvey(painter, QRectF(rect()), *FSurvey, *FView, style);
}

void TSurveyGrid::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    const int cell = CellAt(event->position().toPoint());
    if (cell >= 0 && event->button() == Qt::LeftButton) emit CellClicked(cell);
}
