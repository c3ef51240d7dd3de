#pragma once

#include "common/screens/screen.h"

class ClickableLabel;
class MultiLineBox;
class QLabel;
class QPushButton;
struct SaveDayResult;

// Form12 "Hozon": settles the day name and saves the race day into the venue's day folder.
class SaveScreen : public Screen {
    Q_OBJECT
public:
    explicit SaveScreen(App& app);
    void setUp() override;

private:
    void saveDay();
    void leaveWithoutSaving();
    static QString failureText(const SaveDayResult& result, bool csvBuilt);

    QLabel* m_venue;
    ClickableLabel* m_today;
    ClickableLabel* m_tomorrow;
    MultiLineBox* m_name;
    ClickableLabel* m_saveBox;
    QLabel* m_saved;
    QLabel* m_failed;
    bool m_saving = false;
};
