// Builds the empty database that comes with the program from the schema file.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
    // Exits with 2 on wrong usage and with 1 on any read, open or SQL failure.
    if (argc != 3) {
        std::fprintf(stderr, "usage: makedb SCHEMA.sql OUTPUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream sql;
    sql << in.rdbuf();
    // The stream is checked after the read, so an unreadable schema stops the run before any
    // database is created.
    if (!in) {
        std::fprintf(stderr, "makedb: cannot read %s\n", argv[1]);
        return 1;
    }
    sqlite3* db = nullptr;
    // SQLITE_OPEN_CREATE also opens an existing database, so the schema then runs against what is
    // already there.
    if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "makedb: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    char* error = nullptr;
    // sqlite3_exec runs every statement in turn and stops at the first error, whose message it
    // allocates into error.
    int rc = sqlite3_exec(db, sql.str().c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "makedb: %s\n", error ? error : "error");
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 1;
}
