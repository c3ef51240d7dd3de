#pragma once

#include "common/screens/screen.h"

#include <QStringList>

class ClickableLabel;
class MultiLineBox;
class QLabel;
class QPushButton;
class Paths;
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
    // Shows the refusal's reasons in the save box's place, and, where again, that it may be tried
    // again.
    void showFailure(const QStringList& reasons, bool again = true);
    // Brings the save box back after a refusal.
    void offerSaveAgain();
    static QStringList failureLines(const SaveDayResult& result, const Paths& paths);

    QLabel* m_venue;
    ClickableLabel* m_today;
    ClickableLabel* m_tomorrow;
    MultiLineBox* m_name;
    ClickableLabel* m_saveBox;
    QLabel* m_saved;
    ClickableLabel* m_failed;
    bool m_saving = false;
};
