// What a screen reader gets of the views that draw themselves: the reading table as a table
// (its size, header and cells, also after readings come and after the list is cleared) and
// the figures strip as one named figure per cell. (The offscreen platform has no bridge to a
// reader, so the events a reader is sent cannot be seen here; what they change can.)
#include "common/clock.h"
#include "measuring/readings.h"
#include "meter/meter.h"
#include "ui/statspanel.h"
#include "ui/valtable.h"

#include <QAccessible>
#include <QtTest>

namespace {

// The table of the window: a header row above the readings of the list's owner.
struct tTableRig {
    tVirtualClock Clock;
    tReadings Readings{Clock};
    tValTableModel Model{Readings.List()};
    TValTableView View;

    tTableRig()
    {
        View.setModel(&Model);
        View.setColumnWidth(0, 40);
        View.setColumnWidth(1, 137);
        View.resize(201, 377);
        Model.Follow(Readings);
        View.show();
    }
    QAccessibleInterface* Table() { return QAccessible::queryAccessibleInterface(&View); }
    QString CellText(int row, int column)
    {
        QAccessibleInterface* cell = Table()->tableInterface()->cellAt(row, column);
        return cell ? cell->text(QAccessible::Name) : QStringLiteral("<no cell>");
    }
};

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    // The table reads as a table: its rows and columns, the header cells and each cell's
    // text as the view draws it; a reading added is there at once, and a reader is told.
    void tableReadsAsATable()
    {
        tTableRig rig;
        rig.Readings.Add(123.456f, UnitLux);
        rig.Readings.Add(5.0f, UnitFootcandle, tReadingSource::Continuous);
        const tStoredReading stored[] = {{2.5f, UnitLux}};
        rig.Readings.AddStored(stored, 1, 0);

        QAccessibleInterface* table = rig.Table();
        QVERIFY(table);
        QCOMPARE(table->role(), QAccessible::Table);
        QAccessibleTableInterface* cells = table->tableInterface();
        QVERIFY(cells);
        QCOMPARE(cells->rowCount(), 3);
        QCOMPARE(cells->columnCount(), 2);
        QCOMPARE(table->childCount(), (3 + 1) * 2);
        QCOMPARE(cells->columnDescription(1), QStringLiteral("Meßwert"));

        // The header row's cells come first among the children.
        QAccessibleInterface* header = table->child(1);
        QVERIFY(header);
        QCOMPARE(header->role(), QAccessible::ColumnHeader);
        QCOMPARE(header->text(QAccessible::Name), QStringLiteral("Meßwert"));

        const tMeasList& list = rig.Readings.List();
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 2; ++column) {
                QAccessibleInterface* cell = cells->cellAt(row, column);
                QVERIFY(cell);
                QCOMPARE(cell->role(), QAccessible::Cell);
                QCOMPARE(cell->text(QAccessible::Name),
                         ValTableGetCellData(list, row + 1, column));
                QCOMPARE(cell->parent(), table);
                QCOMPARE(table->child(table->indexOfChild(cell)), cell);
                QAccessibleTableCellInterface* place = cell->tableCellInterface();
                QVERIFY(place);
                QCOMPARE(place->rowIndex(), row);
                QCOMPARE(place->columnIndex(), column);
                QCOMPARE(place->columnHeaderCells(), QList<QAccessibleInterface*>{table->child(column)});
                // Asked again, the same cell, and where the view draws it.
                QCOMPARE(cells->cellAt(row, column), cell);
                QCOMPARE(table->childAt(cell->rect().center().x(), cell->rect().center().y()),
                         cell);
            }
        }
        QCOMPARE(rig.CellText(0, 0), QStringLiteral("1"));
        QVERIFY(rig.CellText(2, 1).startsWith(QStringLiteral("M0 ")));
        QVERIFY(!cells->cellAt(3, 0));

        // One more reading: a row more, the cells read so far where they were.
        QAccessibleInterface* first = cells->cellAt(0, 1);
        rig.Readings.Add(42.0f, UnitLux);
        QCOMPARE(cells->rowCount(), 4);
        QCOMPARE(rig.CellText(3, 0), QStringLiteral("4"));
        QCOMPARE(rig.CellText(3, 1), ValTableGetCellData(list, 4, 1));
        QCOMPARE(cells->cellAt(0, 1), first);
        QCOMPARE(table->childCount(), (4 + 1) * 2);

        // A cleared list: the header and one empty row; a cell kept from before is gone.
        QAccessibleInterface* last = cells->cellAt(3, 1);
        const QAccessible::Id lastId = QAccessible::uniqueId(last);
        rig.Readings.Clear();
        QCOMPARE(cells->rowCount(), 1);
        QCOMPARE(rig.CellText(0, 0), QStringLiteral("1"));
        QCOMPARE(rig.CellText(0, 1), QString());
        QVERIFY(!QAccessible::accessibleInterface(lastId));
    }

    // The current cell, moved by the keys, is the reader's focus; selected rows read as
    // selected.
    void currentCellAndSelection()
    {
        tTableRig rig;
        for (int i = 1; i <= 5; ++i)
            rig.Readings.Add(float(i), UnitLux);
        rig.View.setFocus();
        rig.View.ShowLastRow();
        QTest::keyClick(&rig.View, Qt::Key_Up);
        QAccessibleInterface* table = rig.Table();
        QAccessibleInterface* focus = table->focusChild();
        QVERIFY(focus);
        QCOMPARE(focus, table->tableInterface()->cellAt(3, 1));
        QVERIFY(focus->state().selected);
        QVERIFY(focus->tableCellInterface()->isSelected());
        QCOMPARE(table->tableInterface()->selectedRows(), QList<int>{3});
        QVERIFY(!table->tableInterface()->cellAt(4, 1)->state().selected);
    }

    // A million readings: the table's size is there, and a cell anywhere is read on its own,
    // without a cell made for every reading.
    void millionReadings()
    {
        tTableRig rig;
        tMeasList list;
        for (int i = 0; i < 1000000; ++i)
            list.Add(float(i % 1000), UnitLux, rig.Clock.WallMs() + i * 500LL,
                     tReadingSource::Continuous);
        rig.Readings.Restore(list);
        QAccessibleInterface* table = rig.Table();
        QCOMPARE(table->tableInterface()->rowCount(), 1000000);
        QCOMPARE(table->childCount(), 2 * 1000001);
        QCOMPARE(rig.CellText(999999, 0), QStringLiteral("1000000"));
        QCOMPARE(rig.CellText(999999, 1), ValTableGetCellData(rig.Readings.List(), 1000000, 1));
        QAccessibleInterface* child = table->child(2 * 1000001 - 1);
        QVERIFY(child);
        QCOMPARE(child->tableCellInterface()->rowIndex(), 999999);
    }

    // Each figure of the strip is a child named by its label, with the figure as its value
    // and the unit of its row; new readings change the values, a new unit adds figures.
    void figuresAreNamed()
    {
        tVirtualClock clock;
        tReadings readings(clock);
        TStatsPanel panel;
        panel.resize(731, 84);
        panel.Follow(&readings);
        panel.show();
        QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(&panel);
        QVERIFY(strip);
        QCOMPARE(strip->childCount(), 0); // the header alone

        readings.Add(10.0f, UnitLux);
        readings.Add(30.0f, UnitLux);
        QList<QStringList> rows = panel.Rows();
        QCOMPARE(strip->childCount(), 7);
        const auto figure = [&](int i) {
            QAccessibleInterface* child = strip->child(i);
            return child ? QStringList{child->text(QAccessible::Name),
                                       child->text(QAccessible::Value),
                                       child->text(QAccessible::Description)}
                         : QStringList();
        };
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(figure(i), (QStringList{rows[0][i + 1], rows[1][i + 1], rows[1][0]}));
            QCOMPARE(strip->child(i)->parent(), strip);
            QCOMPARE(strip->indexOfChild(strip->child(i)), i);
        }
        QCOMPARE(figure(0), (QStringList{QStringLiteral("Anzahl"), QStringLiteral("2"),
                                         QStringLiteral("lx")}));

        readings.Add(50.0f, UnitLux);
        QCOMPARE(figure(0)[1], QStringLiteral("3"));
        QCOMPARE(figure(3)[1], panel.Rows()[1][4]); // the mean

        readings.Add(2.0f, UnitCandela);
        rows = panel.Rows();
        QCOMPARE(strip->childCount(), 14);
        QCOMPARE(figure(7), (QStringList{QStringLiteral("Anzahl"), QStringLiteral("1"), rows[2][0]}));

        readings.Clear();
        QCOMPARE(strip->childCount(), 0);
    }

    // In a list of several meters each meter's figures are children of their own, described
    // by meter and unit, and a meter named later is read out by its name.
    void figuresOfSeveralMeters()
    {
        tVirtualClock clock;
        tReadings readings(clock);
        TStatsPanel panel;
        panel.resize(731, 84);
        panel.Follow(&readings);
        panel.show();
        QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(&panel);
        QVERIFY(strip);
        readings.SetMeterName(0, QStringLiteral("Innen"));
        readings.Add(10.0f, UnitLux, tReadingSource::Single, 1.0f, 0);
        readings.Add(40.0f, UnitLux, tReadingSource::Single, 1.0f, 1);
        readings.Add(30.0f, UnitLux, tReadingSource::Single, 1.0f, 0);
        QCOMPARE(strip->childCount(), 14);
        const auto figure = [&](int i) {
            QAccessibleInterface* child = strip->child(i);
            return child ? QStringList{child->text(QAccessible::Name),
                                       child->text(QAccessible::Value),
                                       child->text(QAccessible::Description)}
                         : QStringList();
        };
        QCOMPARE(figure(0), (QStringList{QStringLiteral("Anzahl"), QStringLiteral("2"),
                                         QStringLiteral("Innen lx")}));
        QCOMPARE(figure(7), (QStringList{QStringLiteral("Anzahl"), QStringLiteral("1"),
                                         QString::fromUtf8("Meßgerät 2 lx")}));
        QCOMPARE(figure(9)[1], panel.Rows()[2][3]); // the second meter's maximum

        readings.SetMeterName(1, QStringLiteral("Flur"));
        QCOMPARE(figure(7)[2], QStringLiteral("Flur lx"));
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
