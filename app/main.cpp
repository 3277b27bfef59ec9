// Quirrel2: entry point. The measuring session starts connecting the meter first; the
// language and the message lookup, the splash and the main window are made meanwhile.
#include "app/sigclose.h"
#include "app/splash.h"
#include "common/clock.h"
#include "i18n/language.h"
#include "i18n/msgboxes.h"
#include "i18n/msgmanager.h"
#include "common/textfault.h"
#include "measuring/journal.h"
#include "measuring/session.h"
#include "meter/converterwatch.h"
#include "meter/ftdi.h"
#include "ui/mainform.h"
#include "ui/settings.h"

#include <QApplication>
#include <QStringList>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    CatchTerminationSignals();
    // The converter backend is chosen once, here; nothing else reads the environment. A
    // script's QUIRREL2_METER holds over the converter chosen on the start page; a list
    // ("sim:502,sim:508" or two device paths) names further meters that measure beside the
    // first.
    QStringList further = qEnvironmentVariable("QUIRREL2_METER").split(u',', Qt::SkipEmptyParts);
    for (QString& s : further)
        s = s.trimmed();
    const QString byScript = further.isEmpty() ? QString() : further.takeFirst();
    QString selection = byScript;
    std::unique_ptr<tFtdi> ftdi;
    if (byScript.isEmpty()) {
        selection = ConverterSetting();
        ftdi = CreateConverter(selection, RealClock());
        // A settings file edited by hand into no choice at all: the first converter found.
        if (!ftdi) {
            selection = QStringLiteral("auto");
            ftdi = CreateConverter(selection, RealClock());
        }
    } else {
        ftdi = CreateConverter(selection, RealClock());
    }
    if (!ftdi) {
        std::fprintf(stderr, "QUIRREL2_METER=%s is not a known meter selection\n",
                     qPrintable(selection));
        return 2;
    }

    // The meter's start runs on the session's worker while the language, the splash and the
    // window are made: its pauses are most of the start.
    tMeasuringSession session(*ftdi, RealClock());
    session.Start();

    ReadLanguageIndex();
    InstallLanguage(LanguageIndex);
    CreateMsgManager();

    QPointer<tSplash> splash = new tSplash;
    splash->show();

    int result = 0;
    {
        session.UseJournal(DefaultJournalFolder());
        std::unique_ptr<TForm1> form;
        // Converters plugged in or pulled out show in the start page's chooser.
        tConverterWatch converters;
        converters.Watch(2000);
        // The window is made once the event loop runs, so that the splash is on the screen
        // meanwhile.
        QTimer::singleShot(0, &app, [&] {
            form = std::make_unique<TForm1>(session);
            form->FollowConverters(converters, selection, !byScript.isEmpty());
            form->OpenFurtherMeters(byScript.isEmpty() ? FurtherMetersSetting() : further,
                                    !byScript.isEmpty());
            form->SetSplashCloser([splash] {
                if (splash) splash->CloseSoon();
            });
            form->show();
            EndOnTerminationSignal(form.get());
            // A language or settings file left alone is told once, in a box that does not
            // wait: those met so far now, any met later (a language switch) once the reading
            // that found it is over.
            const auto tell = [&form] {
                const std::vector<tLeftAlone> files = TakeLeftAlone();
                if (!files.empty() && form) ShowInfoBox(LeftAloneText(files), form.get());
            };
            tell();
            SetLeftAloneListener([&app, tell] { QTimer::singleShot(0, &app, tell); });
        });
        result = app.exec();
        SetLeftAloneListener({});

        WriteLanguageIndex();
        // What had to be kept is kept: the journal was synced and the language is written. A
        // meter exchange still in flight would hold the end for its pause and a read time-out.
        if (EndedByTerminationSignal()) {
            std::fflush(nullptr);
            std::_Exit(result);
        }
        form.reset();
        FreeMsgManager();
    }
    delete splash; // only when the window never asked for it
    return result;
}
