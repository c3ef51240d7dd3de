#pragma once

#include "common/screens/screen.h"

#include <array>

class ClickableLabel;
class QLabel;
class QPushButton;

// The rate-format screen "選択": the user picks one of four formats for the three rates sent.
class RateFormatScreen : public Screen {
    Q_OBJECT
public:
    explicit RateFormatScreen(App& app);
    void setUp() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseRateFormat(int n);

    std::array<ClickableLabel*, 4> m_boxes{};
    QLabel* m_nextFrame;
    QLabel* m_endFrame;
    QPushButton* m_next;
    QPushButton* m_end;
};
