// "Tageslichtquotient": the daylight factor of the run over time, as a chart and as a table
// a screen reader reads, with the inside and outside illuminances it was made of. Follows the
// run while it is open; copying puts the table on the clipboard.
#pragma once

#include "measuring/daylight.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QChartView;
class QDateTimeAxis;
class QLabel;
class QLineSeries;
class QTableView;
class QTimer;
class QValueAxis;
class TRoundButton;
class tDaylightRun;

// "D = 2,31 %"; "D = –" for a pair without a factor.
QString DaylightFactorText(const std::optional<double>& factor);
// Pairing a long run anew takes longer as it grows: the next showing waits in proportion to
// what the last one took (at least half a second), so that the window's share of time stays
// small.
void PaceDaylightShowing(QTimer& timer, qint64 tookMs);

// The run's points as rows: time, E inside, E outside (lx), D (%).
class tDaylightTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void SetPoints(std::vector<tDaylightPoint> points);
    const std::vector<tDaylightPoint>& Points() const { return FPoints; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The cell's text as shown, and the whole table as tab-separated lines with a header.
    QString Text(int row, int column) const;
    QString TableText() const;

private:
    std::vector<tDaylightPoint> FPoints;
};

class TDaylightForm : public QWidget {
    Q_OBJECT
public:
    // The run outlives the window.
    explicit TDaylightForm(tDaylightRun& run, QWidget* parent = nullptr);

    const tDaylightTableModel& Table() const { return *FModel; }
    // The desktop's save dialog for "Speichern …" (the path chosen, or empty); tests put
    // their own in place.
    using tChooseFile = std::function<QString(QWidget* parent)>;
    void SetFileChooser(tChooseFile choose) { FChoose = std::move(choose); }
    QLineSeries* Series() const { return FSeries; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Coalesces the run's changes (PaceDaylightShowing), and only while the window shows.
    void RunChanged();
    void Refresh();
    void SaveBtnclick();

    tDaylightRun& FRun;
    tChooseFile FChoose;
    QTimer* FTimer;
    tDaylightTableModel* FModel;
    QLabel* NowLabel;
    QChartView* FChartView;
    QLineSeries* FSeries;
    QDateTimeAxis* FTimeAxis;
    QValueAxis* FFactorAxis;
    QTableView* DaylightTable;
    TRoundButton* CopyBtn;
    TRoundButton* SaveBtn;
    TRoundButton* CloseBtn;
};
