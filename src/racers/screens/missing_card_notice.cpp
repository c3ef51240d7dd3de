#include "racers/screens/missing_card_notice.h"

#include "app/app.h"
#include "common/screens/form_names.h"
#include "common/screens/platform.h"
#include "common/screens/widgets.h"

MissingCardNotice::MissingCardNotice(App& app) : Screen(app, forms::kMissingCard, Qt::Tool | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Dir"));
    placeWindow(3090, 3255, 6015, 3795);
    setBackground(this, colours::blue);

    // The blanks push the second sentence onto a line of its own.
    const QString message =
        QStringLiteral("[C:\\ProgramFiles\\ZiZeziZedo] フォルダに[Ban.txt]が存在しません。") +
        QString(6, QLatin1Char(' ')) + QString(13, QChar(0x3000)) +
        QStringLiteral("解凍した[BOOOOOO.txt]を[Ban.txt]に名称変更して、上のフォルダに入れてください。");
    // Its lines are set one em apart, so the whole message fits its box in the stand-in font.
    makeLabel(this, QStringLiteral("Label1"), message, 720, 360, 4575, 1935, colours::yellow, colours::darkRed, 15.75)
        ->setLinesOneEmApart();
    m_close = makeButton(this, QStringLiteral("Command1"), QStringLiteral("閉じる(&C)"), 2520, 2880, 1575, 615, 15.75);
    auto* end = makeButton(this, QStringLiteral("Command2"), QStringLiteral("END(&X)"), 4320, 2880, 1335, 615, 15.75);
    setTabOrder(m_close, end);

    connect(m_close, &QPushButton::clicked, this, [this] { this->app().close(forms::kMissingCard); });
    connect(end, &QPushButton::clicked, this, [this] { this->app().endProgram(); });
    setFrameClose(m_close);
}

void MissingCardNotice::setUp()
{
    if (!focusWidget())
        m_close->setFocus(Qt::ActiveWindowFocusReason);
    repaint();
    app().platform().beep();
}
