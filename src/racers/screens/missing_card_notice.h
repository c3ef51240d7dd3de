#pragma once

#include "common/screens/screen.h"

class QPushButton;

// Form18: tells the user that the race card Ban.txt is not in the data folder.
class MissingCardNotice : public Screen {
    Q_OBJECT
public:
    explicit MissingCardNotice(App& app);
    void setUp() override;

private:
    QPushButton* m_close;
};
