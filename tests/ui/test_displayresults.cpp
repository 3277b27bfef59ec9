#include <QtTest>

class tdisplayresultsTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(tdisplayresultsTest)
#include "test_displayresults.moc"
