// Brindlewick: the game's entry point.
#include <iostream>

#include "app/app.h"

int main(int argc, char** argv) {
    return bw::app::runMain(argc, argv, std::cout, std::cerr, bw::app::MainEnd::EndProcess);
}
