#include "navigation/screens/venue_map.h"

#include "app/app.h"
#include "common/screens/form_names.h"
#include "common/screens/platform.h"
#include "common/screens/widgets.h"
#include "common/venue_table.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace {
constexpr int kBoxHeight = 495;
// The land behind the venue boxes (left, top, width, height).
constexpr int kLand[6][4] = {{5400, 4080, 1935, 1575}, {7560, 120, 4215, 2775}, {7680, 4440, 4095, 2295},
                             {3360, 240, 3975, 2175},  {600, 3000, 6375, 735},  {240, 4560, 4935, 2175}};
} // namespace

VenueMap::VenueMap(App& app) : Screen(app, forms::kVenueMap)
{
    setMaximisedScreen(true);
    setWindowTitle(QStringLiteral("RaceBa"));
    setBackground(this, colours::darkBrown);

    for (int i = 0; i < 6; ++i)
        makeRectangle(this, QStringLiteral("Label%1").arg(26 + i), kLand[i][0], kLand[i][1], kLand[i][2], kLand[i][3],
                      colours::orange);
    const auto venues = venueTable();
    for (std::size_t i = 0; i < venues.size(); ++i) {
        const Venue& v = venues[i];
        auto* box = makeClickableLabel(this, QStringLiteral("Label%1").arg(i + 1), v.caption, v.left, v.top, v.width,
                                       kBoxHeight, colours::blue, colours::cyan, 14.25);
        connect(box, &ClickableLabel::clicked, this, [this, &v] { chooseVenue(v); });
    }
    makeLabel(this, QStringLiteral("Label25"), QStringLiteral("　使用する[競走場]をクリックしてください"), 120, 600,
              3135, 735, colours::yellow, colours::red, 12);
    m_end = makeButton(this, QStringLiteral("Command1"), QStringLiteral("END(&X)"), 10200, 7320, 1335, 495);
    auto* usage = makeButton(this, QStringLiteral("Command2"), QStringLiteral("使用説明"), 360, 7200, 1575, 615);
    setTabOrder(m_end, usage);

    connect(m_end, &QPushButton::clicked, this, [this] { this->app().endProgram(); });
    connect(usage, &QPushButton::clicked, this, [this] { this->app().open(forms::kUsageText); });
    // The map has no way back: END is the only way off it but a venue and the usage text.
    setFrameClose(m_end);
}

void VenueMap::setUp()
{
    // Labels take no focus, so END, the first control of the tab order that does, holds it.
    if (!focusWidget())
        m_end->setFocus(Qt::ActiveWindowFocusReason);
    // No work follows that keeps the event loop from painting the map once it is exposed.
    repaint();
    // The notice does not block the map: a venue can still be chosen under it.
    if (!QFileInfo::exists(app().paths.raceCard()))
        app().open(forms::kMissingCard);
}

void VenueMap::chooseVenue(const Venue& venue)
{
    App& a = app();
    a.state.venueCode = QString::fromLatin1(venue.code);
    const QString folder = a.paths.venueFolder(venue.folder);
    if (!QFileInfo::exists(folder)) {
        // Clicks that arrived meanwhile are handled first; one of them may close this screen or end the run.
        QPointer<VenueMap> self(this);
        a.platform().letEventsRun();
        if (!self || a.hasEnded())
            return;
        // One level only: without the data folder the venue folder is not made.
        QDir().mkdir(folder);
    }
    a.open(forms::kMainRacer);
    a.hide(forms::kVenueMap);
}
