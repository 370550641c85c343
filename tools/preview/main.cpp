#include <iostream>

#include "preview.h"

int main(int argc, char** argv) {
    return runPreview(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
