/*
 * Builds the settings dialog by hand, every label and control at fixed coordinates, and converts
 * between its controls and the stored factor, interval choice and free interval, which is kept as
 * a fraction of a day. SetValues fills the controls, OkBtnclick accepts only once FieldFactor
 * yields a factor, and the getters read the controls back afterwards. EditSettings chains these:
 * fill, run modally, then hand back the values and write the CSV convention to the settings file
 * only when it changed. The other free functions each read or write one key of the settings file
 * through tMyMemIniFile, every write followed by UpdateFile. TimerPeriodMs and SetTimerPeriod turn
 * an interval choice into a running or stopped timer.
 */
#include "ui/settings.h"

#include "common/memini.h"
#include "common/valuetext.h"
#include "i18n/dialogtool.h"
#include "i18n/language.h"
#include "ui/editorhook.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimeEdit>
#include <QTimer>
#include <cmath>

namespace {

// The free interval is a fraction of a day, so multiplying by this gives milliseconds: 1/86400
// becomes 1000 ms.
constexpr double kMsPerDay = 86400.0 * 1000.0;
// Inclusive bounds that FieldFactor accepts.
constexpr double kMinFactor = 0.01;
constexpr double kMaxFactor = 9999;
const QColor kSilver(192, 192, 192);

// Returns the same widget so it can be created, named and placed in a single assignment.
template <class T> T* Placed(T* widget, const char* name, const QRect& at)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(at);
    return widget;
}

// Only a position is given; adjustSize then sizes the label to its text.
QLabel* BoundLabel(QWidget* parent, const char* name, const QString& text, QPoint at)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

QStringList IntervalItems()
{
    return {QStringLiteral("  0,5 s"),  QStringLiteral("  1    s"),
            QStringLiteral("  5    s"), QStringLiteral("10    s"),
            QStringLiteral("60    s"),  QStringLiteral("frei einstellbar")};
}

QStringList CsvConventionItems()
{
    return {QStringLiteral("wie die Sprache"), QStringLiteral("; und Dezimalkomma"),
            QStringLiteral(", und Dezimalpunkt"), QStringLiteral("; und Dezimalpunkt")};
}

std::optional<int> TimerPeriodMs(int intervalChoice, double freeInterval)
{
    // Milliseconds for items 0 to 4, in the order of IntervalItems.
    static const int kPeriods[] = {500, 1000, 5000, 10000, 60000};
    if (intervalChoice >= 0 && intervalChoice < kFreeIntervalItem) return kPeriods[intervalChoice];
    if (intervalChoice != kFreeIntervalItem) return std::nullopt;
    // The field holds at most 23:59:59; anything else is clamped rather than wrapped.
    const double ms = std::round(freeInterval * kMsPerDay);
    // Also catches NaN, since every comparison with NaN is false; a zero or negative interval
    // gives period 0, meaning no ticks.
    if (!(ms > 0)) return 0;
    // Caps at 86 399 000 ms, the field's 23:59:59; for example a free interval of 1.5 days still
    // gives 86 399 000.
    return int(std::min(ms, kMsPerDay - 1000));
}

void SetTimerPeriod(QTimer& timer, int periodMs, bool running)
{
    // QTimer takes no negative interval, so a negative period is stored as 0 and the timer
    // stopped.
    timer.setInterval(std::max(periodMs, 0));
    if (running && periodMs > 0) {
        timer.start(); // restarts with the new period at once
    } else {
        timer.stop();
    }
}

TSettingsForm::TSettingsForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Einstellungen"));
    setFont(ArialFont(11));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kSilver);
    setPalette(palette);
    setAutoFillBackground(true);
    setFixedSize(314, 253);
    // Centres the fixed-size dialog on the primary screen's available area; without a screen it
    // keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }

    // Design order: the order translation visits the controls in.
    QLabel* factLabel =
        BoundLabel(this, "factFldLabel", QStringLiteral("Bewertungsfaktor"), QPoint(24, 18));
    factFld = Placed(new QLineEdit(this), "factFld", QRect(24, 32, 145, 24));
    factFld->setFont(ArialFont(13, true));
    factFld->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Six digits, one separator and two decimals make nine characters, the most the validator lets
    // through.
    factFld->setMaxLength(9);
    factFld->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,6}([.,][0-9]{0,2})?")), factFld));
    factLabel->setBuddy(factFld);
    // textEdited fires on user typing only, not on setText, so the red mark goes as soon as the
    // user corrects the entry.
    connect(factFld, &QLineEdit::textEdited, this, [this] { MarkFactor(false); });

    QLabel* intvLabel =
        BoundLabel(this, "IntvComboLabel", QStringLiteral("Mess-Intervall / s"), QPoint(24, 74));
    IntvCombo = Placed(new QComboBox(this), "IntvCombo", QRect(24, 88, 145, 22));
    IntvCombo->setFont(ArialFont(13, true));
    IntvCombo->addItems(IntervalItems());
    intvLabel->setBuddy(IntvCombo);
    connect(IntvCombo, &QComboBox::currentIndexChanged, this, &TSettingsForm::IntvComboChange);

    QLabel* freeLabel = BoundLabel(
        this, "IntvFldLabel", QStringLiteral("benutzerdefiniertes Intervall / s"), QPoint(24, 130));
    IntvFld = Placed(new QTimeEdit(this), "IntvFld", QRect(24, 144, 145, 22));
    IntvFld->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    IntvFld->setTimeRange(QTime(0, 0, 0), QTime(23, 59, 59));
    IntvFld->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    freeLabel->setBuddy(IntvFld);

    QLabel* csvLabel =
        BoundLabel(this, "CsvComboLabel", QStringLiteral("CSV-Dateien"), QPoint(24, 186));
    CsvCombo = Placed(new QComboBox(this), "CsvCombo", QRect(24, 200, 190, 22));
    CsvCombo->addItems(CsvConventionItems());
    csvLabel->setBuddy(CsvCombo);

    OkBtn = Placed(new TRoundButton(QStringLiteral("OK"), this), "OkBtn", QRect(226, 92, 81, 33));
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &TSettingsForm::OkBtnclick);
    CancelBtn = Placed(new TRoundButton(QStringLiteral("Abbruch"), this), "CancelBtn",
                       QRect(226, 148, 81, 33));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Defaults: factor 1, item 2 (5 s) and a free interval of one second.
    SetValues(FFactor, 2, 1.0 / 86400);
    SetCsvConvention(tCsvConvention::Language);
    TranslateForm(1, FormsLanguageFile(), this);
    WatchFormEditorKey(this);
}

void TSettingsForm::SetValues(float factor, int intervalChoice, double freeInterval)
{
    FFactor = factor;
    factFld->setText(ValueNumber(factor, 2));
    // Puts the cursor at the end without selecting the text.
    factFld->end(false);
    MarkFactor(false);
    // An index out of range selects nothing (-1); CsvConvention-style readers then see -1.
    IntvCombo->setCurrentIndex(
        intervalChoice >= 0 && intervalChoice < IntvCombo->count() ? intervalChoice : -1);
    // Called directly because setCurrentIndex emits no change signal when the index stays the
    // same, and the field's enabled state must still match.
    IntvComboChange();
    // Fraction of a day to whole seconds; sub-second parts are lost and the result is held within
    // the field's range 0 to 86399.
    const double secs = std::round(freeInterval * 86400.0);
    IntvFld->setTime(QTime(0, 0).addSecs(int(std::clamp(secs, 0.0, 86399.0))));
}

int TSettingsForm::IntervalChoice() const
{
    return IntvCombo->currentIndex();
}

void TSettingsForm::SetCsvConvention(tCsvConvention convention)
{
    CsvCombo->setCurrentIndex(int(convention));
}

tCsvConvention TSettingsForm::CsvConvention() const
{
    const int index = CsvCombo->currentIndex();
    // Nothing selected (-1) or an index past the conventions falls back to the language's
    // convention.
    return index >= 0 && index < kCsvConventions ? tCsvConvention(index) : tCsvConvention::Language;
}

double TSettingsForm::FreeInterval() const
{
    // The inverse of SetValues: milliseconds since midnight over milliseconds per day, so 00:00:01
    // gives 1/86400.
    return IntvFld->time().msecsSinceStartOfDay() / kMsPerDay;
}

std::optional<float> TSettingsForm::FieldFactor() const
{
    QString text = factFld->text().trimmed();
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok); // QString::toDouble reads the C locale
    // The negated range test also rejects NaN; "0" or "10000" parse but fall outside and give no
    // value.
    if (!ok || !(value >= kMinFactor && value <= kMaxFactor)) return std::nullopt;
    return float(value);
}

void TSettingsForm::IntvComboChange()
{
    IntvFld->setEnabled(IntvCombo->currentIndex() == kFreeIntervalItem);
}

void TSettingsForm::OkBtnclick()
{
    const std::optional<float> factor = FieldFactor();
    // The dialog stays open and FFactor keeps its previous value.
    if (!factor) {
        MarkFactor(true);
        factFld->setFocus();
        return;
    }
    FFactor = *factor;
    accept();
}

void TSettingsForm::MarkFactor(bool bad)
{
    QPalette palette = factFld->palette();
    // When not bad, the text colour goes back to the dialog's own.
    palette.setColor(QPalette::Text, bad ? QColor(Qt::red) : this->palette().color(QPalette::Text));
    factFld->setPalette(palette);
    factFld->setProperty("bad", bad);
}

namespace {
const QString kCsvSection = QStringLiteral("CSV");
const QString kCsvConventionKey = QStringLiteral("Convention");
} // namespace

tCsvConvention CsvConventionSetting()
{
    const tMyMemIniFile settings(SettingsFile());
    // An absent key reads as 0, the language's convention; a stored number outside the conventions
    // falls back the same way.
    const int stored = settings.ReadInteger(kCsvSection, kCsvConventionKey, 0);
    return stored >= 0 && stored < kCsvConventions ? tCsvConvention(stored)
                                                   : tCsvConvention::Language;
}

void SetCsvConventionSetting(tCsvConvention convention)
{
    tMyMemIniFile settings(SettingsFile());
    settings.WriteInteger(kCsvSection, kCsvConventionKey, int(convention));
    settings.UpdateFile();
}

tCsvStyle UserCsvStyle()
{
    return CsvStyleOf(CsvConventionSetting(), ShownDecimalPoint());
}

QString ConverterSetting()
{
    const tMyMemIniFile settings(SettingsFile());
    const QString stored =
        settings.ReadString(QStringLiteral("METER"), QStringLiteral("Converter"), QString());
    // An empty or blank entry means "auto"; anything else is returned trimmed.
    return stored.trimmed().isEmpty() ? QStringLiteral("auto") : stored.trimmed();
}

void SetConverterSetting(const QString& selection)
{
    tMyMemIniFile settings(SettingsFile());
    settings.WriteString(QStringLiteral("METER"), QStringLiteral("Converter"), selection);
    settings.UpdateFile();
}

// One line, the selections separated by ";", which neither a serial number nor a device path
// holds.
QStringList FurtherMetersSetting()
{
    const tMyMemIniFile settings(SettingsFile());
    QStringList selections;
    // Empty parts between ";" are skipped, blank ones dropped and the rest trimmed: "a; ;b" gives
    // "a" and "b".
    for (const QString& s :
         settings.ReadString(QStringLiteral("METER"), QStringLiteral("Further"), QString())
             .split(u';', Qt::SkipEmptyParts))
        if (!s.trimmed().isEmpty()) selections << s.trimmed();
    return selections;
}

void SetFurtherMetersSetting(const QStringList& selections)
{
    tMyMemIniFile settings(SettingsFile());
    settings.WriteString(QStringLiteral("METER"), QStringLiteral("Further"),
                         selections.join(u';'));
    settings.UpdateFile();
}

bool EditSettings(float& factor, int32_t& intervalChoice, double& freeInterval, QWidget* parent)
{
    TSettingsForm form(parent);
    form.SetValues(factor, intervalChoice, freeInterval);
    // Read once here so that after "OK" the file is written only when the user picked a different
    // convention.
    const tCsvConvention convention = CsvConventionSetting();
    form.SetCsvConvention(convention);
    // On cancel none of the referenced values is changed.
    if (form.exec() != QDialog::Accepted) return false;
    if (form.CsvConvention() != convention) SetCsvConventionSetting(form.CsvConvention());
    factor = form.Factor();
    intervalChoice = form.IntervalChoice();
    freeInterval = form.FreeInterval();
    return true;
}
