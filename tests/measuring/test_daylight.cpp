#include <QtTest>

class tdaylightTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(tdaylightTest)
#include "test_daylight.moc"
