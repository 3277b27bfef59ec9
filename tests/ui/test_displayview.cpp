#include <QtTest>

class tdisplayviewTest : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(tdisplayviewTest)
#include "test_displayview.moc"
