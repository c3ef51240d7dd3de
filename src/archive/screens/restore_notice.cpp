/*
 * Builds a notice with a message, a reason line hidden until it has text, and buttons that end the
 * program or close the notice. A failed restore can reuse the notice: setMessage puts back the
 * default message when given an empty text. setUp gives END the focus and beeps twice, letting
 * events run between the beeps.
 */
#include "archive/screens/restore_notice.h"

#include "app/app.h"
#include "common/screens/form_names.h"
#include "common/screens/platform.h"
#include "common/screens/widgets.h"

#include <QLabel>
#include <QPushButton>

namespace {
const QString kMessage = QStringLiteral("戻すデータは必ず　　　　　[レースOO.OO.OO]　　　　又は、自分で名前を付けた["
                                        "新春杯三日目]等　　　　　を指定してください");
} // namespace

RestoreNotice::RestoreNotice(App& app) : Screen(app, forms::kRestoreNotice)
{
    setWindowTitle(QStringLiteral("Form6"));
    placeWindow(3390, 2895, 6015, 3780);
    setBackground(this, colours::darkRed);

    m_message = makeLabel(this, "Label1", kMessage, 840, 480, 4455, 2055, colours::red, colours::yellow, 15.75);
    m_reason = makeLabel(this, "lblReason", QString(), 840, 2535, 4455, 330, colours::yellow, colours::darkRed, 11.25);
    // Hidden at first; setReason shows it only for a non-empty text.
    m_reason->hide();
    m_end = makeButton(this, "Command1", QStringLiteral("END(&X)"), 4440, 2880, 1215, 615, 15.75);
    auto* close = makeButton(this, "Command2", QStringLiteral("閉じる(&C)"), 2280, 2880, 1575, 615, 15.75);
    setTabOrder(m_end, close);

    connect(m_end, &QPushButton::clicked, this, [this] { this->app().endProgram(); });
    connect(close, &QPushButton::clicked, this, [this] { this->app().close(objectName()); });
    setFrameClose(close);
}

void RestoreNotice::setReason(const QString& reason)
{
    m_reason->setText(reason);
    m_reason->setVisible(!reason.isEmpty());
}

void RestoreNotice::setMessage(const QString& message)
{
    // On empty this falls back to kMessage, so a notice reused after a special message goes back
    // to asking for a day folder.
    m_message->setText(message.isEmpty() ? kMessage : message);
}

void RestoreNotice::setUp()
{
    Platform& platform = app().platform();
    App::focus(m_end);
    platform.beep();
    platform.letEventsRun();
    platform.beep();
}
