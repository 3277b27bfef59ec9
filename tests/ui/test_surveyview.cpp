// The survey grid as screen readers read it: a table of the grid's size, a cell per grid cell
// with its value in the chosen language's format, the current cell selected, and the colour
// scale with the lines' levels; a press on a cell makes it the current one, as a click does.
#include "common/unit.h"
#include "survey/surveygrid.h"
#include "survey/surveypicture.h"
#include "ui/surveyview.h"

#include <QAccessible>
#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

namespace {

// 2 × 4: the first row and the last two cells of the second measured, the next cell (second
// row, second column) an overload and still current, the first cell of that row empty.
tSurvey Measured()
{
    tSurveySetup setup;
    setup.Rows = 2;
    setup.Columns = 4;
    tSurvey survey(setup);
    for (const float value : {123.4f, 200.0f, 300.0f, 400.0f, 500.0f, 600.0f})
        survey.Place(value, UnitLux, 1.0f, 0);
    survey.PlaceOverload(UnitLux, 0);
    return survey;
}

} // namespace

class TestSurveyView : public QObject {
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::German)); }
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void readsAsTable()
    {
        const tSurvey survey = Measured();
        const tSurveyView view = SurveyView(survey);
        TSurveyGrid grid;
        grid.resize(560, 420);
        grid.Show(&survey, &view);
        grid.show();

        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid);
        QVERIFY(table);
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Messpunkte"));
        const QString legend = table->text(QAccessible::Description);
        QVERIFY2(legend.startsWith(QStringLiteral("Farbskala von ")) &&
                     legend.contains(QStringLiteral(" bis 600 lx, Linien gleicher Werte bei ")) &&
                     !legend.endsWith(QString::fromUtf8("–")),
                 qPrintable(legend));
        QAccessibleTableInterface* cells = table->tableInterface();
        QVERIFY(cells);
        QCOMPARE(cells->rowCount(), 2);
        QCOMPARE(cells->columnCount(), 4);
        QCOMPARE(table->childCount(), 8);
        QCOMPARE(cells->rowDescription(1), QStringLiteral("2"));
        QCOMPARE(cells->columnDescription(3), QStringLiteral("4"));

        const auto name = [&](int row, int column) {
            return cells->cellAt(row, column)->text(QAccessible::Name);
        };
        QCOMPARE(name(0, 0), QStringLiteral("123,40 lx"));
        QCOMPARE(name(1, 2), QStringLiteral("600,00 lx"));
        QCOMPARE(name(1, 1), QStringLiteral("OVL"));
        QCOMPARE(name(1, 0), QStringLiteral("nicht gemessen"));
        QAccessibleInterface* overload = cells->cellAt(1, 1);
        QCOMPARE(overload->role(), QAccessible::Cell);
        QCOMPARE(overload->text(QAccessible::Description), QStringLiteral("Reihe 2, Spalte 2"));
        QCOMPARE(overload->parent(), table);
        QCOMPARE(table->indexOfChild(overload), 5);
        QCOMPARE(table->child(5), overload);
        QCOMPARE(overload->tableCellInterface()->rowIndex(), 1);
        QCOMPARE(overload->tableCellInterface()->columnIndex(), 1);
        QVERIFY(overload->tableCellInterface()->isSelected());
        QVERIFY(overload->state().selected);
        QCOMPARE(cells->selectedCells(), QList<QAccessibleInterface*>{overload});
        QVERIFY(!cells->cellAt(0, 0)->state().selected);

        const QRect place(grid.mapToGlobal(grid.CellRect(5).topLeft()), grid.CellRect(5).size());
        QCOMPARE(overload->rect(), place);
        QCOMPARE(table->childAt(place.center().x(), place.center().y()), overload);
        QCOMPARE(cells->cellAt(2, 0), nullptr);
        QCOMPARE(cells->cellAt(0, 4), nullptr);

        // A press makes the cell current, as a click does.
        QSignalSpy clicked(&grid, &TSurveyGrid::CellClicked);
        QAccessibleInterface* first = cells->cellAt(0, 0);
        QVERIFY(first->actionInterface());
        first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked[0][0].toInt(), 0);

        // A smaller grid: the cells it no longer has are gone, the others read the new values.
        tSurveySetup one;
        one.Rows = 1;
        one.Columns = 1;
        tSurvey single(one);
        single.Place(42.0f, UnitFootcandle, 1.0f, 0);
        const tSurveyView singleView = SurveyView(single);
        grid.Show(&single, &singleView);
        QCOMPARE(table->childCount(), 1);
        QVERIFY(!overload->isValid());
        QCOMPARE(table->indexOfChild(overload), -1);
        QCOMPARE(name(0, 0), QStringLiteral("42,00 fc"));
        QCOMPARE(cells->selectedCellCount(), 0);
        QCOMPARE(table->text(QAccessible::Description), QString::fromUtf8(
                     "Farbskala von 30,0 fc bis 52,5 fc, Linien gleicher Werte bei –"));
    }

    // Before anything is shown the grid reads as an empty table.
    void emptyBeforeShow()
    {
        TSurveyGrid grid;
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid);
        QVERIFY(table && table->tableInterface());
        QCOMPARE(table->childCount(), 0);
        QCOMPARE(table->tableInterface()->cellAt(0, 0), nullptr);
        QCOMPARE(table->text(QAccessible::Description), QString());
    }
};

QTEST_MAIN(TestSurveyView)
#include "test_surveyview.moc"
