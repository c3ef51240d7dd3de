#pragma once

#include "common/screens/screen.h"

class QPushButton;
struct Venue;

// Form11: the 24 venues placed like a map of Japan; a click on one chooses the venue.
class VenueMap : public Screen {
    Q_OBJECT
public:
    explicit VenueMap(App& app);
    void setUp() override;
    // The click of a venue box: sets the venue code, makes the venue's folder when it is missing,
    // opens the main racer screen and hides the map. Failures are passed over.
    void chooseVenue(const Venue& venue);

private:
    QPushButton* m_end;
};
