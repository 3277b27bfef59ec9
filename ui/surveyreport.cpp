#include "ui/surveyreport.h"

#include "common/valuetext.h"
#include "i18n/msgmanager.h"
#include "survey/surveygrid.h"
#include "survey/surveypicture.h"
#include "measuring/readingstats.h"

#include <QBuffer>
#include <QDateTime>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

namespace {

constexpr int kDpi = 300;
const QColor kMet(0, 130, 0);
const QColor kNotMet(200, 0, 0);

QString WithUnit(double value, uint8_t unit, QChar point)
{
    return StatsValueText(value, point) + UnitSuffix(unit);
}

QString MetText(bool met, const QString& figure)
{
    return met ? Msg("surveyMetMsg", QString::fromUtf8("erfüllt (%1)")).arg(figure)
               : Msg("surveyNotMetMsg", QString::fromUtf8("nicht erfüllt (%1)")).arg(figure);
}

QFont ReportFont(double pt, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pt);
    font.setBold(bold);
    return font;
}

} // namespace

QList<tSurveyResultRow> SurveyResultRows(const tSurvey& survey, const tSurveyFigures& f,
                                         QChar point)
{
    const uint8_t unit = survey.Setup().Unit;
    const QString none = QString::fromUtf8("–");
    const bool any = f.Measured > 0;
    QList<tSurveyResultRow> rows;
    rows << tSurveyResultRow{Msg("surveyMeasuredMsg", QStringLiteral("Gemessene Punkte")),
                             Msg("surveyOfMsg", QStringLiteral("%1 von %2"))
                                 .arg(f.Measured)
                                 .arg(f.Total),
                             {}};
    rows << tSurveyResultRow{Msg("surveyMeanMsg", QStringLiteral("Mittelwert Em")),
                             any ? WithUnit(f.Mean, unit, point) : none, {}};
    rows << tSurveyResultRow{Msg("surveyMinMsg", QStringLiteral("Minimum Emin")),
                             any ? WithUnit(f.Min, unit, point) : none, {}};
    rows << tSurveyResultRow{Msg("surveyMaxMsg", QStringLiteral("Maximum Emax")),
                             any ? WithUnit(f.Max, unit, point) : none, {}};
    rows << tSurveyResultRow{Msg("surveyU0Msg", QString::fromUtf8("Gleichmäßigkeit U0 = Emin / Em")),
                             StatsRatioText(f.U0, point), {}};
    rows << tSurveyResultRow{Msg("surveyUdMsg", QString::fromUtf8("Gleichmäßigkeit Ud = Emin / Emax")),
                             StatsRatioText(f.Ud, point), {}};
    const tSurveySetup& s = survey.Setup();
    if (s.RequiredMean) {
        const QString caption = Msg("surveyReqMeanMsg", QStringLiteral("Anforderung Em mindestens %1"))
                                    .arg(WithUnit(*s.RequiredMean, unit, point));
        rows << (f.MeanMet ? tSurveyResultRow{caption,
                                              MetText(*f.MeanMet, WithUnit(f.Mean, unit, point)),
                                              f.MeanMet}
                           : tSurveyResultRow{caption, none, {}});
    }
    if (s.RequiredU0) {
        const QString caption = Msg("surveyReqU0Msg", QStringLiteral("Anforderung U0 mindestens %1"))
                                    .arg(StatsRatioText(s.RequiredU0, point));
        rows << (f.U0Met ? tSurveyResultRow{caption, MetText(*f.U0Met, StatsRatioText(f.U0, point)),
                                            f.U0Met}
                         : tSurveyResultRow{caption, none, {}});
    }
    return rows;
}

QString SurveyCellName(const tSurvey& survey, int index)
{
    if (index < 0 || index >= survey.CellCount()) return QString::fromUtf8("–");
    return Msg("surveyCellMsg", QStringLiteral("Reihe %1, Spalte %2"))
        .arg(survey.RowOf(index) + 1)
        .arg(survey.ColumnOf(index) + 1);
}

QString SurveyFactorText(const tSurvey& survey, QChar point)
{
    bool any = false;
    float low = 0, high = 0;
    for (int i = 0; i < survey.CellCount(); ++i) {
        const tSurveyCell& c = survey.Cell(i);
        if (!c.HasValue()) continue;
        low = any ? std::min(low, c.Factor) : c.Factor;
        high = any ? std::max(high, c.Factor) : c.Factor;
        any = true;
    }
    if (!any) return QString::fromUtf8("–");
    const QString first = ValueNumber(low, 2, point);
    return low == high ? first : first + QString::fromUtf8(" – ") + ValueNumber(high, 2, point);
}

QByteArray SurveyReportPdf(const tSurvey& survey, const tSurveyView& view, int64_t nowMs,
                           QChar point)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(kDpi);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(18, 15, 18, 15), QPageLayout::Millimeter));
        const QString title = Msg("surveyReportTitleMsg", QStringLiteral("Messraster-Bericht"));
        pdf.setTitle(survey.Setup().Name.isEmpty() ? title : title + QStringLiteral(": ") +
                                                                   survey.Setup().Name);
        pdf.setCreator(QStringLiteral("Quirrel2"));

        QPainter painter(&pdf);
        const QRectF page(QPointF(0, 0), QSizeF(pdf.width(), pdf.height()));
        const double mm = kDpi / 25.4;
        double y = 0;
        const auto line = [&](const QString& text, const QFont& font, double after = 1.5) {
            painter.setFont(font);
            painter.setPen(Qt::black);
            const QRectF used = painter.boundingRect(QRectF(0, y, page.width(), page.height() - y),
                                                     Qt::AlignLeft | Qt::TextWordWrap, text);
            painter.drawText(QRectF(0, y, page.width(), used.height()),
                             Qt::AlignLeft | Qt::TextWordWrap, text);
            y += used.height() + after * mm;
        };

        const tSurveySetup& s = survey.Setup();
        line(s.Name.isEmpty() ? title : title + QStringLiteral(": ") + s.Name, ReportFont(16, true), 4);
        const QFont text = ReportFont(10);
        const QString date =
            QLocale().toString(QDateTime::fromMSecsSinceEpoch(nowMs), QLocale::ShortFormat);
        line(Msg("surveyReportDateMsg", QStringLiteral("Datum: %1")).arg(date), text);
        QString meter = survey.MeterModel;
        if (!survey.MeterVersion.isEmpty())
            meter += (meter.isEmpty() ? QString() : QStringLiteral(", ")) +
                     survey.MeterVersion.simplified();
        if (meter.isEmpty()) meter = QString::fromUtf8("–");
        line(Msg("surveyReportMeterMsg", QString::fromUtf8("Messgerät: %1")).arg(meter), text);
        line(Msg("surveyReportFactorMsg", QStringLiteral("Bewertungsfaktor: %1"))
                 .arg(SurveyFactorText(survey, point)),
             text);
        line(Msg("surveyReportGridMsg",
                 QString::fromUtf8("Raster: %1 × %2 Punkte, Abstand %3 m × %4 m"))
                 .arg(s.Rows)
                 .arg(s.Columns)
                 .arg(ValueNumber(s.SpacingX, 2, point), ValueNumber(s.SpacingY, 2, point)),
             text, 4);

        // The picture takes what the results table leaves of the page.
        const QList<tSurveyResultRow> rows = SurveyResultRows(survey, view.Figures, point);
        painter.setFont(text);
        const double rowHeight = painter.fontMetrics().height() * 1.35;
        const double tableHeight = rowHeight * (rows.size() + 1) + 6 * mm;
        const double pictureHeight = std::min(page.width() * 0.9, page.height() - y - tableHeight);
        tPictureStyle style;
        style.TextPx = 3.2 * mm;
        style.DecimalPoint = point;
        style.ShowCurrent = false;
        DrawSurvey(painter, QRectF(0, y, page.width(), pictureHeight), survey, view, style);
        y += pictureHeight + 4 * mm;

        line(Msg("surveyReportResultsMsg", QStringLiteral("Ergebnisse")), ReportFont(12, true), 1);
        painter.setFont(text);
        const double valueX = page.width() * 0.5;
        for (const tSurveyResultRow& row : rows) {
            painter.setPen(Qt::black);
            painter.setFont(text);
            painter.drawText(QRectF(0, y, valueX, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             row.Caption);
            if (row.Met) {
                painter.setPen(*row.Met ? kMet : kNotMet);
                painter.setFont(ReportFont(10, true));
            }
            painter.drawText(QRectF(valueX, y, page.width() - valueX, rowHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, row.Value);
            painter.setPen(QColor(200, 200, 200));
            painter.drawLine(QPointF(0, y + rowHeight), QPointF(page.width(), y + rowHeight));
            y += rowHeight;
        }
    }
    return buffer.data();
}
