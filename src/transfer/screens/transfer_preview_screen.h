#pragma once

#include "common/failure_reason.h"

#include "common/screens/screen.h"
#include "common/state.h"
#include "db/record_set.h"

#include <functional>

class ClickableLabel;
class FitLabel;
class QLabel;
class RecordGrid;
class RecordSetModel;
class TextGrid;

// The transfer preview "選手データ1": the ability table to send above, the table built from
// today's racers below, the racers themselves beside them, the adjustment boxes and the send box.
// The grids are filled by the focus chain upper grid -> lower grid -> racer grid, which runs
// whenever the upper grid gets the focus.
class TransferPreviewScreen : public Screen {
    Q_OBJECT
public:
    explicit TransferPreviewScreen(App& app);
    ~TransferPreviewScreen() override;
    void setUp() override;

protected:
    // Back in front, the racer grid and the lower table show the racers as the table holds them now.
    void changeEvent(QEvent* event) override;

private:
    void goBack();
    void loadAbilityFile();
    void buildCardTable();
    void rereadRacers();
    void sendAbilityFile();
    void updateBoatInFile();
    void showAbilityTable();
    void showTable(TextGrid* grid, const AbilityRows& table);
    void showSendBox();
    // Opens Form31 with the message and, when known, why the file could not be read or written.
    void tellFileProblem(const QString& message, FailureReason reason = FailureReason::None);
    // The racer table was read, so the lower table holds today's racers. Otherwise the notice
    // over the lower grid says why, and no box copies from it, sends or updates the boat rates:
    // a table that could not be read is not an empty one.
    bool racersRead();
    // A box that runs an adjustment of the upper table and shows it again.
    void addAdjustment(ClickableLabel* box, bool showsSendBox, std::function<void()> adjust);

    RecordSet m_racers;
    RecordSetModel* m_racerModel;
    TextGrid* m_upper;
    TextGrid* m_lower;
    RecordGrid* m_racerGrid;
    QLabel* m_venue;
    QLabel* m_sendBox;
    QLabel* m_sentNotice;
    QLabel* m_backFrame;
    FitLabel* m_notice;
    bool m_cardTableShown = false;
};
