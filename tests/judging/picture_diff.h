// A picture beside a reference picture of the same rendering stack, pixel
// by pixel, within a stated tolerance, as cairo's test suite compares its
// own; how such a comparison fails, in a line.
#ifndef SPOKELET_TESTS_PICTURE_DIFF_H
#define SPOKELET_TESTS_PICTURE_DIFF_H

#include "harness/image.h"
#include "judging/tally.h"

#include <string>

namespace spokelet_test {

struct ReferenceComparison {
    Tally off;         // pixels beyond the per-pixel tolerance
    Image difference;  // white where they agree, darker the more they differ
    [[nodiscard]] bool passes() const;
};

ReferenceComparison compare_with_reference(const Image &picture, const Image &reference);

std::string reference_finding(const ReferenceComparison &comparison);

}  // namespace spokelet_test

#endif
