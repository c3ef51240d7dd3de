#pragma once

#include <QString>

// The racer list as the save of a race day drives it: the save opens the list, has it build
// Ban10.csv from its grid and closes it again. The racer list implements it, so the archive's
// screens reach the builder without knowing the racer table's screens.
class CsvBuilder {
public:
    // Builds the CSV text from the grid, shows it and writes Ban10.csv. True when the file was
    // written; otherwise the screen says why. Leaves CsvMade alone.
    virtual bool buildCsvFile() = 0;
    // Why the last buildCsvFile failed, in a few words for another screen to tell; empty after
    // one that succeeded.
    virtual QString csvFailure() const = 0;

protected:
    ~CsvBuilder() = default;
};
