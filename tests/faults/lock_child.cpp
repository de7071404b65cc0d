// A second program that holds a lock on a table file, as another user's program would: it
// prints "locked" once it holds the lock and lets go when its standard input ends.
//   lock_child FILE write      a write transaction: others may read, nobody else may write
//   lock_child FILE exclusive  an exclusive lock: nobody else may read or write
#include <sqlite3.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 3;
    const bool exclusive = std::strcmp(argv[2], "exclusive") == 0;
    // In exclusive locking mode the first write takes the file's lock and keeps it.
    const char* sql = exclusive ? "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                                  "CREATE TABLE lock_child_probe(x); DROP TABLE lock_child_probe;"
                                : "BEGIN EXCLUSIVE;";
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 4;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}
