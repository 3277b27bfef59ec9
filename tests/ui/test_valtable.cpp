// The reading table: the text of every kind of cell, a model that grows by one row per
// reading instead of starting over, and the view with its fixed header row, its selection of
// whole rows and their copy.
#include "common/valuetext.h"
#include "modalanswer.h"
#include "ui/listexport.h"
#include "measuring/measlist.h"
#include "ui/valtable.h"
#include "ui/widgets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

namespace {

tMeasRec Rec(float value, uint8_t unit, QTime time)
{
    tMeasRec r;
    r.Value = value;
    r.UnitCode = unit;
    r.Stamp = QDateTime(QDate(2024, 5, 17), time);
    return r;
}

// One reading of each unit, then a few special values.
tMeasList SampleList()
{
    tMeasList list;
    list.Add(Rec(123.456f, 0, QTime(14, 5, 9)));   // row 1
    list.Add(Rec(1.5f, 1, QTime(0, 0, 0)));        // row 2
    list.Add(Rec(12.3456f, 2, QTime(23, 59, 59))); // row 3
    list.Add(Rec(5.4321f, 3, QTime(9, 8, 7)));     // row 4
    list.Add(Rec(0, 0, QTime(12, 0, 0)));          // row 5
    list.Add(Rec(12345678, 0, QTime(12, 0, 0)));   // row 6
    const int64_t noon = QDateTime(QDate(2024, 5, 17), QTime(12, 0)).toMSecsSinceEpoch();
    list.Add(2.5f, 0, noon, tReadingSource::Memory, 2);             // row 7
    list.Add(2.5f, 2, noon, tReadingSource::Memory, kNoMemoryBank); // row 8
    list.Add(2.5f, 0, noon, tReadingSource::Continuous);            // row 9
    return list;
}

} // namespace

class TestValTable : public QObject {
    Q_OBJECT
private slots:
    void cells_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QChar>("point");
        QTest::addColumn<QString>("text");
        const QChar dot(u'.'), comma(u',');
        QTest::newRow("header, number column") << 0 << 0 << dot << "";
        QTest::newRow("header, value column") << 0 << 1 << dot << "Meßwert";
        QTest::newRow("row number 1") << 1 << 0 << dot << "1";
        QTest::newRow("row number 12") << 12 << 0 << dot << "12";
        QTest::newRow("lux, two blanks") << 1 << 1 << dot << "123.46  lx - 14:05:09";
        QTest::newRow("lux, decimal comma") << 1 << 1 << comma << "123,46  lx - 14:05:09";
        QTest::newRow("footcandle with capital C") << 2 << 1 << dot << "1.50  fC - 00:00:00";
        QTest::newRow("cd/m², two decimals") << 3 << 1 << dot << "12.35  cd/m² - 23:59:59";
        QTest::newRow("fL, two decimals") << 4 << 1 << dot << "5.43  fL - 09:08:07";
        QTest::newRow("zero") << 5 << 1 << dot << "0.00  lx - 12:00:00";
        QTest::newRow("eight digits") << 6 << 1 << dot << "1.234568E7  lx - 12:00:00";
        QTest::newRow("memory, bank 2") << 7 << 1 << dot << "M2 2.50  lx - 12:00:00";
        QTest::newRow("memory, whole") << 8 << 1 << dot << "M 2.50  cd/m² - 12:00:00";
        QTest::newRow("continuous as single") << 9 << 1 << dot << "2.50  lx - 12:00:00";
        QTest::newRow("first row past the end") << 10 << 1 << dot << "";
        QTest::newRow("number past the end") << 10 << 0 << dot << "10";
        QTest::newRow("third column") << 1 << 2 << dot << "";
    }
    void cells()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QChar, point);
        QFETCH(QString, text);
        const tMeasList list = SampleList();
        QCOMPARE(ValTableGetCellData(list, row, col, point), text);
    }

    // An empty list: the header and one numbered row without a value.
    void emptyList()
    {
        tMeasList list;
        QCOMPARE(ValTableGetCellData(list, 1, 0), QStringLiteral("1"));
        QCOMPARE(ValTableGetCellData(list, 1, 1), QString());
    }

    // The header comes from the messages file of the current language.
    void headerIsLookedUp()
    {
        tProgramFolder folder(1);
        folder.Write(".LME", QStringLiteral("[general]\r\nmval=Reading\r\n"));
        CreateMsgManager();
        tMeasList list;
        QCOMPARE(ValTableGetCellData(list, 0, 1), QStringLiteral("Reading"));
        tValTableModel model(list);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Reading"));
    }

    void modelShowsTheCells()
    {
        const tMeasList list = SampleList();
        tValTableModel model(list);
        model.FollowList();
        QCOMPARE(model.rowCount(), 9);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.RowCount(), 10);
        QCOMPARE(model.data(model.index(0, 1)).toString(), ValTableGetCellData(list, 1, 1));
        QCOMPARE(model.data(model.index(5, 0)).toString(), QStringLiteral("6"));
        QCOMPARE(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Meßwert"));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString());
    }

    // Readings of a second meter bring a third column naming each reading's meter.
    void meterColumnForSeveralMeters()
    {
        tMeasList list;
        list.Add(Rec(1, 0, QTime(1, 0)));
        tValTableModel model(list);
        model.FollowList();
        QCOMPARE(model.columnCount(), 2);
        QSignalSpy inserted(&model, &QAbstractItemModel::columnsInserted);
        list.SetMeterName(1, QStringLiteral("outside"));
        list.Add(2, 0, 3600000, tReadingSource::Single, kNoMemoryBank, 1.0f, 1);
        model.FollowList();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("outside"));
        QCOMPARE(model.data(model.index(0, 2)).toString(), ListMeterText(list, 0));
        QVERIFY(!model.headerData(2, Qt::Horizontal).toString().isEmpty());
        model.FollowList(); // once is enough
        QCOMPARE(inserted.count(), 1);
    }

    // Row counts as the handlers set them: 2 at start, 1 for the header alone.
    void rowCounts_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("viewRows");
        QTest::newRow("start") << 2 << 1;
        QTest::newRow("header only") << 1 << 0;
        QTest::newRow("below one") << 0 << 0;
        QTest::newRow("three readings") << 4 << 3;
    }
    void rowCounts()
    {
        QFETCH(int, rows);
        QFETCH(int, viewRows);
        tMeasList list;
        tValTableModel model(list);
        QCOMPARE(model.RowCount(), 2);
        model.SetRowCount(rows);
        QCOMPARE(model.rowCount(), viewRows);
        QCOMPARE(model.RowCount(), viewRows + 1);
    }

    // A new reading inserts its one row; only a shrink starts the view over.
    void growsByInsertingRows()
    {
        tMeasList list;
        tValTableModel model(list);
        QTableView view;
        view.setModel(&model);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        list.Add(Rec(1, 0, QTime(1, 0)));
        model.FollowList(); // 2 rows: the one empty row now shows the reading
        QCOMPARE(inserted.count(), 0);
        list.Add(Rec(2, 0, QTime(1, 0)));
        model.FollowList();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 1);
        QCOMPARE(inserted.at(0).at(2).toInt(), 1);
        QCOMPARE(view.model()->rowCount(), 2);
        QCOMPARE(reset.count(), 0);

        list.Clear();
        model.SetRowCount(2);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0, 1)).toString(), QString());
    }

    void redrawAsksAllCellsAgain()
    {
        tMeasList list;
        list.Add(Rec(1, 0, QTime(1, 0)));
        tValTableModel model(list);
        model.FollowList();
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.Redraw();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(0, 0));
        QCOMPARE(changed.at(0).at(1).toModelIndex(), model.index(0, 1));
    }

    // The newest row becomes the current one and comes into view below the header row, which
    // stays put; a click and the keys move the current cell.
    void viewFollowsTheNewestRow()
    {
        tMeasList list;
        tValTableModel model(list);
        TValTableView view;
        view.setModel(&model);
        view.setColumnWidth(0, 40);
        view.setColumnWidth(1, 137);
        view.resize(201, 377);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        for (int i = 0; i < 1000; ++i) {
            list.Add(Rec(float(i), 0, QTime(1, 0)));
            model.FollowList();
            view.ShowLastRow();
        }
        QCOMPARE(view.currentIndex(), model.index(999, 1));
        const QRect newest = view.visualRect(view.currentIndex());
        QVERIFY(view.viewport()->rect().contains(newest));
        QVERIFY(newest.top() >= view.RowHeight()); // below the header row
        QCOMPARE(view.indexAt(newest.center()), model.index(999, 1));
        QVERIFY(!view.indexAt(QPoint(100, 5)).isValid()); // the header row

        const QRect above = view.visualRect(model.index(995, 0));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, above.center());
        QCOMPARE(view.currentIndex(), model.index(995, 0));
        QTest::keyClick(&view, Qt::Key_Home);
        QCOMPARE(view.currentIndex(), model.index(0, 0));
        QVERIFY(view.viewport()->rect().contains(view.visualRect(view.currentIndex())));
        QTest::keyClick(&view, Qt::Key_Down);
        QTest::keyClick(&view, Qt::Key_Right);
        QCOMPARE(view.currentIndex(), model.index(1, 1));
        QTest::keyClick(&view, Qt::Key_End);
        QCOMPARE(view.currentIndex(), model.index(999, 1));

        list.Clear();
        model.SetRowCount(2);
        QCOMPARE(view.verticalScrollBar()->maximum(), 0);
    }

    // Whole rows are selected, by a click, with Shift and Ctrl, or all with Ctrl+A; Ctrl+C
    // copies them. A selection of several rows stays while readings come in.
    void viewCopiesSelectedRows()
    {
        tMeasList list = SampleList();
        tValTableModel model(list);
        model.FollowList();
        TValTableView view;
        view.setModel(&model);
        view.setColumnWidth(0, 40);
        view.setColumnWidth(1, 137);
        view.resize(201, 377);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QClipboard* clipboard = QGuiApplication::clipboard();
        const auto click = [&](int row, int column, Qt::KeyboardModifiers modifiers = {}) {
            QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers,
                              view.visualRect(model.index(row, column)).center());
        };
        const auto copied = [&] {
            clipboard->setText(QStringLiteral("before"));
            QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
            return clipboard->text();
        };
        const auto rows = [&](const std::vector<int>& entries) {
            return ReadingRowsText(list, entries, ShownDecimalPoint());
        };
        // The copy is in the format of the window's language, whatever the system's.
        const QLocale language;
        QLocale::setDefault(QLocale(QLocale::German));
        const auto restore = qScopeGuard([&] { QLocale::setDefault(language); });

        click(1, 1);
        QVERIFY(view.selectionModel()->isRowSelected(1, QModelIndex()));
        QCOMPARE(copied(), rows({1}));
        click(3, 0, Qt::ShiftModifier);
        QCOMPARE(copied(), rows({1, 2, 3}));
        click(6, 1, Qt::ControlModifier);
        QCOMPARE(copied(), rows({1, 2, 3, 6}));
        click(2, 0, Qt::ControlModifier);
        QCOMPARE(copied(), rows({1, 3, 6}));
        QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(copied(), rows({0, 1, 2, 3, 4, 5, 6, 7, 8}));

        list.Add(Rec(7, 0, QTime(13, 0)));
        model.FollowList();
        view.ShowLastRow();
        QCOMPARE(view.currentIndex(), model.index(9, 1));
        QCOMPARE(copied(), rows({0, 1, 2, 3, 4, 5, 6, 7, 8}));

        // One selected row moves on to the newest.
        click(0, 1);
        list.Add(Rec(8, 0, QTime(13, 1)));
        model.FollowList();
        view.ShowLastRow();
        QCOMPARE(copied(), rows({10}));

        // The empty row of an empty list is nothing to copy.
        list.Clear();
        model.SetRowCount(2);
        click(0, 1);
        QCOMPARE(copied(), QStringLiteral("before"));
    }

    // A week of continuous readings: the seven-digit row numbers fit the number column, in
    // the window's font and in a larger one, beside a value column still in view without a
    // scroll bar; the column grows as the count gains digits and shrinks with a cleared list.
    // A reading wider than its cell keeps its start, the memory mark, and loses its end to
    // "…"; one that fits is drawn whole.
    void cellTextKeepsItsStart_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("whole");
        QTest::newRow("fits") << 400 << true;
        QTest::newRow("too narrow") << 100 << false;
        QTest::newRow("narrower still") << 30 << false;
    }
    void cellTextKeepsItsStart()
    {
        QFETCH(int, width);
        QFETCH(bool, whole);
        const QFontMetrics metrics(ArialFont(11));
        const QString text = QStringLiteral("M0 12345.67  lx - 20:05:48");
        const QString shown = FitCellText(text, metrics, width);
        QVERIFY(metrics.horizontalAdvance(shown) <= width);
        if (whole) {
            QCOMPARE(shown, text);
        } else {
            QVERIFY2(shown.startsWith(QStringLiteral("M")), qPrintable(shown));
            QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
            QVERIFY(text.startsWith(shown.chopped(1)));
        }
    }

    void numberColumnFitsSevenDigits_data()
    {
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("the window's font") << 11;
        QTest::newRow("a larger font") << 20;
    }
    void numberColumnFitsSevenDigits()
    {
        QFETCH(int, pixelSize);
        tMeasList list;
        tValTableModel model(list);
        TValTableView view;
        view.setFont(ArialFont(pixelSize));
        view.setModel(&model);
        view.setColumnWidth(0, 40); // as the window asks for them
        view.setColumnWidth(1, 137);
        view.resize(201, 377);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.columnWidth(0), 40);

        const int64_t start = QDateTime(QDate(2024, 5, 17), QTime(8, 0)).toMSecsSinceEpoch();
        const auto fill = [&](int count) {
            for (int i = list.Count(); i < count; ++i)
                list.Add(float(i % 1000) + 0.25f, 0, start + i * 500LL, tReadingSource::Continuous);
            model.FollowList();
            view.ShowLastRow();
        };
        const QFontMetrics metrics = view.viewport()->fontMetrics();
        const int margins = 2 * TValTableView::kTextMargin;
        const auto numberFits = [&](int digits) {
            const int width = view.visualRect(model.index(model.rowCount() - 1, 0)).width();
            for (char16_t digit = u'0'; digit <= u'9'; ++digit)
                if (metrics.horizontalAdvance(QString(digits, QChar(digit))) + margins > width)
                    return false;
            return true;
        };

        fill(123456);
        QVERIFY(numberFits(6));
        fill(1234567);
        const QString last = model.data(model.index(model.rowCount() - 1, 0)).toString();
        QCOMPARE(last, QStringLiteral("1234567"));
        QVERIFY(numberFits(7));
        const QRect number = view.visualRect(model.index(model.rowCount() - 1, 0));
        const QRect value = view.visualRect(model.index(model.rowCount() - 1, 1));
        QVERIFY(view.viewport()->rect().contains(number));
        QVERIFY(view.viewport()->rect().contains(value));
        QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
        if (pixelSize == 11) {
            // The value column still holds a reading of the week.
            const QString text = model.data(model.index(model.rowCount() - 1, 1)).toString();
            QVERIFY(metrics.horizontalAdvance(text) + margins <= value.width());
        }

        list.Clear();
        model.SetRowCount(2);
        QCOMPARE(view.columnWidth(0), 40);
        QCOMPARE(view.columnWidth(1), 137);
    }
};

QTEST_MAIN(TestValTable)
#include "test_valtable.moc"
