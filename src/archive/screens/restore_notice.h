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
    // The message itself, in its own place and size, for a failure that is not the folder's
    // (another program holding a file): empty puts back the message that asks for a day folder.
    void setMessage(const QString& message);

private:
    QPushButton* m_end;
    QLabel* m_message;
    QLabel* m_reason;
};
