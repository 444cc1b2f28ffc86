/*
 * Folds each pixel reported into a running count, the largest deviation and a description of the
 * first.
 */
#include "judging/tally.h"

#include <algorithm>
#include <sstream>

namespace spokelet_test {

void Tally::add(int x, int y, double by, const Pixel &p)
{
    // The count before the increment is zero only on the first call.
    if (count++ == 0) {
        std::ostringstream s;
        s << "(" << x << "," << y << ") is rgba(" << p.r << "," << p.g << "," << p.b << "," << p.a
          << ")";
        first = s.str();
    }
    worst = std::max(worst, by);
}

}  // namespace spokelet_test
