#pragma once

#include "common/screens/screen.h"

class QLabel;

// A small notice window: a large message above "閉じる(&C)" and "END(&X)"; it beeps each time it
// opens. "閉じる(&C)" comes first in the tab order, so Enter closes the notice.
class TransferNotice : public Screen {
    Q_OBJECT
public:
    TransferNotice(App& app, const QString& formName, const QString& message);
    void setUp() override;
    void setMessage(const QString& message);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_message;
};

// The refusal of "[現]を[近]へ" in rate format 3.
inline constexpr const char* kRefusalNotice = "Form16";
// The notice that Nouriyoku.Text could not be read or written.
inline constexpr const char* kAbilityFileNotice = "Form31";

QString refusalMessage();
