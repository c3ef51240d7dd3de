#pragma once

#include "common/failure_reason.h"
#include "common/screens/screen.h"
#include "racers/screens/racer_list_host.h"

#include <array>

class ClickableLabel;
class DataControl;
class FitLabel;
class QLabel;
class QPushButton;
class RecordSet;
class TextBox;

// Form2 "MAIN": one racer row at a time in eleven boxes bound to the main record set, which the
// import, the sort and the dialogs use; the hub of the racer table's operations.
class MainRacerScreen : public Screen, public RacerListHost {
    Q_OBJECT
public:
    explicit MainRacerScreen(App& app);
    ~MainRacerScreen() override;
    void setUp() override;

    RecordSet& recordSet() const { return *m_recordSet; }

    // The operations of its buttons.
    void importRaceCard();
    void sortRacers();
    void addRacer();
    void commitRacerRow();

    void racerListClosed() override;

    // Stores the row typed into and not yet stored (a new row nothing was typed into is dropped).
    // False when the table refused it: lblNotice tells why, with a beep, and the row stays as
    // typed. MAIN's own roads away (戻る, the venue caption, 送る) store first and stay where
    // refused; END does not store.
    bool storeTyped() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Back in front, the screen shows the current racer as the table holds it now.
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildControls();
    void bindBoxes();
    void connectButtons();
    void showCurrentRow();
    void typedInto(int field, const QString& text);
    void clearBox(int field);
    bool numberKey(int field, char16_t lowerBound, int code);
    void sendTab(QWidget* from);
    void updateFocusFrames();
    // Moves on to the next row; past the end the last row stays shown. A refused row is told and
    // stays in the boxes as typed.
    bool moveToNextRow();
    // After an arrow: a move that the table refused is told.
    void arrowMoved(bool moved);
    // A row the table refused, told with a beep: a number another racer holds opens the notice
    // Form33; a value the table does not take, or a file that could not be written, is said in
    // lblNotice and the row stays as typed; a row gone from the file is dropped and the table
    // shown as stored.
    // takenOnNotice: a number another racer holds is said in lblNotice too, for a caller that may
    // not keep MAIN in front for the notice Form33.
    void refused(bool takenOnNotice = false);
    QString valueRefusalText() const;
    // Drops the refused row and shows the table as stored; closes the notice.
    void abandonRefusedRow();
    bool hasRefusedRow() const;
    // The pending row was stored or dropped, or the current row changed: what was said of the
    // refused row is over.
    void rowStateChanged();
    void showNotice(const QString& text);
    // A read of the table failed: told on lblNotice with a beep, the rows read last stay shown.
    void tellNotRead(FailureReason reason);
    // The table as the file holds it now; of a row being typed into, the boxes not typed into.
    void refreshFromTable();
    // To the venue map; also what the window's own close control does. What was typed is stored
    // first; while it cannot be, MAIN stays with its notice.
    void goBack();
    // Stores what was typed in the windows MAIN opened (a row in the racer list). False when the
    // table refused it: that window is brought to the front saying why.
    bool storeOpenedWindows();

    RecordSet* m_recordSet;
    std::array<TextBox*, 11> m_boxes{};
    ClickableLabel* m_venue = nullptr;
    DataControl* m_dataControl = nullptr;
    QLabel* m_hint = nullptr;   // lblKakutei
    QLabel* m_frame1 = nullptr; // Label1, behind Command5
    QLabel* m_frame2 = nullptr; // Label2, behind cmdItiran
    QLabel* m_frame3 = nullptr; // Label3, behind Command1
    QPushButton* m_quit = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_find = nullptr;
    QPushButton* m_import = nullptr;    // Command1
    QPushButton* m_deleteAll = nullptr; // Command2
    QPushButton* m_sort = nullptr;      // Command3
    QPushButton* m_list = nullptr;      // cmdItiran
    QPushButton* m_correct = nullptr;   // cmdTeisei
    QPushButton* m_back = nullptr;      // Command4
    QPushButton* m_send = nullptr;      // Command5
    QPushButton* m_usage = nullptr;     // Command6
    FitLabel* m_notice = nullptr;       // lblNotice
    // The row in the boxes was refused and is still to be mended or abandoned.
    bool m_rowRefused = false;
    // What lblNotice says: nothing, a refused value, a file that could not be written (the row
    // stays pending to be stored again), a row that was gone and dropped.
    // The table could not be read: the rows read before stay shown.
    enum class Said { Nothing, Value, File, RowGone, NotRead };
    Said m_said = Said::Nothing;
    // The boxes typed into since the pending edit began, and the number of its row as read.
    std::array<bool, 11> m_typed{};
    QString m_editTouban;
    // The notice Form33 comes to the front when MAIN next becomes active (shown again, or back
    // from the racer list).
    bool m_takenNoticeDue = false;
    bool m_refreshing = false;
    // The rows, or the failure to read them, are as the open in the constructor just found them:
    // until MAIN is first active or hidden, showing it reads nothing again.
    bool m_justOpened = false;
    // The import or the sort is at work: the activation that its progress window hands back is
    // no return to MAIN, and reads nothing (the step reads the table under its own lock).
    bool m_atWork = false;
};
