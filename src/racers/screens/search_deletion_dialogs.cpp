#include "racers/screens/search_deletion_dialogs.h"

#include "app/app.h"
#include "common/leading_number.h"
#include "common/screens/form_names.h"
#include "common/screens/notice.h"
#include "common/screens/platform.h"
#include "common/screens/widgets.h"
#include "db/record_set.h"
#include "racers/racer_table.h"
#include "racers/screens/data_control.h"
#include "racers/screens/import_windows.h"
#include "racers/table_read.h"

namespace {
constexpr int kSpace = 32;
constexpr int kEnter = 13;
constexpr float kHighestTouban = 9999;
const QString kTitle = QStringLiteral("Lunoreth");
const QString kNoMatch = QStringLiteral("一致する選手が、見つかりません。");
const QString kOneNotDeleted =
    QStringLiteral("この選手を削除できませんでした。選手の表は変わっていません。[Ban.mdb]：");
const QString kNotSearched = QStringLiteral("選手を探せませんでした");
} // namespace

SearchDialog::SearchDialog(App& app) : Screen(app, forms::kSearch)
{
    setWindowTitle(QStringLiteral("検索"));
    placeWindow(3555, 3675, 6105, 2625);
    setBackground(this, colours::blue);
    makeLabel(this, QStringLiteral("Label1"), QStringLiteral("登番を入力して下さい"), 480, 240, 3255, 375,
              colours::darkRed, colours::lightOrange, 14.25);
    m_box = makeTextBox(this, QStringLiteral("txtTou"), 840, 960, 3495, 630, colours::black, colours::lightCyan, 26.25);
    m_box->onKeyPress = [this](int code) { return findRacer(code); };
    m_box->swallowsControlKeys = true;
    connect(m_box, &QLineEdit::textChanged, this, &SearchDialog::searchBoxChanged);
    auto* end = makeButton(this, QStringLiteral("Command1"), QStringLiteral("END(&X)"), 4560, 1920, 1215, 495);
    connect(end, &QPushButton::clicked, this, [this] { this->app().endProgram(); });
    setTabOrder(m_box, end);
    // The dialog has no cancel button; its frame's close leaves it as Enter does, without the search.
    setFrameClose([this] { this->app().hide(objectName()); });
}

void SearchDialog::setUp()
{
    if (!m_opened) {
        m_opened = true;
        App::focus(m_box);
    }
    m_box->clear();
    searchBoxChanged(); // an empty box that was empty already still sets the number to 0
}

void SearchDialog::searchBoxChanged()
{
    float& touban = app().state.searchTouban;
    touban = float(leadingNumber(m_box->text()));
    if (touban > kHighestTouban)
        m_box->clear();
}

bool SearchDialog::findRacer(int code)
{
    RecordSet* main = app().mainRecordSet();
    // A key moves MAIN to its first racer among the rows held; only Enter reads the file, so that
    // typing never waits on a file another program holds. A row being typed into on MAIN is not
    // moved off here: that would store it.
    if (main && !main->isPending())
        main->moveFirst();
    if (code == kSpace) {
        m_box->clear();
        return true;
    }
    if (code == kEnter) {
        seekRacer(main);
        app().hide(objectName());
        return true;
    }
    return code < '.' || code > '9';
}

void SearchDialog::seekRacer(RecordSet* main)
{
    // No main screen matches nothing.
    if (!main) {
        app().platform().messageBox(kTitle, kNoMatch);
        return;
    }
    // What was typed on MAIN is stored before the table is read; a refusal is told there.
    if (main->isPending() && !app().storeTyped(forms::kMainRacer))
        return;
    if (main->isPending())
        main->cancelUpdate();
    // A file that cannot be read is told as such, never as a racer not found; MAIN keeps the
    // rows it read last.
    const FailureReason notRead = rereadKeepingRows(*main);
    if (notRead != FailureReason::None) {
        main->moveFirst();
        app().platform().messageBox(kTitle, tableNotReadText(*main, kNotSearched, notRead));
        return;
    }
    main->moveFirst();
    // After a miss (an empty table too) MAIN keeps showing its first racer.
    if (!main->seek(app().state.searchTouban))
        app().platform().messageBox(kTitle, kNoMatch);
}

DeletionDialog::DeletionDialog(App& app, Kind kind)
    : Screen(app, kind == Kind::One ? forms::kDeleteOne : forms::kDeleteAll,
             kind == Kind::One ? Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                               : Qt::Tool | Qt::FramelessWindowHint),
      m_kind(kind)
{
    if (kind == Kind::One) {
        setWindowTitle(QStringLiteral("ひとつ削除"));
        placeWindow(3480, 3315, 5625, 3525);
    } else {
        setWindowTitle(QStringLiteral("AllClear"));
        placeWindow(3525, 3345, 5625, 3525);
    }
    setFixedSize(size());
    setBackground(this, colours::blue);
    makeLabel(this, QStringLiteral("Label3"), QStringLiteral("データ をクリア は YESをクリック"), 480, 120, 4575, 375,
              colours::red, colours::lightOrange, 14.25);
    makeLabel(this, QStringLiteral("Label4"), QStringLiteral("中止は NOをクリック"), 480, 600, 4455, 375,
              colours::green, colours::lightOrange, 14.25);
    if (kind == Kind::One)
        makeLabel(this, QStringLiteral("Label5"), QStringLiteral("　表示データをひとつ削除します"), 360, 1200, 4215,
                  375, colours::yellow, colours::darkOrange, 14.25);
    else
        makeLabel(this, QStringLiteral("Label5"), QStringLiteral("全てをクリアー"), 120, 1080, 2895, 615,
                  colours::yellow, colours::red, 26.25);
    makeLabel(this, QStringLiteral("Label1"), QStringLiteral(" "), 360, 1800, 2175, 1455, colours::black, colours::red);
    makeRectangle(this, QStringLiteral("Label2"), 3000, 1800, 2175, 1455, colours::green);
    m_yes = makeButton(this, QStringLiteral("Command1"), QStringLiteral("YES(&Y)"), 840, 2160, 1335, 735);
    auto* no = makeButton(this, QStringLiteral("Command2"), QStringLiteral("NO(&N)"), 3480, 2160, 1335, 735);
    setTabOrder(m_yes, no);
    connect(m_yes, &QPushButton::clicked, this, &DeletionDialog::confirm);
    connect(no, &QPushButton::clicked, this, [this] { this->app().hide(objectName()); });
    setFrameClose(no);
}

void DeletionDialog::setUp()
{
    if (m_kind == Kind::All)
        repaint();
    if (!m_opened) {
        m_opened = true;
        App::focus(m_yes);
    }
}

void DeletionDialog::confirm()
{
    RecordSet* main = app().mainRecordSet();
    if (!main) {
        // MAIN is gone: there is nothing to delete from, and nothing to say it on.
        app().close(objectName());
        return;
    }
    if (m_kind == Kind::One) {
        // With no row shown nothing is deleted; a new row being typed is dropped, not stored.
        const bool stored = main->hasCurrent() && main->mode() != RecordSet::Mode::AddNew;
        if (stored && !main->deleteCurrent()) {
            const FailureReason reason = tableFailureReason(*main);
            app().hide(objectName());
            tellNotDeleted(*main, kOneNotDeleted + reasonText(reason), reason);
            return;
        }
        if (main->isPending())
            main->cancelUpdate();
        main->moveFirst();
        app().hide(objectName());
        return;
    }
    // One transaction: when it cannot begin (another program holds the file) nothing is
    // deleted, rather than some rows, each after a wait for the lock. A table of another shape
    // is refused as the import and the sort refuse it, and a delete the table refuses undoes
    // the others.
    main->beginBatch();
    bool emptied = main->batchActive() && main->checkShape();
    if (emptied) {
        main->reread(); // under the write lock, so that every row of the file is met
        emptied = emptyRacerTable(*main);
        if (!emptied)
            main->abandonBatch();
    }
    const bool deleted = main->commitBatch() && emptied;
    app().hide(objectName());
    if (!deleted) {
        const FailureReason reason = tableFailureReason(*main);
        tellNotDeleted(*main, tableUnchangedMessage(TableStep::DeleteAll, tableFailureText(*main)), reason);
    }
}

// Form32 with its beep, as after a failed import or sort. MAIN shows the table as the file holds
// it; while another program holds the file, the rows it read last, which nothing here changed
// (a read would only wait on the lock a second time).
void DeletionDialog::tellNotDeleted(RecordSet& main, const QString& message, FailureReason reason)
{
    if (reason != FailureReason::InUse)
        rereadKeepingRows(main);
    if (m_kind == Kind::All)
        main.moveLast();
    if (auto* notice = qobject_cast<Notice*>(app().open(forms::kTableUnchangedNotice)))
        notice->setMessage(message);
}
