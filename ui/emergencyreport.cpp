/*
 * Builds the emergency-lighting test report as PDF bytes: a first page with the record, the
 * measuring period and a summary table of every check, then one page per check with its limits, a
 * drawing and its results. Small formatting helpers turn figures into text with the caller's
 * decimal point. The row builders turn the survey code's figures and verdicts (EmergencyFigures,
 * SwitchOver, Duration, EmergencyCheckMet) into tRow lists, and ReportResults prints them. Route
 * checks are drawn as strips, other grid checks as a plan, and timed checks as a curve; value
 * tables follow when the drawing has no room for the values. The layout moves w.Y on whether or
 * not w.Drawing() is true, so page breaks do not depend on painting.
 */
#include "ui/emergencyreport.h"

#include "common/csvfields.h"
#include "common/valuetext.h"
#include "i18n/msgmanager.h"
#include "survey/emergencypicture.h"
#include "survey/surveypicture.h"
#include "ui/reportpages.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Light grey that shades the route's central band, the middle half of its width, in
// DrawRouteStrip.
const QColor kBandFill(238, 238, 238);
// Blue used for the dash-dotted centre line along each route strip.
const QColor kCentreLine(20, 70, 170);

// Illuminances of emergency lighting lie around 1 lx: two decimals.
QString Lux(double lux, QChar point)
{
    return ValueNumber(lux, 2, point) + QStringLiteral(" lx");
}
QString Lux(const std::optional<double>& lux, QChar point)
{
    // An empty optional prints kReportNone instead of a number, so a figure the survey code could
    // not give still fills its cell.
    return lux ? Lux(*lux, point) : kReportNone;
}
QString Ratio(const std::optional<double>& ratio, QChar point)
{
    return ratio ? ValueNumber(*ratio, 2, point) : kReportNone;
}
// A limit as it was set: "40", "0,5".
QString Figure(double value, QChar point)
{
    return ShortestNumber(value, point);
}
QString Percent(double share, QChar point)
{
    // Rounds to four decimals of a percent, which removes floating noise: share 0.5 gives
    // round(500000) / 1e4 = 50 and so "50 %"; share 0.1234567 gives 123457 / 1e4 and so "12.3457
    // %".
    return ShortestNumber(std::round(share * 1e6) / 1e4, point) + QStringLiteral(" %");
}
// Seconds to the tenth, or to the hundredth where the readings come faster.
QString Seconds(double s, QChar point)
{
    // Tests whether s is a whole number of tenths. For 2.3 s, s * 10 is 23.000… and so one decimal
    // is used: "2.3 s". For 2.35 s it is 23.5, so two decimals are used: "2.35 s".
    const bool tenths = std::fabs(s * 10 - std::round(s * 10)) < 1e-6;
    return ValueNumber(s, tenths ? 1 : 2, point) + QStringLiteral(" s");
}
QString Metres(double m, QChar point)
{
    return ValueNumber(m, 2, point) + QStringLiteral(" m");
}
// A span of time as h:mm:ss.
QString Clock(int64_t ms)
{
    // Adding 500 rounds to the nearest second, and negative spans clamp to zero. For example,
    // 3,599,600 ms becomes 3,600,100 / 1000 = 3600 s, which is "1:00:00". Hours are not padded and
    // are not wrapped at 24.
    const int64_t s = std::max<int64_t>(0, (ms + 500) / 1000);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600)
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// To the second, where seconds matter (the mark, the start of a run).
QString SecondText(int64_t ms)
{
    // A default-constructed QLocale, so the date and time follow the program's current locale.
    const QLocale locale;
    QString time = locale.timeFormat(QLocale::ShortFormat);
    // Short time formats often leave out seconds. Putting ":ss" after the minutes adds them and
    // keeps the locale's order and separators, so "HH:mm" becomes "HH:mm:ss". A format without
    // "mm" stays as it is.
    if (!time.contains(QLatin1String("ss")))
        time.replace(QLatin1String("mm"), QLatin1String("mm:ss"));
    // fromMSecsSinceEpoch gives local time by default, so the stamp prints in the local time zone.
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms);
    return locale.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(at.time(), time);
}

// The text for a requirement that has no verdict yet, used by SwitchOverRows and
// EmergencyVerdictText.
QString OpenText()
{
    return Msg("emRepOpenMsg", QStringLiteral("offen"));
}

// Stands in place of a time when SwitchOver returns no time, that is, when the curve never reached
// that line.
QString NotReachedText()
{
    return Msg("emRepNotReachedMsg", QStringLiteral("nicht erreicht"));
}

QString CheckName(const tEmergencyCheck& check)
{
    // A blank or whitespace-only name falls back to the kind's text. simplified folds runs of
    // whitespace, including line breaks, so the name prints on one line.
    return check.Name.trimmed().isEmpty() ? EmergencyKindText(check.Kind) : check.Name.simplified();
}

// The check's verdict: met, not met, or none (missing points, nothing to judge yet).
// The limits' name; the shipped preset's name with other values is marked as changed.
QString LimitsName(const tEmergencyLimits& limits)
{
    const QString name = limits.Name.simplified();
    // When ShippedNameOtherValues holds, the name is suffixed with "(geändert)". This stops edited
    // values from appearing under the shipped preset's name alone.
    return ShippedNameOtherValues(limits)
               ? Msg("emergLimitsOwnMsg", QString::fromUtf8("%1 (geändert)")).arg(name)
               : name;
}

// One line of a results table as ReportResults takes it. Met is set only on requirement rows; rows
// with plain figures leave it empty.
struct tRow {
    QString Caption;
    QString Value;
    std::optional<bool> Met; // a requirement's row: its verdict; none for a plain figure
};

// The limits that apply to the check's kind, by the preset's name.
QList<tRow> LimitRows(const tEmergencyCheck& check, QChar point)
{
    const tEmergencyLimits& l = check.Limits;
    QList<tRow> rows;
    // This ratio caption is shared by all three grid kinds; each kind's own allowed ratio follows
    // it.
    const QString ratio = Msg("emRepLimitRatioMsg", QStringLiteral("Emax / Emin höchstens"));
    switch (check.Kind) {
    case tEmergencyKind::Route:
        // Route limits: the centre-line minimum, the allowed ratio, and the band minimum worked
        // out as share × minimum. With a share of 0.5 and 1 lx, the row reads "50 % von 1.00 lx =
        // 0.50 lx".
        rows << tRow{
            Msg("emRepLimitRouteMinMsg", QStringLiteral("Emin auf der Mittellinie mindestens")),
            Lux(l.RouteMinLux, point),
            {}};
        // The ratio limit goes through Figure, so it prints as it was set ("40"), not padded to
        // two decimals.
        rows << tRow{ratio, Figure(l.RouteMaxRatio, point), {}};
        rows << tRow{
            Msg("emRepLimitBandMsg", QStringLiteral("Mittelband (halbe Breite) mindestens")),
            Msg("emRepShareOfMsg", QStringLiteral("%1 von %2 = %3"))
                .arg(Percent(l.RouteBandShare, point), Lux(l.RouteMinLux, point),
                     Lux(l.RouteBandShare * l.RouteMinLux, point)),
            {}};
        break;
    case tEmergencyKind::OpenArea:
        rows << tRow{Msg("emRepLimitMinMsg", QStringLiteral("Emin mindestens")),
                     Lux(l.OpenMinLux, point),
                     {}};
        rows << tRow{ratio, Figure(l.OpenMaxRatio, point), {}};
        // The width of the border strip left out of the judgement, given in metres.
        rows << tRow{Msg("emRepLimitBorderMsg", QStringLiteral("Randstreifen ohne Bewertung")),
                     Metres(l.OpenBorderM, point),
                     {}};
        break;
    case tEmergencyKind::HighRisk:
        // The high-risk minimum is relative: a share of the maintained value Em, with an absolute
        // floor. The resulting lux value appears in GridRows as RequiredMin.
        rows << tRow{
            Msg("emRepLimitMinMsg", QStringLiteral("Emin mindestens")),
            Msg("emRepLimitHighRiskMsg", QStringLiteral("%1 des Wartungswerts Em, nicht unter %2"))
                .arg(Percent(l.HighRiskShare, point), Lux(l.HighRiskMinLux, point)),
            {}};
        rows << tRow{ratio, Figure(l.HighRiskMaxRatio, point), {}};
        break;
    case tEmergencyKind::SwitchOver:
        // Timed limits give only times. The lux level they refer to is the check's RequiredLux,
        // which the results rows show.
        rows << tRow{Msg("emRepLimitHalfMsg",
                         QStringLiteral("50 % der geforderten Beleuchtungsstärke nach höchstens")),
                     Figure(l.HalfWithinS, point) + QStringLiteral(" s"),
                     {}};
        rows << tRow{Msg("emRepLimitFullMsg",
                         QStringLiteral("100 % der geforderten Beleuchtungsstärke nach höchstens")),
                     Figure(l.FullWithinS, point) + QStringLiteral(" s"),
                     {}};
        break;
    case tEmergencyKind::Duration:
        rows << tRow{Msg("emRepRatedMsg", QStringLiteral("Bemessungsbetriebsdauer")),
                     Figure(l.RatedHours, point) + QStringLiteral(" h"),
                     {}};
        break;
    }
    return rows;
}

// A grid check's figures and verdicts; no verdict while points are missing.
QList<tRow> GridRows(const tEmergencyCheck& check, const tEmergencyFigures& f, QChar point)
{
    const bool route = check.Kind == tEmergencyKind::Route;
    // Until every point is measured, no requirement row gives a verdict, even if the survey code
    // already returned one.
    const bool complete = f.Measured >= f.Total;
    // A requirement row shows the "n of m" part text while points are missing. Once the check is
    // complete, an empty met prints kReportNone, and a met value prints the verdict beside the
    // measured figure.
    const auto verdict = [&](const QString& caption, const std::optional<bool>& met,
                             const QString& figure) {
        if (!complete) return tRow{caption, ReportPartText(f.Measured, f.Total), {}};
        return met ? tRow{caption, ReportMetText(*met, figure), met}
                   : tRow{caption, kReportNone, {}};
    };
    QList<tRow> rows;
    rows << tRow{Msg("surveyMeasuredMsg", QStringLiteral("Gemessene Punkte")),
                 Msg("surveyOfMsg", QStringLiteral("%1 von %2")).arg(f.Measured).arg(f.Total),
                 {}};
    // For a route, Emin and Emax describe the centre line only, and the captions say so. Other
    // grid kinds show the plain symbols.
    rows << tRow{route ? Msg("emRepRouteEminMsg", QStringLiteral("Emin auf der Mittellinie"))
                       : QStringLiteral("Emin"),
                 Lux(f.Emin, point),
                 {}};
    rows << tRow{route ? Msg("emRepRouteEmaxMsg", QStringLiteral("Emax auf der Mittellinie"))
                       : QStringLiteral("Emax"),
                 Lux(f.Emax, point),
                 {}};
    rows << tRow{QStringLiteral("Emax / Emin"), Ratio(f.Ratio, point), {}};
    // The band's minimum appears only when the survey figures report a band.
    if (f.HasBand)
        rows << tRow{Msg("emRepBandMinMsg", QStringLiteral("Kleinster Wert im Mittelband")),
                     Lux(f.BandMin, point),
                     {}};
    // Em is shown only for high-risk checks, because it is the base of their relative minimum.
    if (check.Kind == tEmergencyKind::HighRisk)
        rows << tRow{
            Msg("emRepNormalLuxMsg", QStringLiteral("Wartungswert Em der Allgemeinbeleuchtung")),
            Lux(check.NormalLux, point),
            {}};
    // As the fallback text says, RequiredMin is empty when Em was not given. The row then states
    // that there is no requirement and gives no verdict.
    if (f.RequiredMin)
        rows << verdict(Msg("emRepReqMinMsg", QStringLiteral("Anforderung Emin mindestens %1"))
                            .arg(Lux(*f.RequiredMin, point)),
                        f.MinMet, Lux(f.Emin, point));
    else
        rows << tRow{
            Msg("emRepReqMinNoneMsg", QStringLiteral("Anforderung Emin")),
            Msg("emRepNoNormalMsg", QStringLiteral("keine (Wartungswert Em nicht angegeben)")),
            {}};
    // The ratio requirement row is always present. Its allowed value comes from f.AllowedRatio,
    // not straight from the limits.
    rows << verdict(Msg("emRepReqRatioMsg", QStringLiteral("Anforderung Emax / Emin höchstens %1"))
                        .arg(Figure(f.AllowedRatio, point)),
                    f.RatioMet, Ratio(f.Ratio, point));
    // The band requirement needs both a band and a required band value; otherwise the row is left
    // out.
    if (f.HasBand && f.BandRequired)
        rows << verdict(
            Msg("emRepReqBandMsg", QStringLiteral("Anforderung Mittelband mindestens %1"))
                .arg(Lux(*f.BandRequired, point)),
            f.BandMet, Lux(f.BandMin, point));
    return rows;
}

QList<tRow> SwitchOverRows(const tEmergencyCheck& check, QChar point)
{
    const tSwitchOverResult r = SwitchOver(check);
    const tEmergencyLimits& l = check.Limits;
    const auto time = [&](const std::optional<double>& s) {
        // An empty time means the 50 % or 100 % line was not reached, and it prints "nicht
        // erreicht".
        return s ? Seconds(*s, point) : NotReachedText();
    };
    const auto verdict = [&](const QString& caption, const std::optional<bool>& met,
                             const std::optional<double>& s) {
        // If SwitchOver gives no verdict, the requirement shows "offen" rather than a fail.
        return met ? tRow{caption, ReportMetText(*met, time(s)), met}
                   : tRow{caption, OpenText(), {}};
    };
    // Counts the readings stamped at or after the mark. Without a mark the count stays 0.
    int after = 0;
    if (check.MarkMs)
        after =
            int(std::count_if(check.Series.begin(), check.Series.end(),
                              [&](const tTimedReading& t) { return t.StampMs >= *check.MarkMs; }));
    QList<tRow> rows;
    rows << tRow{Msg("emRepMarkMsg", QStringLiteral("Netzausfall markiert")),
                 check.MarkMs ? SecondText(*check.MarkMs)
                              : Msg("emRepNoMarkMsg", QStringLiteral("nicht markiert")),
                 {}};
    rows << tRow{Msg("emRepRequiredMsg", QStringLiteral("Geforderte Beleuchtungsstärke")),
                 Lux(check.RequiredLux, point),
                 {}};
    rows << tRow{Msg("emRepReadingsAfterMsg", QStringLiteral("Messwerte ab der Markierung")),
                 QString::number(after),
                 {}};
    // A resolution of zero or less prints kReportNone. Otherwise Seconds picks the decimals, so
    // 250 ms becomes "0.25 s" and 500 ms becomes "0.5 s".
    rows << tRow{Msg("emRepResolutionMsg", QStringLiteral("Zeitauflösung der Kurve")),
                 r.ResolutionMs > 0 ? Seconds(r.ResolutionMs / 1000.0, point) : kReportNone,
                 {}};
    // The 50 % line is RequiredLux / 2, so 1 lx required gives "50 % (0.50 lx)".
    rows << tRow{Msg("emRepHalfAtMsg", QStringLiteral("50 % (%1) erreicht nach"))
                     .arg(Lux(check.RequiredLux / 2, point)),
                 time(r.HalfS),
                 {}};
    rows << tRow{Msg("emRepFullAtMsg", QStringLiteral("100 % (%1) erreicht nach"))
                     .arg(Lux(check.RequiredLux, point)),
                 time(r.FullS),
                 {}};
    rows << verdict(Msg("emRepReqHalfMsg", QStringLiteral("Anforderung 50 % nach höchstens %1"))
                        .arg(Figure(l.HalfWithinS, point) + QStringLiteral(" s")),
                    r.HalfMet, r.HalfS);
    rows << verdict(Msg("emRepReqFullMsg", QStringLiteral("Anforderung 100 % nach höchstens %1"))
                        .arg(Figure(l.FullWithinS, point) + QStringLiteral(" s")),
                    r.FullMet, r.FullS);
    return rows;
}

QList<tRow> DurationRows(const tEmergencyCheck& check, int64_t nowMs, QChar point)
{
    const tDurationResult d = Duration(check, nowMs);
    // Takes the largest stamp rather than the last element, so the order of Series does not
    // matter. An empty series leaves last empty and the row prints kReportNone.
    std::optional<int64_t> last;
    for (const tTimedReading& t : check.Series)
        last = last ? std::max(*last, t.StampMs) : t.StampMs;
    QList<tRow> rows;
    // A run not begun has no start to tell.
    rows << tRow{Msg("emRepStartMsg", QStringLiteral("Beginn")),
                 check.StartMs > 0 ? SecondText(check.StartMs) : kReportNone,
                 {}};
    // An interval of zero or less means readings were taken as fast as the meter answers, and the
    // row says so instead of giving seconds.
    rows << tRow{Msg("emRepIntervalMsg", QStringLiteral("Messintervall")),
                 check.IntervalMs > 0
                     ? Seconds(check.IntervalMs / 1000.0, point)
                     : Msg("emRepFastestMsg", QStringLiteral("so schnell wie das Gerät misst")),
                 {}};
    rows << tRow{
        Msg("emRepRatedMsg", QStringLiteral("Bemessungsbetriebsdauer")), Clock(d.RatedMs), {}};
    // Time from the run's start to its latest reading. For example, a start at 0 and a last stamp
    // at 3,600,400 ms rounds to "1:00:00".
    rows << tRow{Msg("emRepLastReadingMsg", QStringLiteral("Letzter Messwert nach")),
                 last ? Clock(*last - check.StartMs) : kReportNone,
                 {}};
    rows << tRow{Msg("emRepReadingsMsg", QStringLiteral("Messwerte")),
                 QString::number(check.Series.size()),
                 {}};
    rows << tRow{Msg("emRepRequiredMsg", QStringLiteral("Geforderte Beleuchtungsstärke")),
                 Lux(check.RequiredLux, point),
                 {}};
    rows << tRow{
        Msg("emRepLowestMsg", QStringLiteral("Kleinster Messwert")), Lux(d.Lowest, point), {}};
    rows << tRow{Msg("emRepLastMinuteMsg", QStringLiteral("Kleinster Messwert der letzten Minute")),
                 Lux(d.LastMinuteLowest, point),
                 {}};
    const QString caption =
        Msg("emRepReqDurationMsg", QStringLiteral("Anforderung nach %1 noch mindestens %2"))
            .arg(Clock(d.RatedMs), Lux(check.RequiredLux, point));
    // Until Duration gives a verdict, the row shows elapsed against rated time. ElapsedMs
    // 1,800,000 with RatedMs 3,600,000 reads "offen (0:30:00 von 1:00:00)".
    if (d.Met)
        rows << tRow{caption, ReportMetText(*d.Met, Lux(d.LastMinuteLowest, point)), d.Met};
    else
        rows << tRow{caption,
                     Msg("emRepRunningMsg", QStringLiteral("offen (%1 von %2)"))
                         .arg(Clock(d.ElapsedMs), Clock(d.RatedMs)),
                     {}};
    return rows;
}

// The summary's key figures of a check in a line.
QString KeyFigures(const tEmergencyCheck& check, int64_t nowMs, QChar point)
{
    // Grid kinds summarise Emin and the ratio, and switch-over gives its two times. Every other
    // kind falls through to the duration summary.
    if (IsGridCheck(check.Kind)) {
        const tEmergencyFigures f = EmergencyFigures(check);
        return QStringLiteral("Emin %1; Emax / Emin %2")
            .arg(Lux(f.Emin, point), Ratio(f.Ratio, point));
    }
    if (check.Kind == tEmergencyKind::SwitchOver) {
        const tSwitchOverResult r = SwitchOver(check);
        const auto time = [&](const std::optional<double>& s) {
            return s ? Seconds(*s, point) : NotReachedText();
        };
        return QStringLiteral("50 %: %1; 100 %: %2").arg(time(r.HalfS), time(r.FullS));
    }
    const tDurationResult d = Duration(check, nowMs);
    // Elapsed time is capped at the rated time, so a run that went on longer reads at most
    // "1:00:00 von 1:00:00" for a 1 h rating.
    return Msg("emRepSummaryDurationMsg", QStringLiteral("%1 von %2; letzte Minute Emin %3"))
        .arg(Clock(std::min(d.ElapsedMs, d.RatedMs)), Clock(d.RatedMs),
             Lux(d.LastMinuteLowest, point));
}

void FirstPage(tReportWriter& w, const tEmergencyDoc& doc, int64_t nowMs, QChar point)
{
    const tSurveyRecord& r = doc.Record;
    const auto text = ReportRecordText;
    w.Paragraph(Msg("emRepTitleMsg", QStringLiteral("Prüfbericht Sicherheitsbeleuchtung")),
                ReportFont(18, true), 1);
    // Collects the distinct limits names in check order for the subtitle. Since LimitsName adds
    // the "(geändert)" mark, an edited shipped preset is listed apart from the unedited one.
    QStringList presets;
    for (const tEmergencyCheck& c : doc.Checks)
        if (!presets.contains(LimitsName(c.Limits))) presets << LimitsName(c.Limits);
    w.Paragraph(Msg("emRepSubtitleMsg",
                    QStringLiteral("Rettungswege, Antipanikbereiche, Bereiche mit hoher "
                                   "Gefährdung, Umschaltzeit und Betriebsdauer; "
                                   "Grenzwerte: %1"))
                    .arg(presets.isEmpty() ? kReportNone : presets.join(QStringLiteral(", "))),
                ReportFont(10), 5);

    ReportPairs(w, Msg("surveySecObjectMsg", QStringLiteral("Objekt")),
                {{Msg("surveyRecSiteMsg", QStringLiteral("Standort")), text(r.Site)},
                 {Msg("surveyRecRoomMsg", QStringLiteral("Raum")), text(r.Room)},
                 {Msg("surveyRecClientMsg", QStringLiteral("Auftraggeber")), text(r.Client)},
                 {Msg("emRepTesterMsg", QStringLiteral("Geprüft von")), text(r.Surveyor)}});
    const QString calibrated = ReportDateText(r.CalibrationDate);
    ReportPairs(w, Msg("surveySecMeterMsg", QString::fromUtf8("Messgerät")),
                {{Msg("surveyRecMeterMsg", QString::fromUtf8("Modell")), text(r.MeterModel)},
                 {Msg("surveyRecVersionMsg", QStringLiteral("Version")), text(r.MeterVersion)},
                 {Msg("surveyRecSerialMsg", QStringLiteral("Seriennummer")), text(r.MeterSerial)},
                 {Msg("surveyRecCalibratedMsg", QStringLiteral("Kalibriert am")), calibrated}});
    const std::optional<int64_t> first = doc.FirstStampMs();
    const std::optional<int64_t> last = doc.LastStampMs();
    ReportPairs(
        w, Msg("surveySecTimeMsg", QStringLiteral("Zeitraum")),
        {{Msg("emRepFirstMsg", QStringLiteral("Erster Messwert")),
          first ? ReportStampText(*first) : kReportNone},
         {Msg("emRepLastMsg", QStringLiteral("Letzter Messwert")),
          last ? ReportStampText(*last) : kReportNone},
         {Msg("surveyRecMadeMsg", QStringLiteral("Bericht erstellt")), ReportStampText(nowMs)}});
    ReportNotes(w, r.Notes);

    // Asks for room for the heading and about five table lines, so the summary heading is not left
    // alone at the foot of a page.
    w.Ensure(w.LineHeight(ReportFont(10.5, true)) * 6);
    w.Paragraph(Msg("emRepSummaryMsg", QString::fromUtf8("Übersicht der Prüfungen")),
                ReportFont(10.5, true), 1);
    // With no checks, the summary says so and stops here. Layout's loop then adds no check pages
    // either.
    if (doc.Checks.empty()) {
        w.Paragraph(Msg("emRepNoChecksMsg", QStringLiteral("Keine Prüfungen.")), ReportFont(9.5),
                    1);
        return;
    }
    std::vector<QStringList> rows;
    std::vector<QColor> colours;
    for (size_t i = 0; i < doc.Checks.size(); ++i) {
        const tEmergencyCheck& c = doc.Checks[i];
        // Numbering starts at 1, matching the "Prüfung i von n" heading on each check page.
        rows.push_back({QString::number(i + 1) + QStringLiteral(". ") + CheckName(c),
                        EmergencyKindText(c.Kind), LimitsName(c.Limits),
                        KeyFigures(c, nowMs, point), EmergencyVerdictText(c, nowMs)});
        // One colour per row, taken from the same EmergencyCheckMet verdict as the check page,
        // including when that verdict is empty.
        colours.push_back(ReportMetColour(EmergencyCheckMet(c, nowMs)));
    }
    // The column shares add up to 1.0 (0.22 + 0.17 + 0.11 + 0.32 + 0.18) of the page width.
    ReportTable(w, {0.22, 0.17, 0.11, 0.32, 0.18},
                {Msg("emRepColCheckMsg", QString::fromUtf8("Prüfung")),
                 Msg("surveyColRoleMsg", QStringLiteral("Art")),
                 Msg("emRepColLimitsMsg", QStringLiteral("Grenzwerte")),
                 Msg("emRepColFiguresMsg", QStringLiteral("Messergebnis")),
                 Msg("surveyColVerdictMsg", QStringLiteral("Ergebnis"))},
                rows, colours);
}

QFont RouteValueFont()
{
    // A small font so that values fit under the points of a route strip. RouteLayout measures its
    // scale with this same font.
    return ReportFont(6.5);
}

QString PointValue(const tSurvey& points, int index, QChar point)
{
    const tSurveyCell& cell = points.Cell(index);
    // A value is printed in lux after InLux converts it from the cell's own unit. An overloaded
    // cell prints "OVL", and any other cell without a value prints kReportNone.
    if (cell.HasValue()) return ValueNumber(InLux(cell.Value, cell.Unit), 2, point);
    return cell.State == tSurveyCell::tState::Overload ? QStringLiteral("OVL") : kReportNone;
}

// A route to scale at a size its values can be read at: a long one wraps into several strips,
// each a stretch of whole spacings, one under the other.
struct tRouteLayout {
    // Page units per metre of the route.
    double Scale = 1; // per metre
    int PerStrip = 1; // columns of points on a strip
    int Strips = 1;
    // False when the scale had to stay below what the values need, in which case only the dots are
    // drawn.
    bool Values = true; // the values fit beside the points
};

// These margins are in millimetres and are multiplied by w.Mm wherever they are used.
constexpr double kRouteAxisMm = 7;  // the metre numbers above a strip
constexpr double kRouteLeftMm = 10; // and left of it
constexpr double kRouteMostMm = 40; // the tallest strip

tRouteLayout RouteLayout(const tReportWriter& w, const tEmergencyCheck& check)
{
    const tSurvey& points = check.Points;
    const tSurveySetup& s = points.Setup();
    // The width a strip may use: the page width minus the left margin and 2 mm on the right.
    const double across = w.Width - kRouteLeftMm * w.Mm - 2 * w.Mm;
    const double length = points.AreaLength();
    const double width = points.AreaWidth();
    tRouteLayout l;
    // A route without length, width or spacing keeps the defaults: scale 1, one strip, values
    // shown.
    if (!(length > 0) || !(width > 0) || !(s.SpacingX > 0)) return l;
    // Large enough for the values side by side and, with the band's edges, row under row.
    double least =
        (w.TextWidth(QStringLiteral("88,88"), RouteValueFont()) + 1.5 * w.Mm) / s.SpacingX;
    if (points.Rows() > 1)
        least = std::max(least, (w.LineHeight(RouteValueFont()) + 1.8 * w.Mm) / s.SpacingY);
    // most is the scale at which the route's width reaches the tallest strip, 40 mm.
    const double most = kRouteMostMm * w.Mm / width;
    // The whole length fits across if that scale is at least least; otherwise least is used, and
    // most caps either. Taking w.Mm as 1: 170 mm across and a 40 m route give 4.25 per metre; with
    // least at 6 the scale becomes 6, and a 2 m width (most 20) leaves it at 6.
    l.Scale = std::min(std::max(across / length, least), most);
    // The 0.999 tolerance keeps Values true when the scale equals least apart from rounding.
    l.Values = l.Scale >= least * 0.999;
    // Columns per strip are the metres a strip shows, minus s.Band, divided by the spacing. With
    // the scale at 6, 170 / 6 = 28.33 m; with s.Band 0.5 and a 1 m spacing, floor(27.83) gives 27
    // columns.
    l.PerStrip = std::max(1, int(std::floor((across / l.Scale - s.Band) / s.SpacingX + 1e-9)));
    // When every column fits, the route is a single strip, scaled to fill the width up to most.
    if (l.PerStrip >= points.Columns()) {
        l.PerStrip = points.Columns();
        l.Scale = std::min(across / length, most);
    }
    // Strips by ceiling division: 60 columns at 27 per strip give 3 strips.
    l.Strips = (points.Columns() + l.PerStrip - 1) / l.PerStrip;
    return l;
}

// One strip: the stretch of the route from `from` to `to` metres with the columns
// [first, last): the central band shaded, the centre line, the points with their values, the
// metres along the top and across at the left.
void DrawRouteStrip(tReportWriter& w, const tEmergencyCheck& check, const tRouteLayout& l,
                    double top, int first, int last, QChar point)
{
    QPainter& painter = w.Painter();
    const double mm = w.Mm;
    const tSurvey& points = check.Points;
    const tSurveySetup& s = points.Setup();
    const double width = points.AreaWidth();
    // The first strip starts at 0 and takes in the leading s.Band. Later strips start at their
    // first column's edge, and only the last strip runs to the full AreaLength, so neighbouring
    // strips meet without a gap.
    const double from = first == 0 ? 0 : s.Band + first * s.SpacingX;
    const double to = last >= points.Columns() ? points.AreaLength() : s.Band + last * s.SpacingX;
    const double left = kRouteLeftMm * mm;
    // Maps route metres to the page. x is measured from the strip's start, and y lies below the
    // axis margin at the top.
    const auto at = [&](double x, double y) {
        return QPointF(left + (x - from) * l.Scale, top + kRouteAxisMm * mm + y * l.Scale);
    };
    painter.save();
    // The band covers a quarter to three quarters of the width, which is the middle half the key
    // calls the central band.
    painter.fillRect(QRectF(at(from, width / 4), at(to, width * 3 / 4)), kBandFill);
    QPen centre(kCentreLine);
    centre.setWidthF(0.25 * mm);
    centre.setStyle(Qt::DashDotLine);
    painter.setPen(centre);
    painter.drawLine(at(from, width / 2), at(to, width / 2));
    const double r = 0.7 * mm;
    const double textHeight = w.LineHeight(RouteValueFont());
    for (int row = 0; row < points.Rows(); ++row)
        for (int c = first; c < last; ++c) {
            const int i = points.IndexOf(row, c);
            // Each point sits in the middle of its cell, at (c + 0.5) spacings after s.Band in
            // both directions.
            const QPointF p =
                at(s.Band + (c + 0.5) * s.SpacingX, s.Band + (row + 0.5) * s.SpacingY);
            const bool measured = points.Cell(i).HasValue();
            QPen ring(Qt::black);
            ring.setWidthF(0.15 * mm);
            painter.setPen(ring);
            painter.setBrush(measured ? QBrush(Qt::black) : QBrush(Qt::white));
            painter.drawEllipse(p, r, r);
            if (!l.Values) continue;
            // The value's box is one spacing wide, centred under the point, so values in
            // neighbouring columns do not overlap at the chosen scale.
            const double cw = s.SpacingX * l.Scale;
            w.Draw(QRectF(p.x() - cw / 2, p.y() + r, cw, textHeight), PointValue(points, i, point),
                   RouteValueFont(), Qt::AlignHCenter | Qt::AlignTop,
                   measured ? QColor(Qt::black) : QColor(Qt::darkGray));
        }
    QPen edge(Qt::black);
    edge.setWidthF(0.35 * mm);
    painter.setPen(edge);
    painter.setBrush(Qt::NoBrush);
    // A stretch that goes on is left open at that end.
    const QPointF a = at(from, 0), b = at(to, 0), c = at(to, width), d = at(from, width);
    painter.drawLine(a, b);
    painter.drawLine(d, c);
    if (first == 0) painter.drawLine(a, d);
    if (last >= points.Columns()) painter.drawLine(b, c);

    const tReportAxis axis = ReportAxis(w, l.Scale);
    const double step = axis.Step;
    // Ticks start at the first multiple of the step at or after from; with from 27.5 and a step of
    // 5 they are 30, 35 and so on. The small tolerances keep ticks that land exactly on from or to
    // despite float error.
    for (double x = std::ceil(from / step - 1e-9) * step; x <= to + step * 1e-6; x += step)
        ReportTick(w, at(x, 0), ValueNumber(x, axis.Decimals, point), true);
    // The left side marks only 0 and the route's full width.
    for (const double y : {0.0, width})
        ReportTick(w, at(from, y), ValueNumber(y, 2, point), false);
    ReportAxisUnit(w, at(from, 0));
    painter.restore();
}

// The route's strips in the page's flow, each kept whole on a page; false when even the
// tallest strip leaves no room for the values (they follow as tables then).
bool RouteStrips(tReportWriter& w, const tEmergencyCheck& check, QChar point)
{
    const tRouteLayout l = RouteLayout(w, check);
    const tSurvey& points = check.Points;
    // Each strip's height is the axis margin, the route width at this scale and a 3 mm gap. Ensure
    // gets the whole height, so no strip is split across pages.
    const double height = kRouteAxisMm * w.Mm + points.AreaWidth() * l.Scale + 3 * w.Mm;
    for (int strip = 0; strip < l.Strips; ++strip) {
        w.Ensure(height);
        const int first = strip * l.PerStrip;
        const int last = std::min(points.Columns(), first + l.PerStrip);
        // Painting happens only when w.Drawing() is true, but Y moves on either way, so every pass
        // lays out the same pages.
        if (w.Drawing()) DrawRouteStrip(w, check, l, w.Y, first, last, point);
        w.Y += height;
    }
    return l.Values;
}

// The values as tables, rows and columns numbered as on the plan.
void ValueTables(tReportWriter& w, const tEmergencyCheck& check, QChar point)
{
    const tSurvey& points = check.Points;
    // Keeps the heading, the note and about eight table rows together.
    w.Ensure(ReportValueRowHeight(w) * 8);
    w.Y += 2 * w.Mm;
    w.Paragraph(Msg("surveyValuesHeadMsg", QStringLiteral("Messwerte: %1")).arg(CheckName(check)),
                ReportFont(11, true), 1);
    QString note =
        Msg("emRepValuesNoteMsg", QString::fromUtf8("In lx; Reihen von oben, Spalten von links "
                                                    "gezählt wie im Plan; – nicht gemessen."));
    // The centre-line note appears only for routes with at least three rows. RouteCentreRow counts
    // from zero, and the note counts from 1 as the plan does.
    if (check.Kind == tEmergencyKind::Route && points.Rows() >= 3)
        note +=
            QLatin1Char(' ') + Msg("emRepCentreRowMsg", QStringLiteral("Reihe %1: Mittellinie."))
                                   .arg(RouteCentreRow(points) + 1);
    w.Paragraph(note, ReportFont(8), 2);
    ReportValueTables(
        w, points.Rows(), points.Columns(),
        [&](int row, int column) { return PointValue(points, points.IndexOf(row, column), point); },
        0);
}

void CheckPage(tReportWriter& w, const tEmergencyDoc& doc, size_t index, int64_t nowMs, QChar point)
{
    const tEmergencyCheck& check = doc.Checks[index];
    // Each check starts on a fresh page after the first page.
    w.NewPage();
    w.Paragraph(Msg("emRepCheckHeadMsg", QString::fromUtf8("Prüfung %1 von %2: %3"))
                    .arg(index + 1)
                    .arg(doc.Checks.size())
                    .arg(CheckName(check)),
                ReportFont(14, true), 1);
    const QFont text = ReportFont(9.5);
    QString kind = EmergencyKindText(check.Kind);
    const tSurvey& points = check.Points;
    if (check.Kind == tEmergencyKind::Route) {
        // The route description gives length, width, spacing and point count. The band remark is
        // added only when there are three or more rows.
        kind += QStringLiteral("; ") +
                Msg("emRepRouteSizeMsg",
                    QString::fromUtf8("Länge %1, Breite %2, Punktabstand %3, %4 Punkte"))
                    .arg(Metres(check.LengthM, point), Metres(check.WidthM, point),
                         Metres(points.Setup().SpacingX, point))
                    .arg(points.CellCount());
        if (points.Rows() >= 3)
            kind += QStringLiteral("; ") +
                    Msg("emRepWithBandMsg", QStringLiteral("mit Randpunkten des Mittelbands"));
    } else if (IsGridCheck(check.Kind)) {
        kind += QStringLiteral("; ") +
                Msg("emRepAreaSizeMsg",
                    QString::fromUtf8("Fläche %1 × %2, Raster %3 × %4 Punkte, Abstand %5 × %6"))
                    .arg(Metres(check.LengthM, point), Metres(check.WidthM, point))
                    .arg(points.Columns())
                    .arg(points.Rows())
                    .arg(Metres(points.Setup().SpacingX, point),
                         Metres(points.Setup().SpacingY, point));
    }
    w.Paragraph(kind, text, 2);

    w.Paragraph(
        Msg("emRepLimitsHeadMsg", QStringLiteral("Grenzwerte: %1")).arg(LimitsName(check.Limits)),
        ReportFont(11, true), 1);
    ReportResults(w, 0.58, LimitRows(check, point));
    w.Y += 3 * w.Mm;

    QList<tRow> rows;
    if (IsGridCheck(check.Kind))
        rows = GridRows(check, EmergencyFigures(check), point);
    else if (check.Kind == tEmergencyKind::SwitchOver)
        rows = SwitchOverRows(check, point);
    else
        rows = DurationRows(check, nowMs, point);
    const std::optional<bool> met = EmergencyCheckMet(check, nowMs);
    rows << tRow{Msg("emRepOverallMsg", QStringLiteral("Gesamtergebnis")),
                 EmergencyVerdictText(check, nowMs), met};

    // An estimate of the results block: the heading, one line per row plus one more, and a 3 mm
    // gap.
    const double rowHeight = w.LineHeight(ReportFont(9)) + 2 * w.Mm;
    const double results =
        w.LineHeight(ReportFont(11, true)) * 1.6 + rowHeight * (rows.size() + 1) + 3 * w.Mm;
    // The drawing gets what is left above the estimated results, but never less than 60 mm, so a
    // large drawing can push the results onto the next page.
    const double room = std::max(60 * w.Mm, w.Bottom - w.Y - results);
    bool valueTables = false;
    if (check.Kind == tEmergencyKind::Route) {
        // Value tables follow only when the route strips could not show the values.
        valueTables = !RouteStrips(w, check, point);
        w.Paragraph(
            Msg("emRepRouteKeyMsg",
                QStringLiteral("Grau: Mittelband (halbe Breite); strichpunktiert: Mittellinie; "
                               "Werte in lx; Punkte schwarz: gemessen, weiß: nicht gemessen")),
            ReportFont(8), 3, Qt::darkGray);
    } else if (IsGridCheck(check.Kind)) {
        // As tall as the place needs at the page's width, at most what is left.
        tReportPlan g = ReportPlanGeometry(w, QRectF(0, w.Y, w.Width, room), points);
        // A first geometry with all the room gives the height the plan needs. If that geometry
        // fails, 20 mm is assumed. The final box is at least min(room, 55 mm) tall.
        const double used = g.Ok ? g.Outline.bottom() - w.Y + 3 * w.Mm : 20 * w.Mm;
        const QRectF box(0, w.Y, w.Width, std::max(used, std::min(room, 55 * w.Mm)));
        if (w.Drawing()) DrawReportPlan(w, box, points, SurveyView(points), point, 0);
        // The geometry is worked out again for the final box. Value tables are used only when it
        // works and SurveyValueBoxes returns no boxes for the values on the plan.
        g = ReportPlanGeometry(w, box, points);
        valueTables = g.Ok && SurveyValueBoxes(g.Field, points, ReportPlanStyle(w, point)).empty();
        w.Y += box.height() + 2 * w.Mm;
    } else {
        // A switch-over or duration curve takes the room left, up to 95 mm.
        const double height = std::min(room, 95 * w.Mm);
        if (w.Drawing()) {
            tCurveStyle style;
            // Text size and line width are set in millimetres of the page, so the curve matches
            // the printed scale.
            style.TextPx = 2.8 * w.Mm;
            style.LineWidth = 0.35 * w.Mm;
            style.DecimalPoint = point;
            DrawEmergencyCurve(w.Painter(), QRectF(0, w.Y, w.Width, height), check, style);
        }
        w.Y += height + 3 * w.Mm;
    }

    w.Paragraph(Msg("surveyReportResultsMsg", QStringLiteral("Ergebnisse")), ReportFont(11, true),
                1);
    ReportResults(w, 0.58, rows);
    // Any value tables come after the results, so the verdicts stay beside the drawing.
    if (valueTables) ValueTables(w, check, point);
}

void Layout(tReportWriter& w, const tEmergencyDoc& doc, int64_t nowMs, QChar point)
{
    // The first page comes first, then one page per check in the document's order.
    FirstPage(w, doc, nowMs, point);
    for (size_t i = 0; i < doc.Checks.size(); ++i)
        CheckPage(w, doc, i, nowMs, point);
}

} // namespace

QString EmergencyKindText(tEmergencyKind kind)
{
    switch (kind) {
    case tEmergencyKind::Route:
        return Msg("emKindRouteMsg", QStringLiteral("Rettungsweg"));
    case tEmergencyKind::OpenArea:
        return Msg("emKindOpenAreaMsg", QStringLiteral("Antipanikbereich"));
    case tEmergencyKind::HighRisk:
        return Msg("emKindHighRiskMsg",
                   QString::fromUtf8("Arbeitsplatz mit besonderer Gefährdung"));
    case tEmergencyKind::SwitchOver:
        return Msg("emKindSwitchOverMsg", QStringLiteral("Umschaltzeit"));
    case tEmergencyKind::Duration:
        return Msg("emKindDurationMsg", QStringLiteral("Betriebsdauer"));
    }
    // Reached only for a value outside the listed kinds, and gives an empty text.
    return {};
}

QString EmergencyVerdictText(const tEmergencyCheck& check, int64_t nowMs)
{
    // The order sets which text wins. An incomplete grid check shows its part count first. A
    // complete grid check without RequiredMin has no requirement. A switch-over check without a
    // mark says so. Anything else depends on EmergencyCheckMet, where empty means "offen".
    if (IsGridCheck(check.Kind)) {
        const tEmergencyFigures f = EmergencyFigures(check);
        if (f.Measured < f.Total) return ReportPartText(f.Measured, f.Total);
        if (!f.RequiredMin)
            return Msg("surveyNoRequirementMsg", QStringLiteral("keine Anforderung"));
    }
    if (check.Kind == tEmergencyKind::SwitchOver && !check.MarkMs)
        return Msg("emRepNoMarkMsg", QStringLiteral("nicht markiert"));
    const std::optional<bool> met = EmergencyCheckMet(check, nowMs);
    if (!met) return OpenText();
    return ReportVerdictText(*met);
}

QByteArray EmergencyReportPdf(const tEmergencyDoc& doc, int64_t nowMs, QChar point)
{
    // The report title is passed along with the record's site and room. Layout runs as a callback
    // on the writer that ReportPdf provides.
    return ReportPdf(Msg("emRepTitleMsg", QStringLiteral("Prüfbericht Sicherheitsbeleuchtung")),
                     doc.Record.Site, doc.Record.Room,
                     [&](tReportWriter& w) { Layout(w, doc, nowMs, point); });
}
