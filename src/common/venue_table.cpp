/*
 * Holds the 24 venues in one table, built on first use, and looks venues up in it by code.
 * findVenue walks the table in order and compares codes exactly. venueCaption and venueFolderName
 * return that venue's caption or folder name, or no result for an unknown code.
 */
#include "common/venue_table.h"

#include <array>

namespace {

const std::array<Venue, 24>& table()
{
    // Each entry is code, caption, folder name, then the left, top and width of its box on the map
    // in twips; entries run in code order "01" to "24", the order venueTable gives.
    static const std::array<Venue, 24> venues{{
        {"01", QStringLiteral("桐生(01)"), QStringLiteral("Kiryu(01)"), 8280, 240, 1815},
        {"02", QStringLiteral("戸田(02)"), QStringLiteral("Toda(02)"), 8520, 960, 1815},
        {"03", QStringLiteral("江戸川(03)"), QStringLiteral("Edogawa(03)"), 9840, 1560, 1815},
        {"04", QStringLiteral("平和島(04)"), QStringLiteral("Heiwajima(04)"), 9480, 2160, 1815},
        {"05", QStringLiteral("多摩川(05)"), QStringLiteral("Tamagawa(05)"), 7680, 2160, 1695},
        {"06", QStringLiteral("浜名湖(06)"), QStringLiteral("Hamanako(06)"), 9840, 4560, 1815},
        {"07", QStringLiteral("蒲郡(07)"), QStringLiteral("Gamagori(07)"), 8040, 4560, 1695},
        {"08", QStringLiteral("常滑(08)"), QStringLiteral("Tokoname(08)"), 7800, 5280, 1695},
        {"09", QStringLiteral("津(09)"), QStringLiteral("Tu(09)"), 7800, 6000, 1215},
        {"10", QStringLiteral("三国(10)"), QStringLiteral("Mikuni(10)"), 5760, 360, 1455},
        {"11", QStringLiteral("びわこ(11)"), QStringLiteral("Biwako(11)"), 5520, 1080, 1575},
        {"12", QStringLiteral("住之江(12)"), QStringLiteral("Suminoe(12)"), 5160, 1800, 1695},
        {"13", QStringLiteral("尼崎(13)"), QStringLiteral("Amagasaki(13)"), 3480, 1800, 1575},
        {"14", QStringLiteral("鳴門(14)"), QStringLiteral("Naruto(14)"), 5760, 4920, 1455},
        {"15", QStringLiteral("丸亀(15)"), QStringLiteral("Marugame(15)"), 5520, 4320, 1335},
        {"16", QStringLiteral("児島(16)"), QStringLiteral("Kojima(16)"), 5280, 3120, 1455},
        {"17", QStringLiteral("宮島(17)"), QStringLiteral("Miyajima(17)"), 3840, 3120, 1335},
        {"18", QStringLiteral("徳山(18)"), QStringLiteral("Tokuyama(18)"), 2400, 3120, 1335},
        {"19", QStringLiteral("下関(19)"), QStringLiteral("Simonoseki(19)"), 840, 3120, 1455},
        {"20", QStringLiteral("若松(20)"), QStringLiteral("Wakamatu(20)"), 3600, 4680, 1455},
        {"21", QStringLiteral("芦屋(21)"), QStringLiteral("Asiya(21)"), 2160, 4680, 1335},
        {"22", QStringLiteral("福岡(22)"), QStringLiteral("Fukuoka(22)"), 600, 4680, 1455},
        {"23", QStringLiteral("唐津(23)"), QStringLiteral("Karatu(23)"), 360, 5400, 1455},
        {"24", QStringLiteral("大村(24)"), QStringLiteral("Omura(24)"), 360, 6120, 1455},
    }};
    return venues;
}

} // namespace

std::span<const Venue> venueTable()
{
    // The span views the function-local static array, which lives to the end of the run, so
    // callers may keep it.
    return table();
}

const Venue* findVenue(const QString& code)
{
    // The comparison is exact, so "1", " 01" or an empty code match no venue and give null.
    for (const Venue& v : table()) {
        if (code == QLatin1String(v.code))
            return &v;
    }
    return nullptr;
}

std::optional<QString> venueCaption(const QString& code)
{
    // For example, "09" gives "津(09)" and "25" gives no result.
    if (const Venue* v = findVenue(code))
        return v->caption;
    return std::nullopt;
}

std::optional<QString> venueFolderName(const QString& code)
{
    // For example, "03" gives "Edogawa(03)".
    if (const Venue* v = findVenue(code))
        return v->folder;
    return std::nullopt;
}
