#pragma once

#include "common/failure_reason.h"
#include "common/screens/screen.h"

class QLabel;
class QPushButton;
class RecordSet;

// A borderless blue window without a task-bar entry that shows one progress label while an
// operation runs; it paints itself when it opens, since the operation lets no events run.
class ProgressWindow : public Screen {
    Q_OBJECT
public:
    ProgressWindow(App& app, const QString& formName, const QString& title, const QString& text,
                   const QRect& placeTwips, const QRect& labelTwips, double points);
    void setUp() override;
};

// Form3, the progress window of the race-card import.
ProgressWindow* makeImportProgressWindow(App& app);
// Form9, the progress window of the sort.
ProgressWindow* makeSortProgressWindow(App& app);

// Form19: the notice that the race card does not hold the chosen venue.
class NotHeldNotice : public Screen {
    Q_OBJECT
public:
    explicit NotHeldNotice(App& app);
    void setUp() override;

private:
    QLabel* m_venue;
    QPushButton* m_end;
};

enum class TableStep { Import, Sort, DeleteAll };
// The text of Form32: what could not be done, that the table is as it was, and why.
QString tableUnchangedMessage(TableStep step, FailureReason reason);
// The same with why in words (tableFailureText: a refusal of the table in SQLite's words).
QString tableUnchangedMessage(TableStep step, const QString& why);
// Opens Form32 with its beep after a failed import, sort or deletion of every row, and shows the
// table as the file holds it.
void tellTableUnchanged(App& app, RecordSet& recordSet, TableStep step, const QString& why);
