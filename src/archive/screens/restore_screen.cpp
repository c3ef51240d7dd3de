/*
 * Lets the user browse to a saved race day and restore it, and reports any failure through the
 * restore notice. setFolderPath rebuilds the whole tree on each move: the chain of folders down to
 * the current one, then its sub-folders, each item holding its own path, which a double-click
 * passes back into setFolderPath. The path box shows the current folder, and its textChanged
 * signal copies the text into app().state.restoreSource, which restoreDay passes to the restore.
 * After a failure restoreDay fills the notice from noticeMessage and failureText; after a success
 * it puts the done label in the restore box's place.
 */
#include "archive/screens/restore_screen.h"

#include "app/app.h"
#include "archive/restore_day.h"
#include "archive/screens/restore_notice.h"
#include "common/paths.h"
#include "common/screens/form_names.h"
#include "common/screens/platform.h"
#include "common/screens/widgets.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>

namespace {
// The role under which every list item keeps its cleaned absolute path, read back by the
// double-click handler.
constexpr int kPathRole = Qt::UserRole + 1;
} // namespace

RestoreScreen::RestoreScreen(App& app) : Screen(app, forms::kRestore)
{
    setWindowTitle(QStringLiteral("HDDから戻す"));
    placeWindow(60, 330, 11910, 8205);
    setBackground(this, colours::blue);

    using namespace colours;
    const Qt::Alignment centred = Qt::AlignCenter;
    auto* end = makeButton(this, "Command1", QStringLiteral("END(&X)"), 9960, 7200, 1455, 615, 15.75);
    makeLabel(this, "Label2", QStringLiteral("戻すフォルダを [ダブルクリック] して下さい"), 240, 240, 5655, 375, black,
              orange, 14.25, centred);
    m_hint =
        makeLabel(this, "Label4", QStringLiteral("[レースOO.OO.OO]が表示されるまでダブルクリックを繰り返してください"),
                  240, 720, 4695, 615, yellow, darkRed);

    // The folder list: the folders from the top of the path down to the current one, then the
    // current folder's sub-folders. A click selects, a double-click opens.
    m_folders = new QStandardItemModel(this);
    m_list = new QTreeView(this);
    m_list->setObjectName("Dir1");
    m_list->setModel(m_folders);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setExpandsOnDoubleClick(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFont(jpFont(14.25));
    setColours(m_list, black, lightOrange);
    placeTwips(m_list, 240, 1560, 9015, 3135);

    makeLabel(this, "Label3", QStringLiteral("下記のレースデータを[保存場所]から戻します"), 240, 4800, 6015, 375, black,
              orange);
    m_pathBox = makeTextBox(this, "Text1", 240, 5280, 10335, 615, black, green, 18, Qt::AlignLeft | Qt::AlignVCenter);
    m_pickedHint = makeLabel(this, "Label1", QStringLiteral("戻すデータが上で[OK]なら下の[BOX]をクリックして下さい"),
                             240, 6000, 7575, 375, white, red, 14.25, centred);
    m_restoreBox = makeClickableLabel(
        this, "Label6",
        QStringLiteral("過去のデータを戻し使用可能にします　（現在のデータは消去されますので注意！！！）"), 1200, 6600,
        2655, 1455, yellow, green, 12);
    // Placed at the restore box's position; restoreDay shows it in that box's place after a
    // success.
    m_restored = makeLabel(this, "Label7",
                           QStringLiteral("上で表示された         [データ]は                使用可能になりました"),
                           1200, 6600, 3375, 975, yellow, red);
    m_frame = makeRectangle(this, "Label5", 7800, 7200, 1935, 735, red);
    m_close = makeButton(this, "Command3", QStringLiteral("閉じる(&C)"), 7920, 7320, 1695, 495);
    // The close button lies inside the red rectangle's area; raising it keeps it drawn above the
    // rectangle.
    m_close->raise();
    m_pickedHint->hide();
    m_restored->hide();
    m_frame->hide();

    setTabOrder(end, m_list);
    setTabOrder(m_list, m_pathBox);
    setTabOrder(m_pathBox, m_close);
    // Lets eventFilter show the red rectangle while the close button has focus.
    m_close->installEventFilter(this);

    connect(m_list, &QAbstractItemView::clicked, this, [this] { m_pickedHint->show(); });
    connect(m_list, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { setFolderPath(index.data(kPathRole).toString()); });
    // textChanged also fires for setText, so each setFolderPath call updates restoreSource as well
    // as anything the user types.
    connect(m_pathBox, &QLineEdit::textChanged, this,
            [this](const QString& text) { this->app().state.restoreSource = text; });
    connect(m_restoreBox, &ClickableLabel::clicked, this, &RestoreScreen::restoreDay);
    // The venue map is opened before this screen closes.
    connect(m_close, &QPushButton::clicked, this, [this] {
        App& a = this->app();
        a.open(forms::kVenueMap);
        a.close(objectName());
    });
    connect(end, &QPushButton::clicked, this, [this] { this->app().endProgram(); });
    setFrameClose(m_close);
}

void RestoreScreen::setUp()
{
    repaint();
    m_frame->hide();
    App::focus(m_close);
    // Every opening starts the list again at the data folder.
    setFolderPath(app().paths.dataFolder());
}

void RestoreScreen::setFolderPath(const QString& path)
{
    // Native separators become '/', the path is made absolute, and cleanPath removes '.', '..' and
    // doubled or trailing separators, so the splitting below sees plain parts.
    m_path = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
    m_folders->clear();

    // The chain of folders down to the current one, each an item under the one above it.
    QStringList parts = m_path.split(u'/', Qt::SkipEmptyParts);
    // A path like "C:/Data/Day1" gives the top "C:/" and the parts Data and Day1; "/home/x" gives
    // the top "/" and the parts home and x.
    QString top = m_path.startsWith(u'/') ? QStringLiteral("/") : parts.takeFirst() + u'/';
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto* item = new QStandardItem(openIcon, QDir::toNativeSeparators(top));
    item->setData(top, kPathRole);
    m_folders->appendRow(item);
    QString walked = top;
    // Each step cleans its join: from "/" the join is "//home", which cleanPath makes "/home", so
    // each item keeps the same path a double-click would produce.
    for (const QString& part : parts) {
        walked = QDir::cleanPath(walked + u'/' + part);
        auto* child = new QStandardItem(openIcon, part);
        child->setData(walked, kPathRole);
        item->appendRow(child);
        item = child;
    }
    QStandardItem* current = item;
    // A folder that is missing or cannot be read simply lists no sub-folders.
    const QStringList subFolders =
        QDir(m_path).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : subFolders) {
        auto* child = new QStandardItem(closedIcon, name);
        child->setData(QDir::cleanPath(m_path + u'/' + name), kPathRole);
        current->appendRow(child);
    }
    // The user cannot expand items, so the whole chain is expanded here; the current folder is
    // then selected and scrolled into view.
    m_list->expandAll();
    m_list->setCurrentIndex(current->index());
    m_list->scrollTo(current->index());

    m_pathBox->setText(Paths::shown(m_path));
}

bool RestoreScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Only focus changes of the close button are looked at; every event still goes on to
    // Screen::eventFilter, whose result is returned.
    if (watched == m_close) {
        if (event->type() == QEvent::FocusIn)
            m_frame->show();
        else if (event->type() == QEvent::FocusOut)
            m_frame->hide();
    }
    return Screen::eventFilter(watched, event);
}

void RestoreScreen::restoreDay()
{
    // The restore lets events run while it works, so a second click on the box would otherwise
    // start a second restore.
    if (m_restoring)
        return;
    m_restoring = true;
    App& app = this->app();
    Platform& platform = app.platform();
    // Running events may destroy this screen; the QPointer tells whether its members can still be
    // touched afterwards.
    QPointer<RestoreScreen> self(this);
    m_hint->show();
    FailureReason reason = FailureReason::None;
    QString concerned;
    const RestoreOutcome outcome = ::restoreDay(
        app.paths, app.state.restoreSource, [&platform] { platform.letEventsRun(); }, &reason, &concerned);
    if (outcome != RestoreOutcome::Restored) {
        // The notice is filled only when open returns a RestoreNotice; otherwise the failure is
        // left unreported.
        if (auto* notice = qobject_cast<RestoreNotice*>(app.open(forms::kRestoreNotice))) {
            const QString message = noticeMessage(outcome, reason, concerned);
            notice->setMessage(message);
            // A special message takes the notice's message area and the reason line is hidden;
            // otherwise the default message stays and failureText fills the reason line, where an
            // empty text hides it.
            notice->setReason(message.isEmpty() ? failureText(outcome, reason) : QString());
        }
        // The flag is reset only while the screen still exists.
        if (self)
            m_restoring = false;
        return;
    }
    if (!self)
        return;
    // After a success the restore box gives way to the done label, and the close button gets the
    // focus.
    m_hint->hide();
    m_restoreBox->hide();
    m_restored->show();
    App::focus(m_close);
    platform.beep();
    m_restoring = false;
}

QString RestoreScreen::noticeMessage(RestoreOutcome outcome, FailureReason reason, const QString& concerned)
{
    const QString nothingChanged = QStringLiteral("戻せませんでした。何も変えていません");
    // These three outcomes name the entry that stopped the restore and add that nothing was
    // changed.
    switch (outcome) {
    case RestoreOutcome::LiveNotAFile:
        return QStringLiteral("今の[%1]はふつうのファイルではないので、").arg(concerned) + nothingChanged;
    case RestoreOutcome::RecordInTheWay:
        return QStringLiteral("[%1]の名前にこのプログラムの記録ではないものがあるので、").arg(concerned) +
               nothingChanged;
    case RestoreOutcome::HeldAside:
        return QStringLiteral("確かめられなかった戻しの記録[%1]が前の写しを指しているので、").arg(concerned) +
               nothingChanged;
    default:
        break;
    }
    // Apart from those three outcomes, only a file held by another program gets a message of its
    // own; an empty result leaves the notice asking for a day folder.
    if (reason != FailureReason::InUse)
        return {};
    // Only Ban.mdb is held by another program's lock: the saved day's while its copy is made, the
    // live one while it is copied and written.
    const QString which =
        outcome == RestoreOutcome::SavedNotSound ? QStringLiteral("保存された") : QStringLiteral("今の");
    // SavedNotSound names the saved Ban.mdb, and every other outcome names the live one.
    return which + QStringLiteral("[Ban.mdb]をほかのプログラムが使っています。そのプログラムを閉じてから、もう一度"
                                  "[BOX]をクリックしてください");
}

QString RestoreScreen::failureText(RestoreOutcome outcome, FailureReason reason)
{
    // The outcomes that carry a file reason add reasonText after the file names; an empty result
    // hides the notice's reason line.
    switch (outcome) {
    case RestoreOutcome::Restored:
    case RestoreOutcome::NotADayFolder:
        // A folder that is no saved day is told by the message alone.
        return {};
    case RestoreOutcome::TheDataItself:
        return QStringLiteral("このフォルダは今使っているデータそのものです");
    case RestoreOutcome::SavedNotSound:
        return QStringLiteral("保存された[Ban.mdb]：") + reasonText(reason);
    case RestoreOutcome::NotOneDay:
        return QStringLiteral("このフォルダのファイルは一度の保存でそろったものではありません");
    case RestoreOutcome::CopyFailed:
        return QStringLiteral("[Ban.mdb]・[Nouriyoku.Text]：") + reasonText(reason);
    case RestoreOutcome::UndoFailed:
        return QStringLiteral("[Ban.mdb]は戻した日、[Nouriyoku.Text]は今のままです：") + reasonText(reason);
    case RestoreOutcome::LiveNotAFile:
    case RestoreOutcome::RecordInTheWay:
    case RestoreOutcome::HeldAside:
        // Told by the message itself (noticeMessage).
        return {};
    }
    // Reached only for a value outside the listed outcomes, which gets no reason line.
    return {};
}
