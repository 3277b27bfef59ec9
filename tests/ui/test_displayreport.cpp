#include <QtTest>

class tdisplayreportTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(tdisplayreportTest)
#include "test_displayreport.moc"
