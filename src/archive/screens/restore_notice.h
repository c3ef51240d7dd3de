#pragma once

#include "common/screens/screen.h"

class QLabel;
class QPushButton;

// Form17: tells the user that the folder to restore from must be a saved race day.
class RestoreNotice : public Screen {
    Q_OBJECT
public:
    explicit RestoreNotice(App& app);
    void setUp() override;
    // The reason why the last restore failed, below the message; empty hides it.
    void setReason(const QString& reason);

private:
    QPushButton* m_end;
    QLabel* m_reason;
};
