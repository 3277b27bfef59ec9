// A termination signal (SIGTERM from a session logout or `kill`, SIGINT from Ctrl+C in a
// terminal) is handled on the event loop, so the program ends at once but keeps its readings
// and settings, instead of dying with them unwritten. It asks nothing: nobody may be there
// to answer.
#pragma once

#include <functional>

class QObject;
class TForm1;

// Catches the signals from now on; one that comes before the window is there is kept and
// handled as soon as the handler is set. Call first thing in main.
void CatchTerminationSignals();
// What a caught signal does, on the event loop, while context lives.
void OnTerminationSignal(QObject* context, std::function<void()> end);
// The program's answer: the window ends for termination (measuring stops, the journal is
// synced and kept, no question) and so does the event loop, also from inside a question
// that is open.
void EndOnTerminationSignal(TForm1* window);
// Whether the program's loop ended by a termination signal.
bool EndedByTerminationSignal();
