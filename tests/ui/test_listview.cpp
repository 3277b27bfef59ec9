// The reading list in the main window: the table's cells and their copy, the chart and its
// scaling, the switch between them, and deleting the list.
#include "measurerig.h"
#include "ui/listexport.h"
#include "ui/widgets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStackedWidget>
#include <QtTest>

namespace {

// Formats only the time part of a reading's stamp as hh:mm:ss. The table cell puts this time after
// the value, the unit and " - ".
QString TimeOf(const tMeasList& list, int index)
{
    return list.Get(index).Stamp.time().toString(QStringLiteral("hh:mm:ss"));
}

// Looks up a radio group by its object name. RadioGroup1 switches between table and chart, and
// ScaleGrp picks 0..max (0) or min..max (1).
TRadioGroup* Group(const tMeasureRig& rig, const char* name)
{
    return rig.Find<TRadioGroup>(name);
}

} // namespace

class TestListView : public QObject {
    Q_OBJECT
private slots:
    // At the start the table shows one numbered row with an empty value. Readings from three
    // routes then fill rows 1 to 3, each with value, unit and time.
    void tableCells()
    {
        tMeasureRig rig("503");
        QCOMPARE(rig.Table()->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Meßwert"));
        QCOMPARE(rig.DataRows(), 1); // at start: row 1 without a value
        QCOMPARE(rig.Cell(0, 0), QStringLiteral("1"));
        QCOMPARE(rig.Cell(0, 1), QString());

        // "123456 E-3 LX" is 123.456 lx, which the table rounds to two decimals as 123.46.
        rig.Measure({"123456 E-3 LX"});
        // The first press of cbtn starts the run and takes the single queued reply as row 2. The
        // second press stops the run, so only that one reading carries the continuous source.
        rig.Replies = {Phot("12 E0 CD")};
        rig.Answers.Dialog([](QDialog* dialog) { dialog->reject(); }); // append
        rig.Press("cbtn");
        rig.Press("cbtn");
        // The table writes this reading's unit as "fC", while the value display below writes "fc".
        rig.Measure({"5 E0 FC"});
        QCOMPARE(rig.DataRows(), 3);
        const tMeasList& list = rig.List();
        QCOMPARE(rig.Cell(0, 1), Local(QStringLiteral("123.46  lx - ")) + TimeOf(list, 0));
        QCOMPARE(rig.Cell(1, 1), Local(QStringLiteral("12.00  cd/m² - ")) + TimeOf(list, 1));
        QCOMPARE(rig.Cell(2, 1), Local(QStringLiteral("5.00  fC - ")) + TimeOf(list, 2));
        // Column 0 numbers the rows from 1, so the third reading shows "3".
        QCOMPARE(rig.Cell(2, 0), QStringLiteral("3"));
        // The value display writes footcandle in lower case.
        QCOMPARE(rig.Display(), QStringLiteral("5") + ShownDecimalPoint() + QStringLiteral("00 fc"));

        // Ctrl+A and Ctrl+C in the window's table copy every reading with its source.
        QTest::keyClick(rig.Table(), Qt::Key_A, Qt::ControlModifier);
        // Ctrl+C copies what Ctrl+A selected. ReadingRowsText builds the expected text of rows 0
        // to 2 with the decimal point the display uses.
        QTest::keyClick(rig.Table(), Qt::Key_C, Qt::ControlModifier);
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied, ReadingRowsText(list, {0, 1, 2}, ShownDecimalPoint()));
        // Only the reading taken by the timer run is marked continuous. Each copied row ends with
        // its source and a line break.
        QCOMPARE(copied.count(QStringLiteral("\tkontinuierlich\n")), 1);
    }

    // The 0..max rows put the top 6 % above the largest reading (100 → 106, 200 → 212). The
    // min..max rows widen each end by 5 % of its value (100 → 95..105, 50 → 47.5, 200 → 210).
    void chartScale_data()
    {
        QTest::addColumn<QByteArrayList>("readings");
        QTest::addColumn<int>("scale");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::newRow("100, 0..max") << QByteArrayList{"100 E0 LX"} << 0 << 0.0 << 106.0;
        QTest::newRow("100, min..max") << QByteArrayList{"100 E0 LX"} << 1 << 95.0 << 105.0;
        QTest::newRow("50 and 200, 0..max")
            << QByteArrayList{"50 E0 LX", "200 E0 LX"} << 0 << 0.0 << 212.0;
        QTest::newRow("50 and 200, min..max")
            << QByteArrayList{"50 E0 LX", "200 E0 LX"} << 1 << 47.5 << 210.0;
    }
    void chartScale()
    {
        QFETCH(QByteArrayList, readings);
        QFETCH(int, scale);
        QFETCH(double, min);
        QFETCH(double, max);
        tMeasureRig rig;
        for (const QByteArray& r : readings)
            rig.Measure({r});
        // The chart page is shown first. ScaleGrp is then set to 1 before the wanted scale, so a
        // row asking for 0 also passes through a change of the group.
        tFormRig::Pick(Group(rig, "RadioGroup1"), 1);
        tFormRig::Pick(Group(rig, "ScaleGrp"), 1);
        tFormRig::Pick(Group(rig, "ScaleGrp"), scale);
        QCOMPARE(rig.ValueAxis()->min(), min);
        QVERIFY(qFuzzyCompare(rig.ValueAxis()->max(), max));
        // The series holds one point per reading.
        QCOMPARE(rig.Series()->count(), readings.size());
    }

    // Ticks at round steps, so that every label names the value at its tick.
    void roundTicks_data()
    {
        QTest::addColumn<QByteArrayList>("readings");
        QTest::addColumn<int>("scale");
        QTest::addColumn<double>("indexStep");
        QTest::addColumn<double>("valueStep");
        QTest::addColumn<QString>("valueFormat");
        // With 0..106 the value ticks step by 20. With 0..212 (next row) they step by 50, and with
        // 95..105 by 2.
        QTest::newRow("one reading") << QByteArrayList{"100 E0 LX"} << 0 << 1.0 << 20.0 << "%.0f";
        QTest::newRow("0 to 212") << QByteArrayList{"50 E0 LX", "200 E0 LX"} << 0 << 1.0 << 50.0
                                  << "%.0f";
        QTest::newRow("95 to 105") << QByteArrayList{"100 E0 LX"} << 1 << 1.0 << 2.0 << "%.0f";
        // 0.5 lx gives 0..0.53 on the 0..max scale. The step drops to 0.1, so the labels need one
        // decimal.
        QTest::newRow("0 to 0.53") << QByteArrayList{"5 E-1 LX"} << 0 << 1.0 << 0.1 << "%.1f";
        // Nine readings make the index axis step by 2 instead of 1.
        QTest::newRow("nine readings")
            << QByteArrayList(9, "300 E0 LX") << 0 << 2.0 << 100.0 << "%.0f";
    }
    void roundTicks()
    {
        QFETCH(QByteArrayList, readings);
        QFETCH(int, scale);
        QFETCH(double, indexStep);
        QFETCH(double, valueStep);
        QFETCH(QString, valueFormat);
        tMeasureRig rig;
        // The scale is chosen before any reading, so the axes are set as the readings arrive.
        tFormRig::Pick(Group(rig, "ScaleGrp"), scale);
        for (const QByteArray& r : readings)
            rig.Measure({r});
        // The first horizontal axis is taken as the index axis and cast to QValueAxis.
        auto* indexAxis = static_cast<QValueAxis*>(rig.Chart()->axes(Qt::Horizontal).first());
        QCOMPARE(indexAxis->tickType(), QValueAxis::TicksDynamic);
        // With anchor 0 and dynamic ticks, every tick falls on a whole multiple of the interval.
        QCOMPARE(indexAxis->tickAnchor(), 0.0);
        QCOMPARE(indexAxis->tickInterval(), indexStep);
        QCOMPARE(rig.ValueAxis()->tickType(), QValueAxis::TicksDynamic);
        QCOMPARE(rig.ValueAxis()->tickAnchor(), 0.0);
        QVERIFY(qFuzzyCompare(rig.ValueAxis()->tickInterval(), valueStep));
        QCOMPARE(rig.ValueAxis()->labelFormat(), valueFormat);
    }

    // Only zeros in "0..max": the axis keeps a span.
    void zerosKeepASpan()
    {
        tMeasureRig rig;
        // A lone 0 would make 0..max a range of 0..0.
        rig.Measure({"0 E0 LX"});
        QCOMPARE(rig.ValueAxis()->min(), 0.0);
        QVERIFY(rig.ValueAxis()->max() > 0);
    }

    // Timer readings in table mode leave the chart behind; showing it catches up.
    void graphShowsTheWholeList()
    {
        tMeasureRig rig;
        // The press takes the first reply and each Tick one more, three readings in all.
        rig.Replies = {Phot("10 E0 LX"), Phot("20 E0 LX"), Phot("30 E0 LX")};
        rig.Press("cbtn");
        rig.Tick();
        rig.Tick();
        // The table page is still shown, so these timer readings have not reached the series.
        QCOMPARE(rig.Series()->count(), 0);
        QStackedWidget* pages = rig.Find<QStackedWidget>("NBK2");
        // Switching to the chart page rebuilds the series from the whole list.
        tFormRig::Pick(Group(rig, "RadioGroup1"), 1);
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(rig.Series()->count(), 3);
        // The x value is the row number from 1, so the third reading sits at x = 3.
        QCOMPARE(rig.Series()->at(2), QPointF(3, 30)); // numbered as in the table
        // 30 lx × 1.06 gives the top of 31.8.
        QVERIFY(qFuzzyCompare(rig.ValueAxis()->max(), 31.8));
        // This press stops the timer run.
        rig.Press("cbtn");

        // Starting again shows the page of the mode chosen.
        pages->setCurrentIndex(0);
        // RadioGroup1 still chooses the chart. A new start therefore brings page 1 back even
        // though page 0 was set by hand, and the appended reading joins the three.
        rig.Replies = {Phot("40 E0 LX")};
        rig.Answers.Dialog([](QDialog* dialog) { dialog->reject(); }); // append
        rig.Press("cbtn");
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(rig.Series()->count(), 4);
        rig.Press("cbtn");
        // Choosing the table in RadioGroup1 shows page 0 again.
        tFormRig::Pick(Group(rig, "RadioGroup1"), 0);
        QCOMPARE(pages->currentIndex(), 0);
    }

    void deleteList_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("deleted");
        // Both delete buttons are tried. Only "&Ja" deletes; "&Nein" and "Abbrechen" keep all
        // three readings.
        for (const char* button : {"DelListBtn", "DelChartBtn"}) {
            QTest::addRow("%s, Ja", button) << QByteArray(button) << "&Ja" << true;
            QTest::addRow("%s, Nein", button) << QByteArray(button) << "&Nein" << false;
            QTest::addRow("%s, Abbrechen", button) << QByteArray(button) << "Abbrechen" << false;
        }
    }
    void deleteList()
    {
        QFETCH(QByteArray, button);
        QFETCH(QString, answer);
        QFETCH(bool, deleted);
        tMeasureRig rig;
        rig.Measure({"1 E0 LX", "2 E0 LX", "3 E0 LX"});
        // The chart's button is pressed with the chart page shown.
        if (button == "DelChartBtn") tFormRig::Pick(Group(rig, "RadioGroup1"), 1);
        rig.Answers.Box(answer);
        rig.Press(button.constData());
        QCOMPARE(rig.Answers.Texts, QStringList{QStringLiteral("Alle Meßwerte löschen?")});
        QCOMPARE(rig.List().Count(), deleted ? 0 : 3);
        // After deleting, the table falls back to the single empty numbered row it has at start.
        QCOMPARE(rig.DataRows(), deleted ? 1 : 3);
        QCOMPARE(rig.Cell(0, 1).isEmpty(), deleted);
        QCOMPARE(rig.Series()->count(), deleted ? 0 : 3);
        // Readings after deleting start the list anew.
        rig.Measure({"4 E0 LX"});
        // Only after deleting does 4 lx become row 1. Otherwise row 1 still holds 1 lx and the new
        // reading is the fourth.
        QCOMPARE(rig.Cell(0, 1).startsWith(Local(QStringLiteral("4.00"))), deleted);
        QCOMPARE(rig.Series()->count(), deleted ? 1 : 4);
    }
};

QTEST_MAIN(TestListView)
#include "test_listview.moc"
