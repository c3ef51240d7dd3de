#pragma once

#include "common/screens/screen.h"

class QPushButton;

// Form17: tells the user that the folder to restore from must be a saved race day.
class RestoreNotice : public Screen {
    Q_OBJECT
public:
    explicit RestoreNotice(App& app);
    void setUp() override;

private:
    QPushButton* m_end;
};
