// A termination signal (SIGTERM from a session logout or `kill`, SIGINT from Ctrl+C in a
// terminal) becomes a close request of the main window, so the program ends through its
// close rules and keeps its settings, instead of dying with them unwritten.
#pragma once

class QWidget;

// Installs the handlers for the process; signals arriving before the window exists or after
// it is gone do nothing more than ask again.
void CloseOnTerminationSignal(QWidget* window);
