#include "racers/screens/missing_card_notice.h"

#include "common/screens/app.h"
#include "common/screens/form_names.h"
#include "common/screens/platform.h"
#include "common/screens/widgets.h"

#include <QFontInfo>
#include <QPainter>
#include <QTextLayout>

namespace {
// The message label. Its lines are set one em apart, the line height of ＭＳ Ｐゴシック, so
// the whole message fits its box also where the stand-in font has a taller line height.
class MessageLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        QTextLayout layout(text(), font(), this);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        const qreal step = QFontInfo(font()).pixelSize();
        qreal y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(contentsRect().width());
            line.setPosition(QPointF(0, y));
            y += step;
        }
        layout.endLayout();
        layout.draw(&p, contentsRect().topLeft());
    }
};
} // namespace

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
    auto* label = new MessageLabel(message, this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(jpFont(15.75));
    setColours(label, colours::yellow, colours::darkRed);
    placeTwips(label, 720, 360, 4575, 1935);
    m_close = makeButton(this, QStringLiteral("Command1"), QStringLiteral("閉じる(&C)"), 2520, 2880, 1575, 615, 15.75);
    auto* end = makeButton(this, QStringLiteral("Command2"), QStringLiteral("END(&X)"), 4320, 2880, 1335, 615, 15.75);
    setTabOrder(m_close, end);

    connect(m_close, &QPushButton::clicked, this, [this] { this->app().close(forms::kMissingCard); });
    connect(end, &QPushButton::clicked, this, [this] { this->app().endProgram(); });
}

void MissingCardNotice::setUp()
{
    if (!focusWidget())
        m_close->setFocus(Qt::ActiveWindowFocusReason);
    repaint();
    app().platform().beep();
}
