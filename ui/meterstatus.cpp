/*
 * Builds the status-line, help and message-box texts about the meter and its memory. Each text is
 * looked up by Msg under its key with the German text as fallback, then filled with counts, ports
 * or times through QString::arg. MeterStatusText and MeterHelpText test the reached, answered and
 * failure flags in a fixed order, so that a port-level failure is named before the general
 * no-meter text. The memory helpers reuse the shared box texts.
 */
#include "ui/meterstatus.h"

#include "i18n/msgmanager.h"
#include "meter/model.h"

#include <QDateTime>
#include <QLocale>

namespace {

// The port "sim" is shown as the translated word for the simulator. Any other port name is shown
// unchanged.
QString ShownPort(const QString& port)
{
    return port == QLatin1String("sim") ? Msg("simPortMsg", QStringLiteral("Simulator")) : port;
}

} // namespace

QString NoMeterText()
{
    return Msg("nometerMsg", QString::fromUtf8("Kein Messgerät gefunden"));
}

QString MeterBusyText()
{
    // One text for every window that finds the meter answering another operation.
    return Msg("surveyBusyMsg",
               QString::fromUtf8("Das Messgerät ist beschäftigt – bitte gleich noch einmal."));
}

QString MeterHelpText(const tMeterCondition& meter)
{
    QString reason;
    const QString port = ShownPort(meter.Port);
    // The checks run in this order: permission denied, then port busy, then any other failure to
    // reach the meter, then a meter that was reached but gave no whole answer or is silent. A
    // meter that was reached, answered and is not silent matches none of them.
    if (!meter.Reached && meter.Failure == tOpenFailure::PermissionDenied)
        reason = Msg("helpPermMsg",
                     QString::fromUtf8("Der USB-Adapter %1 ist da, aber dieses Programm darf ihn "
                                       "nicht öffnen. Den Benutzer zur Gruppe „dialout“ "
                                       "hinzufügen (sudo adduser $USER dialout), abmelden und "
                                       "neu anmelden."))
                     .arg(port);
    else if (!meter.Reached && meter.Failure == tOpenFailure::Busy)
        reason = Msg("helpBusyMsg",
                     QString::fromUtf8("Der USB-Adapter %1 wird von einem anderen Programm "
                                       "benutzt. Das andere Programm beenden."))
                     .arg(port);
    else if (!meter.Reached)
        reason = Msg("helpNoConverterMsg",
                     QString::fromUtf8("Kein Messgerät gefunden. Das Messgerät mit seinem "
                                       "USB-Kabel anschließen und einschalten."));
    else if (!meter.Answered || meter.Silent)
        reason = Msg("helpSilentMsg",
                     QString::fromUtf8("Der USB-Adapter %1 ist da, aber das Messgerät antwortet "
                                       "nicht. Ist es eingeschaltet und das Kabel fest "
                                       "gesteckt?"))
                     .arg(port);
    // An empty reason means the meter works, so no help text is shown at all.
    if (reason.isEmpty()) return QString();
    // The result is the reason, a space, the retry hint, a line break and the converter/simulator
    // hint, as two lines.
    return reason + u' ' + Msg("helpRetryMsg", QString::fromUtf8("Dann „Erneut suchen“.")) + u'\n' +
           Msg("helpEnvMsg",
               QString::fromUtf8("Einen bestimmten Adapter wählt die Liste „USB-Adapter“ auf "
                                 "der Startseite; ohne Messgerät zeigt QUIRREL2_METER=sim:502 das "
                                 "Programm mit dem eingebauten simulierten Messgerät."));
}

QString OutageText(int64_t sinceWallMs)
{
    return Msg("outageMsg", QString::fromUtf8("Kein Meßwert seit %1: das Messgerät antwortet "
                                              "nicht. Die Messung geht weiter, sobald es "
                                              "wieder antwortet."))
        .arg(QLocale().toString(QDateTime::fromMSecsSinceEpoch(sinceWallMs).time(),
                                QLocale::LongFormat));
}

QString NoCurrentReadingText()
{
    return Msg("noCurrentMsg", QStringLiteral("– – –"));
}

QString PaceText(int achievedMs, int chosenMs)
{
    const QLocale locale;
    // The achieved pace is shown with one decimal and the chosen pace with up to six significant
    // digits. For example, 3000 and 1000 give "3,0" and "1" in German; 2500 and 500 give "2,5" and
    // "0,5".
    return Msg("paceMsg", QString::fromUtf8("Erreicht: ein Meßwert alle %1 s (gewählt %2 s)"))
        .arg(locale.toString(achievedMs / 1000.0, 'f', 1),
             locale.toString(chosenMs / 1000.0, 'g', 6));
}

QString SilentMeterText()
{
    return Msg("silentMsg", QString::fromUtf8("Messgerät antwortet nicht – eingeschaltet?"));
}

QString MeterStatusText(const tModelTraits* model, bool reached, bool answered,
                        tOpenFailure failure, const QString& port)
{
    // A permission or busy failure is only named when a port is known. With an empty port, these
    // cases fall through to the no-meter text.
    if (!reached && !port.isEmpty()) {
        if (failure == tOpenFailure::PermissionDenied)
            return Msg("permMsg", QString::fromUtf8("Kein Zugriff auf %1: Benutzer zur Gruppe "
                                                    "dialout hinzufügen und neu anmelden"))
                .arg(port);
        if (failure == tOpenFailure::Busy)
            return Msg("busyPortMsg", QStringLiteral("%1 wird von einem anderen Programm benutzt"))
                .arg(port);
    }
    // A meter that was reached but did not answer counts as silent, even when a model is given.
    if (reached && !answered) return SilentMeterText();
    if (!reached || !model) return NoMeterText();
    const QString name = QString::fromLatin1(model->Name);
    if (port.isEmpty()) return name;
    // For example, a model name and "/dev/ttyUSB0" give "<name> an /dev/ttyUSB0", with the
    // simulator port shown by its translated name.
    return Msg("meterAtMsg", QStringLiteral("%1 an %2")).arg(name, ShownPort(port));
}

QString MemoryTruncatedText(int read, int sent)
{
    return Msg("memTruncMsg", QStringLiteral("%1 von %2 Werten ausgelesen")).arg(read).arg(sent);
}

QString MemoryReadStatus(int count, bool failed)
{
    // A positive count wins over failed, so a read-out that broke after some readings still
    // reports how many arrived. A count of zero without failure means the memory was empty.
    if (count > 0)
        return Msg("memReadStatus", QString::fromUtf8("%1 Meßwerte aus dem Messgerät ausgelesen"))
            .arg(count);
    if (failed) return Msg("memReadErrMsg", QStringLiteral("Speicher konnte nicht gelesen werden"));
    return MemoryEmptyText();
}

QString MemoryClearStatus(bool cleared)
{
    return cleared
               ? MemoryClearedText().trimmed()
               : Msg("memDelErrMsg", QString::fromUtf8("Speicher konnte nicht gelöscht werden"));
}

QString MemoryReadText(int count)
{
    // The count and the message are joined with no separator, so any space has to come from the
    // message text itself.
    return QString::number(count) + Msg("readMsg", QStringLiteral("Werte ausgelesen"));
}

QString MemoryEmptyText()
{
    return Msg("emptyMsg", QString::fromUtf8("Meßwertspeicher leer"));
}

QString MemoryClearedText()
{
    return Msg("MemDelMsg", QString::fromUtf8("Der Meßwertspeicher wurde gelöscht "));
}
