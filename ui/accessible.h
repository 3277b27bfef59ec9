// What assistive technology reads of the views that draw themselves: the reading table as a
// table with its header, and the figures strip as one named figure per cell. Cells are
// handles that read the view when asked, made when a reader asks for them, never one per
// reading up front.
#pragma once

class QModelIndex;
class TStatsPanel;
class TValTableView;

// Installs the factory that gives the reading table and the figures strip their interfaces;
// the views call it themselves when they are made. Once per process, however often called.
void InstallQuirrelAccessibility();

// Tells a reader that rows first..last were added at the end of the table; nothing when no
// reader has asked for the table yet, so a new reading costs the same as before.
void AccessibleRowsAppended(TValTableView* view, int first, int last);
// The table's rows were replaced as a whole (a cleared or restored list).
void AccessibleTableReset(TValTableView* view);
// The current cell moved: a reader follows it.
void AccessibleCurrentCell(TValTableView* view, const QModelIndex& current);
// The figures strip shows new figures.
void AccessibleFiguresChanged(TStatsPanel* panel);
