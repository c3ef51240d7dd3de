#pragma once

#include "common/screens/screen.h"

class FitLabel;

// The program's notice window: a large message above "閉じる(&C)" and "END(&X)"; it beeps each time it
// opens. "閉じる(&C)" comes first in the tab order, so Enter closes the notice.
class Notice : public Screen {
    Q_OBJECT
public:
    Notice(App& app, const QString& formName, const QString& message);
    void setUp() override;
    void setMessage(const QString& message);
    // Escape closes the notice as "閉じる(&C)" does; for a notice whose message offers it.
    void setClosesOnEscape(bool on) { m_closesOnEscape = on; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    FitLabel* m_message;
    bool m_closesOnEscape = false;
};
