// The pages both PDF reports are written on: A4 at 300 dpi with the same margins, a writer that
// flows paragraphs, tables and caption/value pairs down the pages, the footer with the report's
// name and "Seite x von y", the plan of a grid to scale with its metre axes and legend, and the
// few texts both reports word alike. What a report says stays in its own file.
#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QDate;
class QPainter;
class QPdfWriter;
class tSurvey;
struct tPictureStyle;
struct tSurveyView;

inline const QColor kReportMet(0, 130, 0);
inline const QColor kReportNotMet(200, 0, 0);
inline const QColor kReportHeadFill(235, 235, 235);
inline const QString kReportNone = QString::fromUtf8("–");

QFont ReportFont(double pt, bool bold = false);

// A page's writer. The same layout is run twice, first without a painter to count the pages
// for the footers ("Seite 2 von 5"), then to draw them; text is measured on the PDF writer
// itself, so both runs break the pages alike.
class tReportWriter {
public:
    tReportWriter(QPdfWriter& pdf, QPainter* painter, int pages, const QString& footer);

    double Width = 0, Bottom = 0, Mm = 1;
    double Y = 0;
    int Page = 1;
    bool Drawing() const { return FPainter != nullptr; }
    QPainter& Painter() { return *FPainter; }

    double Height(const QString& text, const QFont& font, double width) const;
    double LineHeight(const QFont& font) const;
    double TextWidth(const QString& text, const QFont& font) const;

    void Draw(const QRectF& box, const QString& text, const QFont& font,
              int flags = Qt::AlignLeft | Qt::AlignVCenter, const QColor& colour = Qt::black);
    // A paragraph across the page, wrapped; Y moves below it.
    void Paragraph(const QString& text, const QFont& font, double afterMm = 1.5,
                   const QColor& colour = Qt::black);
    // A thin grey line across the page.
    void Rule(double y);
    // Room for `height` below Y on this page, else the next one.
    void Ensure(double height);
    void NewPage();
    void Finish();

private:
    void Footer();

    QPdfWriter& FPdf;
    QPainter* FPainter;
    int FPages;
    QString FFooter;
};

// The report as PDF bytes: `layout` writes the pages, run once to count them and once to draw.
// The footer (and the document's title) is the report's title with the site and room.
QByteArray ReportPdf(const QString& title, const QString& site, const QString& room,
                     const std::function<void(tReportWriter&)>& layout);

// A table of rows of cells with an optional shaded head; the columns' widths as shares of the
// page. A cell's text wraps; the last column may have its own colour per row (a verdict), bold.
void ReportTable(tReportWriter& w, const std::vector<double>& shares, const QStringList& head,
                 const std::vector<QStringList>& rows, const std::vector<QColor>& lastColour);

// Caption and value, two columns, under a title.
void ReportPairs(tReportWriter& w, const QString& title,
                 const QList<QPair<QString, QString>>& pairs);

// The record's notes under their heading, when there are any.
void ReportNotes(tReportWriter& w, const QString& notes);

// Green for met, red for not met, black without a verdict.
QColor ReportMetColour(const std::optional<bool>& met);

// Captions and values of rows that have Caption, Value and Met (a verdict or none), the
// captions taking `captionShare` of the page, each verdict in its colour.
template <class tRows> void ReportResults(tReportWriter& w, double captionShare, const tRows& rows)
{
    std::vector<QStringList> cells;
    std::vector<QColor> colours;
    for (const auto& row : rows) {
        cells.push_back({row.Caption, row.Value});
        colours.push_back(ReportMetColour(row.Met));
    }
    ReportTable(w, {captionShare, 1 - captionShare}, {}, cells, colours);
}

// Where a grid's plan goes within its box: the place's outline to scale, the points' field in
// it, room for the axes' numbers above and left and for the legend to the right.
struct tReportPlan {
    bool Ok = false;
    double Scale = 1; // per metre
    QRectF Outline, Field;
    QPointF At(double x, double y) const
    {
        return {Outline.left() + x * Scale, Outline.top() + y * Scale};
    }
};
tReportPlan ReportPlanGeometry(const tReportWriter& w, const QRectF& box, const tSurvey& grid);
tPictureStyle ReportPlanStyle(const tReportWriter& w, QChar point);

// A plan's metre axes: a round step (1, 2 or 5 times a power of ten) whose numbers keep apart
// at `scale` per metre, and its decimals. Sets the painter's pen and font for the ticks.
struct tReportAxis {
    double Step = 1;
    int Decimals = 0;
};
tReportAxis ReportAxis(tReportWriter& w, double scale);
// A tick at p with its number: above it along the top, left of it down the left side.
void ReportTick(tReportWriter& w, QPointF p, const QString& number, bool top);
// The axes' unit in the corner between them.
void ReportAxisUnit(tReportWriter& w, QPointF corner);

// The plan to scale: the outline, the band the grid leaves out (hatched), the cells round each
// point with colours, values and isolux lines, metre axes, and the legend beside it, leaving
// `belowLegend` free under the legend. Returns the legend's bar.
QRectF DrawReportPlan(tReportWriter& w, const QRectF& box, const tSurvey& grid,
                      const tSurveyView& view, QChar point, double belowLegend);

// The font, and the height of a row, of a grid's values as tables.
QFont ReportValueFont(bool bold = false);
double ReportValueRowHeight(const tReportWriter& w);

// A grid's values as tables, as many columns as fit across the page at a time, rows and
// columns numbered as on the plan; a block that runs onto the next page repeats its column
// numbers there. `ruleEvery`: a line under every so many rows, 0 for none.
void ReportValueTables(tReportWriter& w, int rows, int columns,
                       const std::function<QString(int row, int column)>& text, int ruleEvery);

// Dates and times the current language's way (InstallLanguage sets the default locale).
QString ReportStampText(int64_t ms);
QString ReportDateText(const QDate& date);
// A record's entry as written, or "–" when empty.
QString ReportRecordText(const QString& text);

// "erfüllt (figure)", "nicht erfüllt (figure)".
QString ReportMetText(bool met, const QString& figure);
// "erfüllt", "nicht erfüllt".
QString ReportVerdictText(bool met);
// "3 von 4 gemessen".
QString ReportPartText(int measured, int total);
