#pragma once

#include "common/failure_reason.h"
#include "common/screens/screen.h"
#include "db/record_set.h"

#include <QPoint>

#include <array>
#include <optional>

class ClickableLabel;
class FitLabel;
class QLabel;
class QPushButton;
class TextBox;

// Form8: corrects one chosen field racer after racer. A label click chooses the field; Enter in
// its box stores the first four characters into that field of the current racer and moves on.
class CorrectionScreen : public Screen {
    Q_OBJECT
public:
    static constexpr int kFieldCount = 9;

    explicit CorrectionScreen(App& app);
    ~CorrectionScreen() override;
    void setUp() override;

    RecordSet& recordSet() { return m_recordSet; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Back in front, the screen shows the current racer as the table holds it now.
    void changeEvent(QEvent* event) override;

private:
    struct FieldControls {
        const char* field;
        ClickableLabel* label;
        TextBox* editBox;
        TextBox* storedBox;
    };

    void openFieldEditor(int index);
    bool commitFieldValue(TextBox* box, const char* field, int code);
    void showCurrentRacer();
    void keepRefusedText(TextBox* box);
    // Says on the screen why Enter stored nothing; an empty text hides the notice.
    void showNotice(const QString& text);
    // Makes the window taller, the buttons moved down with it, where the notice needs more room
    // than its place, and gives the window its own size back when the notice goes.
    void makeRoomForNotice();
    void rereadCurrentRacer();
    // Says why the table could not be read, and whether the racers shown are the ones read before.
    void tellUnread(FailureReason reason);
    // Why the table refused the value, after the store: a number another racer holds, the value
    // itself, or the file (held by another program, read-only, full).
    QString refusalText(const QString& value, FailureReason reason) const;

    RecordSet m_recordSet;
    std::array<FieldControls, kFieldCount> m_fields{};
    TextBox* m_touban;
    TextBox* m_namae;
    QLabel* m_enterHint;
    FitLabel* m_notice;
    QPushButton* m_end;
    QPushButton* m_back;
    int m_noticeGrowth = 0;
    // Where the window stood before it was moved up to grow within the screen.
    std::optional<QPoint> m_placeBeforeGrowth;
    bool m_opened = false;
    // The last racer has taken its value: Enter stores nothing more until the user moves.
    bool m_pastLast = false;
    // The notice says that the table could not be read; a read that succeeds takes it away.
    bool m_unreadTold = false;
};
