// Program entry: always ends with exit code 0. The program itself takes no arguments; --version
// and --help are answered for the shell and the manual before any window is made.
#include "Application.h"
#include "Product.h"
#include "Program.h"

#include <cstdio>
#include <cstring>

namespace {

// The Turkish letters are written as UTF-8 bytes. The literal is split after \x9E because a hex
// escape takes in every hex digit that follows, and the "a" of the next piece would be one.
const char* const kHelp =
    "Usage: Tovek2002\n"
    "\n"
    "Tovek2002 keeps the register of wanted persons (\"Aranan \xC5\x9E"
    "ah\xC4\xB1slar\"): a grid of the\n"
    "records with letter tabs and an active search, an entry window that adds and edits one\n"
    "record, the list of crime names, and two printed reports, the list and a person's\n"
    "information card. Its interface is Turkish.\n"
    "\n"
    "Options:\n"
    "  --help     shows this text\n"
    "  --version  shows the version\n"
    "\n"
    "Files:\n"
    "  $XDG_CONFIG_HOME/tovek2002/engine.ini\n"
    "      the database alias Tovek2002 and the directory of the register (tovek-db init\n"
    "      makes it)\n"
    "  DIRECTORY/TakipData.DB, DIRECTORY/SucData.db\n"
    "      the register and the crime names\n"
    "  Tovek2002.INI beside the program, or $XDG_CONFIG_HOME/tovek2002/Tovek2002.INI\n"
    "      the main window's title, place and size, written when the program ends\n"
    "\n"
    "See also: tovek-db(1), the database tool.\n";

}  // namespace

int main(int argc, char** argv) {
    // An option counts only as the sole argument and in this exact spelling; the count is tested
    // first, so argv[1] is there to compare. Anything else falls through to the normal start.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Tovek2002 %s\n", product::kVersion);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        // Written with fputs, so a percent sign in the text would need no escaping.
        std::fputs(kHelp, stdout);
        return 0;
    }
    // Lives on main's stack, so it outlasts everything run() does with it.
    Application app(argc, argv);
    return program::run(app);
}
