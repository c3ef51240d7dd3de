#pragma once

#include "common/screens/screen.h"

class QLabel;

// The program's notice window: a large message above "閉じる(&C)" and "END(&X)"; it beeps each time it
// opens. "閉じる(&C)" comes first in the tab order, so Enter closes the notice.
class Notice : public Screen {
    Q_OBJECT
public:
    Notice(App& app, const QString& formName, const QString& message);
    void setUp() override;
    void setMessage(const QString& message);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_message;
};
