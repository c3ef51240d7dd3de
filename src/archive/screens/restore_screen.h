#pragma once

#include "archive/restore_day.h"
#include "common/screens/screen.h"

class ClickableLabel;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTreeView;
class TextBox;

// Form55 "HDDから戻す": picks a saved race day in a folder list and brings it back for use.
class RestoreScreen : public Screen {
    Q_OBJECT
public:
    explicit RestoreScreen(App& app);
    void setUp() override;

    // Shows the folder (no trailing separator) in the list.
    void setFolderPath(const QString& path);
    // The reason line of the notice Form17 after a failed restore: what went wrong and, where
    // not both files are as they were, what each holds.
    static QString failureText(RestoreOutcome outcome, FailureReason reason);
    // The message of Form17 in the place of the one that asks for a day folder, where the failure
    // is not the folder's: another program holds a Ban.mdb, or a name in the data root (concerned)
    // stops the restore. Empty where the folder's message holds.
    static QString noticeMessage(RestoreOutcome outcome, FailureReason reason, const QString& concerned);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restoreDay();

    QString m_path;
    QStandardItemModel* m_folders;
    QTreeView* m_list;
    TextBox* m_pathBox;
    QLabel* m_hint;
    QLabel* m_pickedHint;
    ClickableLabel* m_restoreBox;
    QLabel* m_restored;
    QLabel* m_frame;
    QPushButton* m_close;
    bool m_restoring = false;
};
