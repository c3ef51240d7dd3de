#pragma once

#include <QString>

#include <optional>
#include <span>

// One of the 24 venues: its code, its caption on the screens, its folder name, and the place
// and width of its box on the venue map (twips; every box is 495 high).
struct Venue {
    const char* code;
    QString caption;
    QString folder;
    int left;
    int top;
    int width;
};

std::span<const Venue> venueTable();
// The venue whose code equals the text exactly; none otherwise.
const Venue* findVenue(const QString& code);
std::optional<QString> venueCaption(const QString& code);
std::optional<QString> venueFolderName(const QString& code);
