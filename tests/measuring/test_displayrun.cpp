#include <QtTest>

class tdisplayrunTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(tdisplayrunTest)
#include "test_displayrun.moc"
