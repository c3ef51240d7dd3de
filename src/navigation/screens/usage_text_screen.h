#pragma once

#include "common/screens/screen.h"

#include <QPointer>

class MultiLineBox;
class QPushButton;

// Form40: the usage text. The text may be selected, copied and changed; a change lives only as
// long as the screen is open.
class UsageTextScreen : public Screen {
    Q_OBJECT
public:
    explicit UsageTextScreen(App& app);
    void setUp() override;

private:
    // Closes the screen and puts the screen it was opened from in front again.
    void closeScreen();

    MultiLineBox* m_text;
    QPushButton* m_close;
};
