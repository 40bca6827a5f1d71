// Writes the command catalogue as JSON, to the named file or to standard output. The
// front end keeps a copy in web/src/api/command-catalog.json; a test fails while the copy
// differs from what this writes.

#include <fstream>
#include <iostream>

#include "lib/command_catalog.hpp"

int main(int argc, char** argv)
{
    std::string const text = brinkel::command_catalog_json();
    if (argc < 2) {
        std::cout << text;
        return std::cout ? 0 : 1;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
