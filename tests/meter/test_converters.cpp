#include <QtTest>

class tconvertersTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(tconvertersTest)
#include "test_converters.moc"
