// Pixels counted against a stated tolerance, as cairo's own test suite
// counts them: how many are off, by how much at worst, and the first.
#ifndef SPOKELET_TESTS_TALLY_H
#define SPOKELET_TESTS_TALLY_H

#include "harness/image.h"

#include <string>

namespace spokelet_test {

struct Tally {
    long count = 0;  // how many pixels were tallied
    double worst = 0.0;
    std::string first;

    void add(int x, int y, double by, const Pixel &p);
};

}  // namespace spokelet_test

#endif
