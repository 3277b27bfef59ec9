// A termination signal (SIGTERM from a session logout or `kill`, SIGINT from Ctrl+C in a
// terminal) becomes a close request of the main window, so the program ends through its
// close rules and keeps its settings, instead of dying with them unwritten.
#pragma once

class QWidget;

// Catches the signals from now on; one that comes before the window is there is kept and
// closes the window as soon as it is. Call first thing in main.
void CatchTerminationSignals();
// The window that a caught signal closes.
void CloseOnTerminationSignal(QWidget* window);
