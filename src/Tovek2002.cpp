// Program entry: takes no arguments and always ends with exit code 0.
#include "Application.h"
#include "Program.h"

int main(int argc, char** argv) {
    Application app(argc, argv);
    return program::run(app);
}
