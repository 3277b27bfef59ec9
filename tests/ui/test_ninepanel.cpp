// The nine-point result panel: its layout at the design size and larger, the lines that keep
// their room, what assistive technology reads of it, and the numbers in the chosen language.
#include "ui/ninepanel.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

namespace {

// The default locale, which the chosen language sets, for one test.
struct tDefaultLocale {
    QLocale Before;
    explicit tDefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~tDefaultLocale() { QLocale::setDefault(Before); }
};

// 190 .. 220 cd/m² on white; black 0 gives the contrast in words.
const tNineResult kResult = NineResultOf({190, 200, 210, 180, 200, 220, 195, 205, 200}, 0, 2);

QTableWidget* Points(TNineResultPanel& panel)
{
    return panel.findChild<QTableWidget*>(QStringLiteral("NinePoints"));
}

QWidget* Part(TNineResultPanel& panel, const char* name)
{
    return panel.findChild<QWidget*>(QString::fromLatin1(name));
}

} // namespace

class TestNinePanel : public QObject {
    Q_OBJECT
private slots:
    void layoutAtTwoSizes();
    void notesMoveNothing();
    void readByAssistiveTechnology();
    void numbersOfTheChosenLanguage_data();
    void numbersOfTheChosenLanguage();
};

// The design size is the least, and all of it shows there; a larger panel gives its room to
// the tables, while the buttons keep their height.
void TestNinePanel::layoutAtTwoSizes()
{
    TNineResultPanel panel;
    panel.ShowResult(kResult, u'.');
    QCOMPARE(panel.minimumSize(), TNineResultPanel::DesignSize());
    QVERIFY(panel.minimumSizeHint().width() <= TNineResultPanel::DesignSize().width());
    QVERIFY(panel.minimumSizeHint().height() <= TNineResultPanel::DesignSize().height());

    panel.resize(TNineResultPanel::DesignSize());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const auto inside = [&](const char* name) {
        QWidget* w = Part(panel, name);
        return panel.rect().contains(w->geometry()) && w->width() > 0 && w->height() > 0;
    };
    for (const char* name : {"NineTitle", "NinePoints", "LminValue", "ContrastValue",
                             "ContrastWords", "NineNote", "CopyBtn", "CloseBtn"})
        QVERIFY2(inside(name), name);
    // Every figure's text fits its label.
    for (QLabel* label : panel.findChildren<QLabel*>())
        if (!label->text().isEmpty() && label->objectName() != QLatin1String("NineNote"))
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
    const QSize table = Points(panel)->size();
    const int buttonHeight = Part(panel, "CopyBtn")->height();

    panel.resize(TNineResultPanel::DesignSize() * 3 / 2);
    QVERIFY(Points(panel)->width() > table.width());
    QVERIFY(Points(panel)->height() > table.height());
    QCOMPARE(Part(panel, "CopyBtn")->height(), buttonHeight);
    // The grid's cells share the table's room.
    const QTableWidget* points = Points(panel);
    QVERIFY(points->rowHeight(0) > table.height() / 4);
    QCOMPARE(points->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(points->verticalScrollBar()->maximum(), 0);
}

// A note, a long one, and a result without the contrast in words move nothing.
void TestNinePanel::notesMoveNothing()
{
    TNineResultPanel panel;
    panel.ShowResult(kResult, u'.');
    panel.resize(TNineResultPanel::DesignSize());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const auto places = [&] {
        QList<QRect> rects;
        for (QWidget* w : panel.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            rects << w->geometry();
        return rects;
    };
    const QList<QRect> before = places();
    const QString path = QStringLiteral("/home/someone/") + QString(300, u'x') + ".csv";
    panel.SetNote(path);
    QApplication::processEvents();
    QCOMPARE(places(), before);
    auto* note = static_cast<QLabel*>(Part(panel, "NineNote"));
    QVERIFY(note->text().size() < path.size()); // shortened in the middle
    QVERIFY(note->text().startsWith(QStringLiteral("/home/someone/")));
    QCOMPARE(note->toolTip(), path);

    panel.ShowResult(NineResultOf({1, 1, 1, 1, 1, 1, 1, 1, 1}, 0.5f, 2), u'.');
    QApplication::processEvents();
    QVERIFY(static_cast<QLabel*>(Part(panel, "ContrastWords"))->text().isEmpty());
    QCOMPARE(places(), before);
}

void TestNinePanel::readByAssistiveTechnology()
{
    TNineResultPanel panel;
    panel.ShowResult(kResult, u'.');
    panel.show();

    // The grid as a table whose cells have the percentages as headers.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(Points(panel));
    QVERIFY(table && table->tableInterface());
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Neun-Punkte-Messung"));
    QVERIFY(!table->text(QAccessible::Description).isEmpty());
    QCOMPARE(table->tableInterface()->rowCount(), 3);
    QCOMPARE(table->tableInterface()->columnCount(), 3);
    QAccessibleInterface* cell = table->tableInterface()->cellAt(1, 2);
    QVERIFY(cell && cell->tableCellInterface());
    QCOMPARE(cell->text(QAccessible::Name), QString::fromUtf8("220.00 cd/m²"));
    const QList<QAccessibleInterface*> column = cell->tableCellInterface()->columnHeaderCells();
    const QList<QAccessibleInterface*> row = cell->tableCellInterface()->rowHeaderCells();
    QCOMPARE(column.size(), 1);
    QCOMPARE(row.size(), 1);
    QCOMPARE(column[0]->text(QAccessible::Name), QStringLiteral("90 %"));
    QCOMPARE(row[0]->text(QAccessible::Name), QStringLiteral("50 %"));

    // Every text on the panel is a label a screen reader reads, a figure's value together
    // with its name.
    for (QLabel* label : panel.findChildren<QLabel*>()) {
        QAccessibleInterface* text = QAccessible::queryAccessibleInterface(label);
        QVERIFY(text);
        QCOMPARE(text->text(QAccessible::Name), label->text());
    }
    QAccessibleInterface* lmin = QAccessible::queryAccessibleInterface(Part(panel, "LminValue"));
    QCOMPARE(lmin->text(QAccessible::Name), QString::fromUtf8("180.00 cd/m²"));
    QCOMPARE(lmin->text(QAccessible::Description), QStringLiteral("Lmin"));
    for (QPushButton* button : panel.findChildren<QPushButton*>())
        QVERIFY(!QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name).isEmpty());
}

void TestNinePanel::numbersOfTheChosenLanguage_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("lmin");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                            << QString::fromUtf8("180,00 cd/m²");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                             << QString::fromUtf8("180.00 cd/m²");
    QTest::newRow("French") << QLocale(QLocale::French, QLocale::France)
                            << QString::fromUtf8("180,00 cd/m²");
}

// The language chosen in the program decides, not the system's: the default locale.
void TestNinePanel::numbersOfTheChosenLanguage()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, lmin);
    const tDefaultLocale chosen(locale);
    TNineResultPanel panel;
    panel.ShowResult(kResult, NineDecimalPoint());
    QCOMPARE(static_cast<QLabel*>(Part(panel, "LminValue"))->text(), lmin);
    const QString number = lmin.section(u' ', 0, 0);
    QVERIFY(NineClipboardText(kResult, NineDecimalPoint()).contains(u'\t' + number + u'\t'));
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A system in English, against which the chosen language must show.
    qputenv("LANG", "en_US.UTF-8");
    QApplication app(argc, argv);
    TestNinePanel test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_ninepanel.moc"
