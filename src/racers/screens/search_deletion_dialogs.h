#pragma once

#include "common/failure_reason.h"
#include "common/screens/screen.h"

class QPushButton;
class RecordSet;
class TextBox;

// Form4: finds a racer by registration number in the main racer screen's record set.
class SearchDialog : public Screen {
    Q_OBJECT
public:
    explicit SearchDialog(App& app);
    void setUp() override;

private:
    bool findRacer(int code);
    // Enter: reads the table and makes the racer of the number MAIN's current row, or tells why not.
    void seekRacer(RecordSet* main);
    void searchBoxChanged();

    TextBox* m_box;
    bool m_opened = false;
};

// Form20 and Form21: the confirmations that delete the row shown on the main racer screen, or
// every row of the table.
class DeletionDialog : public Screen {
    Q_OBJECT
public:
    enum class Kind { One, All };
    DeletionDialog(App& app, Kind kind);
    void setUp() override;

private:
    void confirm();
    // A deletion refused for the reason: Form32 tells the message.
    void tellNotDeleted(RecordSet& main, const QString& message, FailureReason reason);

    Kind m_kind;
    QPushButton* m_yes;
    bool m_opened = false;
};
