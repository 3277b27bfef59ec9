// The results of a display measurement as a window of its own: the record, then a tab per
// test with its curve or map and its table of figures and verdicts; copy to the clipboard,
// save as CSV, save the PDF report. It keeps its own copy of the run, so that the test
// picture may measure again or close meanwhile.
#pragma once

#include "measuring/displayrun.h"

#include <QWidget>
#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;
enum class tDisplayChart : uint8_t;

class TDisplayResultsForm : public QWidget {
    Q_OBJECT
public:
    TDisplayResultsForm(const tDisplayRun& run, const tDisplayRecord& record,
                        QWidget* parent = nullptr);
    ~TDisplayResultsForm() override;

    const tDisplayRun& Run() const { return FRun; }
    const tDisplayRecord& Record() const { return FRecord; }

    // Where to save: the path chosen for the file type ("csv" or "pdf"), or empty when
    // cancelled. Tests put their own answer in place of the file dialog.
    using tChooseFile = std::function<QString(QWidget* parent, const QString& suffix)>;
    void SetFileChooser(tChooseFile choose) { FChoose = std::move(choose); }

    // The tabs, one per test measured, in the order of the tests.
    QTabWidget* Tabs() const;
    // The chart shown, or nullptr when its test (or the 50 % pass) was not measured.
    QLabel* Chart(tDisplayChart chart) const;
    // The warning that a step was measured before the warm-up was stable; hidden otherwise.
    QLabel* ColdLabel() const;
    // What copying or saving did.
    QLabel* NoteLabel() const;
    QPushButton* CopyBtn() const;
    QPushButton* CsvBtn() const;
    QPushButton* PdfBtn() const;
    QPushButton* CloseBtn() const;

private:
    void CopyBtnclick();
    void CsvBtnclick();
    void PdfBtnclick();
    void CreateRecord();
    void CreateTabs();
    QWidget* WarmUpPage();
    QWidget* GreyPage();
    QWidget* UniformityPage();
    QWidget* ContrastPage();
    QString ChooseFile(const QString& suffix);
    void SaveTo(const QString& path, const QByteArray& bytes);
    void SetNote(const QString& text);

    struct tControls;
    tControls* F = nullptr;
    tDisplayRun FRun;
    tDisplayRecord FRecord;
    tChooseFile FChoose;
};

// Shows the results as a window of their own beside the main window, on top of the test
// picture; it deletes itself when closed.
TDisplayResultsForm* ShowDisplayResults(const tDisplayRun& run, const tDisplayRecord& record,
                                        QWidget* parent);
