#include <QtTest>

class tsimdisplayTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(tsimdisplayTest)
#include "test_simdisplay.moc"
