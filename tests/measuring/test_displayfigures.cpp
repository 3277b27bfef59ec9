#include <QtTest>

class tdisplayfiguresTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(tdisplayfiguresTest)
#include "test_displayfigures.moc"
