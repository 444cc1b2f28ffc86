// The reference pictures, one kept for each rendering stack and named for
// it, each with the model's fingerprint beside it: choosing the one that
// may judge the picture drawn here, loading it, comparing a picture with
// it, the rule that a required reference fails where it would be passed
// over, and writing one (a rebaseline).  docs/testing.md says what a
// stack's name records and when a reference judges.
#ifndef SPOKELET_TESTS_REFERENCE_H
#define SPOKELET_TESTS_REFERENCE_H

#include "image.h"
#include "measures.h"
#include "wheel_model.h"

#include <cstdint>
#include <string>

namespace spokelet_test {

// The stack's name, usable as a file name: the face behind Sans Bold and
// its revision, the libraries' versions, and how the rasteriser draws it.
std::string rendering_stack();

// The reference for the stack in use, tests/reference/STACK.png with
// tests/reference/STACK.fingerprint beside it, and what it may say of the
// picture drawn here.
struct Reference {
    enum class Use : std::uint8_t {
        judges,         // kept for this very drawing
        none,           // no reference for this stack
        other_drawing,  // kept where the model drew the wheel otherwise
        no_fingerprint  // kept without the model's fingerprint: a fault of the tree
    };
    Use use = Use::none;
    std::string stack;        // rendering_stack()
    std::string path;         // where the stack's reference is, or would be
    std::string fingerprint;  // the one kept beside it, where there is one
    // Why the reference does not judge here; empty where it does.
    std::string why_not;
    // Where the reference's check fails without comparing: a reference
    // kept without its fingerprint, or, where a judging reference is
    // required, one kept for another drawing.  Empty where it does not.
    std::string fails_because;
    // Where it judges: the picture kept, or why it cannot be compared.
    Image picture;
    std::string not_comparable;

    [[nodiscard]] bool compares() const { return use == Use::judges && not_comparable.empty(); }
};

// The reference for the model drawn here, loaded where it judges.  Where
// `required`, one kept for another drawing fails the reference's check
// rather than being passed over (SPOKELET_REFERENCE_REQUIRED).
Reference choose_reference(const WheelModel &model, bool required);

// A reference that names the stack in use and judges nothing, for a
// picture to be judged against the model alone.
Reference no_reference();

// The picture beside a reference picture of the same rendering stack.
struct ReferenceComparison {
    Tally off;         // pixels beyond the per-pixel tolerance
    Image difference;  // white where they agree, darker the more they differ
    [[nodiscard]] bool passes() const;
};

ReferenceComparison compare_with_reference(const Image &picture, const Image &reference);

// How a comparison with the reference fails, in a line.
std::string reference_finding(const ReferenceComparison &comparison);

// Writes the picture as the reference for the stack in use, with the
// model's fingerprint beside it, replacing any kept before, and adds the
// picture's path to the list of what the rebaseline wrote; returns what
// it wrote, in a line.
std::string write_reference(const Reference &reference, const Image &picture,
                            const WheelModel &model);

// The list of what a rebaseline wrote: each picture's path, a line each,
// in the order written.  scripts/rebaseline reads it.
std::string rebaselined_list();

}  // namespace spokelet_test

#endif
