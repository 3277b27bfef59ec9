// The main window's further meters: "Weitere Messgeräte" on the start page, and on the
// measuring page each meter's last reading and the daylight factor of the two meters marked
// inside and outside.
#include "ui/mainform.h"

#include "common/valuetext.h"
#include "i18n/formcontrols.h"
#include "i18n/msgmanager.h"
#include "measuring/daylightrun.h"
#include "measuring/readings.h"
#include "meter/converterwatch.h"
#include "meter/model.h"
#include "ui/converterchoice.h"
#include "ui/daylightform.h"
#include "ui/metersdialog.h"
#include "ui/settings.h"
#include "ui/valtable.h"
#include "ui/widgets.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

namespace {
// The width the value table grows by when it shows the meter column; the column itself gets 4 less
// (see ShowMeters), so 201 becomes 341 with a column of 136.
constexpr int kMeterColumnWidth = 140;
} // namespace

// Builds the strip hidden, with a line for every open meter's last reading and the inside and
// outside choices for the daylight factor. The single-shot timer's timeout runs ShowDaylight,
// which hands its own duration to PaceDaylightShowing each time; here it is paced once with 0
// before any showing has run.
void TForm1::CreateMetersStrip(QWidget* page)
{
    MetersStrip = Named(new QFrame(page), "MetersStrip");
    MetersStrip->setFrameShape(QFrame::StyledPanel);
    MetersLine = Named(new QLabel(MetersStrip), "MetersLine");
    MetersLine->setFont(ArialFont(12, true));
    MetersLine->setTextFormat(Qt::PlainText);
    MetersLine->setWordWrap(true);
    MetersLine->setProperty("tag", kRunTimeTextTag);
    InsideLabel = Named(new QLabel(QStringLiteral("Innen"), MetersStrip), "InsideLabel");
    InsideCombo = Named(new QComboBox(MetersStrip), "InsideCombo");
    InsideLabel->setBuddy(InsideCombo);
    OutsideLabel = Named(new QLabel(QString::fromUtf8("Außen"), MetersStrip), "OutsideLabel");
    OutsideCombo = Named(new QComboBox(MetersStrip), "OutsideCombo");
    OutsideLabel->setBuddy(OutsideCombo);
    for (QComboBox* combo : {InsideCombo, OutsideCombo}) {
        combo->setProperty("tag", kRunTimeTextTag); // the meters' names, never in a forms file
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    DaylightValue = Named(new QLabel(MetersStrip), "DaylightValue");
    DaylightValue->setFont(ArialFont(13, true));
    DaylightValue->setTextFormat(Qt::PlainText);
    DaylightValue->setProperty("tag", kRunTimeTextTag);
    DaylightBtn = Named(new TRoundButton(QString::fromUtf8("Tageslichtquotient …"), MetersStrip),
                        "DaylightBtn");
    DaylightBtn->setToolTip(QString::fromUtf8(
        "Tageslichtquotient D = 100 % · E innen / E außen über der Zeit anzeigen"));
    DaylightBtn->setMinimumSize(150, 26);
    auto* daylight = new QHBoxLayout;
    daylight->addWidget(InsideLabel);
    daylight->addWidget(InsideCombo);
    daylight->addSpacing(8);
    daylight->addWidget(OutsideLabel);
    daylight->addWidget(OutsideCombo);
    daylight->addSpacing(8);
    daylight->addWidget(DaylightValue, 1);
    daylight->addWidget(DaylightBtn);
    auto* column = new QVBoxLayout(MetersStrip);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(4);
    column->addWidget(MetersLine);
    column->addLayout(daylight);
    // Hidden until ShowMeters counts more than one meter.
    MetersStrip->hide();
    FDaylightTimer = new QTimer(this);
    FDaylightTimer->setSingleShot(true);
    PaceDaylightShowing(*FDaylightTimer, 0);
    connect(FDaylightTimer, &QTimer::timeout, this, &TForm1::ShowDaylight);
}

// Starts at index 1, so index 0 is never among the further selections; meters with an empty
// selection are left out too.
QStringList TForm1::FurtherSelections() const
{
    QStringList selections;
    for (int m = 1; m < FMeters->Count(); ++m)
        if (!FMeters->SelectionOf(m).isEmpty()) selections << FMeters->SelectionOf(m);
    return selections;
}

// FMetersFixed is kept for MetersToggled, which stores the setting only when the selections were
// not fixed. A failed open only sets the status line; the remaining selections are still tried,
// and the strip is shown afterwards.
void TForm1::OpenFurtherMeters(const QStringList& selections, bool fixed)
{
    FMetersFixed = fixed;
    const std::vector<tConverterInfo> present =
        FConverters ? FConverters->Converters() : std::vector<tConverterInfo>();
    for (const QString& selection : selections) {
        // Remembered ones only when plugged in: an absent one would only say it is absent.
        const bool there = fixed || selection.startsWith(QLatin1String("sim")) ||
                           std::any_of(present.begin(), present.end(), [&](const tConverterInfo& c) {
                               return SelectionOf(c) == selection || c.Path == selection;
                           });
        if (there && FMeters->Open(selection) < 0)
            SetStatus(Msg("metersOpenFailMsg",
                          QString::fromUtf8("Das Messgerät an %1 läßt sich nicht öffnen"))
                          .arg(selection));
    }
    ShowMeters();
}

// The dialog is built on the first press and deletes itself on close. Its entries are refreshed
// before it is shown, so it lists the converters present now.
void TForm1::MetersBtnclick()
{
    if (!FMetersDialog) {
        FMetersDialog = new TMetersDialog(this);
        FMetersDialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(FMetersDialog, &TMetersDialog::Toggled, this, &TForm1::MetersToggled);
    }
    ShowFurtherMeters();
    FMetersDialog->show();
    FMetersDialog->raise();
    FMetersDialog->activateWindow();
}

// A selection that is not open (OpenedOn below 0) is left alone on close; Close returning false is
// the refusal during a run.
void TForm1::MetersToggled(const QString& selection, bool open)
{
    if (open) {
        if (FMeters->Open(selection) < 0)
            SetStatus(Msg("metersOpenFailMsg",
                          QString::fromUtf8("Das Messgerät an %1 läßt sich nicht öffnen"))
                          .arg(selection));
    } else if (const int meter = FMeters->OpenedOn(selection); meter >= 0 && !FMeters->Close(meter)) {
        // Its readings must not stop unnoticed in the middle of a run.
        SetStatus(Msg("metersCloseBusyMsg",
                      QString::fromUtf8("Ein Messgerät erst nach dem Messen abwählen")));
    }
    // The setting is written from FurtherSelections after the change, so it holds only the meters
    // actually open.
    if (!FMetersFixed) SetFurtherMetersSetting(FurtherSelections());
    ShowFurtherMeters();
}

void TForm1::ShowFurtherMeters()
{
    if (!FMetersDialog) return;
    const tMeterCondition& meter = FSession.Condition();
    // The main meter's port is passed only when that meter was reached; otherwise an empty string.
    FMetersDialog->ShowEntries(
        FurtherMeterEntries(FConverters ? FConverters->Converters() : std::vector<tConverterInfo>(),
                            FConverterChoice, meter.Reached ? meter.Port : QString(),
                            FurtherSelections()),
        FurtherSelections(), FMetersFixed);
}

// Shown once the list has had more than one meter: the meters' names and last readings, and
// which two the daylight factor is made of.
void TForm1::ShowMeters()
{
    const int meters = FMeters->Count();
    MetersStrip->setVisible(meters > 1);
    // The table's third column names each reading's meter; the gap to the buttons gives it
    // the room.
    const bool column = meters > 1 || FSession.List().SeveralMeters(); // also a restored list
    // Worked widths: without the column the table is 201, the gap 312 − 201 = 111 and the row's
    // right margin 529 − 312 − 177 = 40; with it the table is 341, the gap 8 and the margin 0.
    ValTable->setFixedWidth(column ? 201 + kMeterColumnWidth : 201);
    if (column) ValTable->setColumnWidth(2, kMeterColumnWidth - 4);
    TableGap->changeSize(column ? 8 : 312 - 201, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    QLayout* row = ValTable->parentWidget()->layout();
    row->setContentsMargins(0, 0, column ? 0 : 529 - 312 - 177, 0);
    row->invalidate();
    // Sized to the meter count so MeterReading's range check and ShowMeterValues' indexing match
    // it; values at indices already present are kept.
    FMeterValues.resize(size_t(meters));
    const tMeasList& list = FSession.List();
    for (QComboBox* combo : {InsideCombo, OutsideCombo}) {
        // The chosen meter index is read before clearing, and the blocker keeps the rebuild from
        // reporting a change. If that meter is gone or measures luminance, findData gives −1 and
        // max falls back to the "–" entry, whose data is −1.
        const int chosen = combo->currentData().isValid() ? combo->currentData().toInt() : -1;
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->addItem(QStringLiteral("–"), -1);
        for (int m = 0; m < meters; ++m) {
            if (!FMeters->IsOpen(m)) continue;
            const tModelTraits* model = FMeters->Session(m).Model();
            if (model && model->Luminance) continue; // no daylight factor of luminances
            // An unnamed meter is shown by its number counted from 1, so meter 0 reads "1".
            combo->addItem(list.MeterName(m).isEmpty() ? QString::number(m + 1) : list.MeterName(m),
                           m);
        }
        combo->setCurrentIndex(std::max(0, combo->findData(chosen)));
    }
    ShowMeterValues();
    ShowFurtherMeters();
}

void TForm1::MeterReading(int meter, const tReadingOutcome& reading)
{
    // A reading for a meter outside the sized vector is dropped. A listed reading is formatted
    // from value and unit; an unlisted one keeps its display text; with neither the previous text
    // stays.
    if (meter < 0 || meter >= int(FMeterValues.size())) return;
    if (reading.Listed)
        FMeterValues[size_t(meter)] = ValueText(reading.Value, reading.Unit, 2);
    else if (!reading.Display.isEmpty())
        FMeterValues[size_t(meter)] = reading.Display;
    ShowMeterValues();
}

void TForm1::AllMeasured(const std::vector<tReadingOutcome>& outcomes)
{
    // Outcome positions are meter indices.
    for (size_t m = 0; m < outcomes.size(); ++m)
        MeterReading(int(m), outcomes[m]);
    if (!outcomes.empty() && !outcomes.front().Display.isEmpty())
        Label2->setText(outcomes.front().Display);
    ShowNewestRow();
}

void TForm1::ShowMeterValues()
{
    // Skipped while hidden; ShowMeters calls it again once the strip is visible. The equality
    // check avoids setting the same text and accessible name again.
    if (MetersStrip->isHidden()) return;
    const tMeasList& list = FSession.List();
    QStringList parts;
    for (int m = 0; m < FMeters->Count(); ++m) {
        if (!FMeters->IsOpen(m)) continue;
        // Needs FMeterValues to have at least FMeters->Count() entries, which ShowMeters ensures.
        const QString value = FMeterValues[size_t(m)];
        parts << Msg("metersValueMsg", QStringLiteral("%1: %2"))
                     .arg(list.MeterName(m), value.isEmpty() ? QStringLiteral("–") : value);
    }
    const QString text = parts.join(QStringLiteral("     "));
    if (MetersLine->text() == text) return;
    MetersLine->setText(text);
    MetersLine->setAccessibleName(text);
}

void TForm1::DaylightComboChange()
{
    // The "–" entry yields −1. The factor is shown at once instead of waiting for the timer.
    FDaylight->SetMeters(InsideCombo->currentData().toInt(), OutsideCombo->currentData().toInt());
    ShowDaylight();
}

void TForm1::ShowDaylight()
{
    // The time this showing takes is handed to PaceDaylightShowing below.
    QElapsedTimer took;
    took.start();
    QString text;
    if (FDaylight->Active()) {
        const std::vector<tDaylightPoint>& points = FDaylight->Points();
        // Active without points yet gives nullopt to DaylightFactorText; inactive leaves the value
        // empty.
        text = DaylightFactorText(points.empty() ? std::nullopt : points.back().FactorPercent);
    }
    DaylightValue->setText(text);
    DaylightValue->setAccessibleName(text);
    PaceDaylightShowing(*FDaylightTimer, took.elapsed());
}

// Built once over the shared daylight run and deleted on close, like the meters dialog.
void TForm1::DaylightBtnclick()
{
    if (!FDaylightForm) {
        FDaylightForm = new TDaylightForm(*FDaylight, this);
        FDaylightForm->setAttribute(Qt::WA_DeleteOnClose);
    }
    FDaylightForm->show();
    FDaylightForm->raise();
    FDaylightForm->activateWindow();
}
