#include "app/run.hpp"

int main(int argc, char** argv) { return brinkel::run(argc, argv); }
