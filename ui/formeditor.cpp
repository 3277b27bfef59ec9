// The form editor. Row r of the table is row r of both translation lists, which were
// collected from the same window; the tab says whether captions or hints are shown.
#include "ui/formeditor.h"

#include "i18n/dialogtool.h"
#include "i18n/msgboxes.h"
#include "ui/editgrid.h"
#include "ui/editorbuttons.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Column indices of the table. Only the destination column can be edited, and only in rows the
// destination list allows; the item column is drawn sunken.
constexpr int kOriginColumn = 0;
constexpr int kDestColumn = 1;
constexpr int kItemColumn = 2;

// Purple plain-text label for the file names and the form section, so any markup characters in
// them show as typed.
QLabel* PurpleLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(128, 0, 128));
    label->setPalette(palette);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Centres the widget in the primary screen's available area from its current size, so it must
// follow resize; without a primary screen nothing moves. Example: area 0,0 1920x1040 and a 500x270
// dialog give 710,385.
void CentreOnScreen(QWidget* w)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        w->move(area.x() + (area.width() - w->width()) / 2,
                area.y() + (area.height() - w->height()) / 2);
    }
}

} // namespace

TTranslatorSimpleDlg::TTranslatorSimpleDlg()
{
    setObjectName(QStringLiteral("TranslatorSimpleDlg"));
    setWindowTitle(QStringLiteral("Translation"));
    // No close box: the editor is left through "OK" or "abort".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* origin = new QLabel(QStringLiteral("origin :"), this);
    FOriginLabel = PurpleLabel(this);
    auto* editing = new QLabel(QStringLiteral("editing :"), this);
    FFormLabel = PurpleLabel(this);
    FDestLabel = PurpleLabel(this);
    auto* top = new QGridLayout;
    top->addWidget(origin, 0, 0);
    top->addWidget(FOriginLabel, 0, 1, 1, 2);
    top->addWidget(editing, 1, 0);
    top->addWidget(FFormLabel, 1, 1);
    top->addWidget(FDestLabel, 1, 2);
    top->setColumnStretch(2, 1);

    TabSet = new QTabBar(this);
    TabSet->setObjectName(QStringLiteral("TabSet"));
    TabSet->addTab(QStringLiteral("caption text"));
    TabSet->addTab(QStringLiteral("hint text"));
    TabSet->setExpanding(false);
    connect(TabSet, &QTabBar::currentChanged, this, &TTranslatorSimpleDlg::TabSetChange);

    Grid = new TEditGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColumnCount(3);
    Grid->setHorizontalHeaderLabels(
        {QStringLiteral("Origin"), QStringLiteral("Destination"), QStringLiteral("Item")});
    Grid->SetMaxLength(100);
    Grid->SetSunkenColumn(kItemColumn);
    Grid->setColumnWidth(kOriginColumn, 170);
    Grid->setColumnWidth(kDestColumn, 170);
    Grid->horizontalHeader()->setStretchLastSection(true);
    QPalette cyan = Grid->palette();
    cyan.setColor(QPalette::Base, QColor(224, 255, 255));
    Grid->setPalette(cyan);
    connect(Grid, &QTableWidget::itemChanged, this, &TTranslatorSimpleDlg::GridItemChanged);
    connect(Grid, &QTableWidget::currentCellChanged, this,
            &TTranslatorSimpleDlg::GridCurrentCellChanged);

    const tEditorButtons buttons = MakeEditorButtons(this, [this] { OkBtnClick(); });
    OkBtn = buttons.Ok;
    AbortBtn = buttons.Abort;

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(TabSet);
    layout->addWidget(Grid, 1);
    layout->addStretch(0);
    layout->addLayout(buttons.Row);

    // The size has to be set before centring, since CentreOnScreen reads width() and height().
    resize(500, 270);
    CentreOnScreen(this);
}

TTranslatorSimpleDlg::~TTranslatorSimpleDlg() = default;

void TTranslatorSimpleDlg::Prepare(QWidget* form, const QString& originFile,
                                   const QString& destFile)
{
    // FForm is a QPointer, so it turns null if the window is destroyed while the editor is open;
    // Store then returns false.
    FForm = form;
    FOriginFile = originFile;
    FDestFile = destFile;
    FOriginList = std::make_unique<TTransList>();
    FDestList = std::make_unique<TTransList>();

    // Both lists are collected from the same live window, once after translating it from each
    // file, so row r names the same item in both. The window is left showing the destination
    // texts.
    TranslateForm(1, FOriginFile, FForm);
    FOriginList->Collect(FForm);
    TranslateForm(1, FDestFile, FForm);
    FDestList->Collect(FForm);

    TabSetChange(kCaptionTab); // stores once
}

bool TTranslatorSimpleDlg::Store()
{
    if (!FDestList || !FForm) return false;
    // The order matters: the edited list goes into the window first, the file section is written
    // from the window, and re-translating then makes the window show exactly what the file now
    // holds.
    FDestList->Apply();
    WriteFormTexts(FDestFile, FForm);
    TranslateForm(1, FDestFile, FForm);
    return true;
}

void TTranslatorSimpleDlg::ShowTexts()
{
    FOriginLabel->setText(FOriginFile);
    FFormLabel->setText(FormSection(FForm));
    FDestLabel->setText(FDestFile);

    // While FFilling is set, GridItemChanged and GridCurrentCellChanged ignore the signals that
    // setItem and setCurrentCell raise.
    FFilling = true;
    // The open editor is closed before the rows are replaced, so its text cannot land in a new
    // item.
    Grid->EndEdit();
    Grid->setCurrentCell(-1, -1);
    const int rows = FOriginList ? FOriginList->Count() : 0;
    Grid->setRowCount(rows);
    const QColor buttonFace = palette().color(QPalette::Button);
    const bool captions = FTab == kCaptionTab;
    int firstEditable = -1;
    for (int r = 0; r < rows; ++r) {
        const TTransObj* origin = FOriginList->Items(r);
        const TTransObj* dest = FDestList ? FDestList->Items(r) : nullptr;
        // With no destination list every row is read-only and its destination cell stays empty.
        const bool editable =
            FDestList && (captions ? FDestList->CaptionEditable(r) : FDestList->HintEditable(r));
        if (editable && firstEditable < 0) firstEditable = r;

        auto* originItem = new QTableWidgetItem(captions ? origin->Caption : origin->Hint);
        originItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        originItem->setBackground(buttonFace);
        Grid->setItem(r, kOriginColumn, originItem);

        auto* destItem =
            new QTableWidgetItem(dest ? (captions ? dest->Caption : dest->Hint) : QString());
        destItem->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                    : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (!editable) destItem->setBackground(buttonFace);
        Grid->setItem(r, kDestColumn, destItem);

        auto* nameItem = new QTableWidgetItem(origin->Name);
        nameItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        Grid->setItem(r, kItemColumn, nameItem);
    }
    Grid->setVisible(rows > 0);
    // The cursor starts on the first editable destination cell, or on row 0 when no row is
    // editable.
    if (rows > 0) Grid->GoTo(std::max(firstEditable, 0), kDestColumn);
    FFilling = false;
}

// The click alone does not switch: the edit in progress is kept, the texts are stored under
// the new tab, and only then does the tab set show it.
void TTranslatorSimpleDlg::TabSetChange(int index)
{
    // setCurrentIndex below raises currentChanged again; FSettingTab makes that nested call return
    // at once.
    if (FSettingTab) return;
    Grid->EndEdit();
    FTab = index;
    // If Store fails because the window is gone, the table keeps its old texts but the tab still
    // switches.
    if (Store()) ShowTexts();
    FSettingTab = true;
    TabSet->setCurrentIndex(FTab);
    FSettingTab = false;
}

void TTranslatorSimpleDlg::OkBtnClick()
{
    Grid->EndEdit();
    // The flag is set before accept so that done stores once more and frees both lists. It is
    // cleared again when Store fails, and the dialog stays open.
    FClosingByOk = true;
    if (Store())
        accept();
    else
        FClosingByOk = false;
}

void TTranslatorSimpleDlg::done(int result)
{
    if (FClosingByOk) {
        // Through reject the flag stays false, so closing by abort or Esc writes nothing.
        Store();
        FOriginList.reset();
        FDestList.reset();
    }
    QDialog::done(result);
}

void TTranslatorSimpleDlg::reject()
{
    // Only Yes closes the editor; No and Cancel keep it open.
    if (CenteredYesNoCancelBox(QStringLiteral("exit without saving changes ?")) == mrYes)
        QDialog::reject();
}

// Typing changes the destination list only; the window follows when the cell is left.
void TTranslatorSimpleDlg::GridItemChanged(QTableWidgetItem* item)
{
    // Only the destination column matters here. Changes made by the program while filling the
    // table are skipped.
    if (FFilling || !item || item->column() != kDestColumn || !FDestList) return;
    TTransObj* dest = FDestList->Items(item->row());
    if (!dest) return;
    // The text goes to the caption or the hint, depending on the tab, and only if that field is
    // editable for the row.
    if (FTab == kCaptionTab && dest->CaptionEditable)
        dest->Caption = item->text();
    else if (FTab == kHintTab && dest->HintEditable)
        dest->Hint = item->text();
}

void TTranslatorSimpleDlg::GridCurrentCellChanged(int, int, int, int)
{
    // Leaving a cell applies the list to the window, so the translator sees the change in place;
    // nothing is written to the file here.
    if (FFilling || !FDestList) return;
    FDestList->Apply();
}

void OpenFormEditor(QWidget* form, const QString& originFile, const QString& destFile)
{
    if (!form || RefusedForEditing(destFile)) return; // saving would destroy what was not read
    // The editor lives on the stack: exec blocks until it closes, and it is destroyed on return.
    TTranslatorSimpleDlg editor;
    editor.Prepare(form, originFile, destFile);
    editor.exec();
}
