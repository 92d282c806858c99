// Prints the text forms the calculation uses for the numbers given on the command line.
#include <iostream>

#include "quorvane_belt_data/util/number_text.h"

int main(int argc, char** argv) {
  using namespace quorvane;
  if (argc < 2) {
    std::cout << "usage: qv_numbers NUMBER...\n";
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    auto v = tryParseDouble(argv[i]);
    if (!v) {
      std::cerr << "not a number: " << argv[i] << '\n';
      return 2;
    }
    std::cout << formatDouble(*v) << '\t' << formatFixed(*v, 1) << '\t' << formatFixed(*v, 3)
              << '\n';
  }
  return 0;
}
