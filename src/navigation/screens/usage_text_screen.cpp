/*
 * Shows the usage text on a maximised screen in an always-scrolling box, with a note on printing
 * it, a close button and an END button. Closing hands the keyboard back through the application
 * object, while END ends the whole program.
 */
#include "navigation/screens/usage_text_screen.h"

#include "app/app.h"
#include "common/screens/form_names.h"
#include "common/screens/widgets.h"
#include "navigation/usage_text.h"

#include <QApplication>

UsageTextScreen::UsageTextScreen(App& app) : Screen(app, forms::kUsageText)
{
    setMaximisedScreen(true);
    setWindowTitle(QStringLiteral("説明"));
    setBackground(this, colours::cyan);

    m_text = new MultiLineBox(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setFont(jpFont(18));
    setColours(m_text, colours::blue, colours::lightYellow);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The box shows the lines; the text keeps its CR LF line ends.
    m_text->setText(QString(usageText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    placeTwips(m_text, 0, 0, 10455, 7455);

    makeLabel(
        this, QStringLiteral("Label1"),
        QStringLiteral(" 上の文字を全て反転・ドラッグして、右クリックで[コピー]して、[ワードパット]に貼り付けた後、"
                       "プリントできます。プリントを横に置いてプログラムを実行すれば、理解が早まると思います。"),
        120, 7560, 9975, 615, colours::yellow, colours::darkRed, 11.25);
    m_close = makeButton(this, QStringLiteral("Command2"), QStringLiteral("閉じる(&C)"), 10560, 6480, 1335, 495);
    auto* end = makeButton(this, QStringLiteral("Command1"), QStringLiteral("END(&X)"), 10560, 7200, 1335, 495);
    // The tab order runs from the text box to END and then to close.
    setTabOrder(m_text, end);
    setTabOrder(end, m_close);

    connect(m_close, &QPushButton::clicked, this, &UsageTextScreen::closeScreen);
    connect(end, &QPushButton::clicked, this, [this] { this->app().endProgram(); });
    // Closing the window frame acts like the close button, not like END.
    setFrameClose(m_close);
}

void UsageTextScreen::setUp()
{
    // The keyboard starts on the close button rather than in the text box.
    App::focus(m_close);
}

void UsageTextScreen::closeScreen()
{
    // The application object gives the keyboard back to the screen it was opened from.
    app().close(objectName());
}
