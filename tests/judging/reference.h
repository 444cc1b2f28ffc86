// The reference pictures: for each rendering stack (rendering_stack.h) a
// record, STACK.reference, that names the model's fingerprint and the
// picture kept for that stack, each picture kept once however many stacks
// draw it the same.  Choosing the one that may judge the picture drawn
// here and loading it, the rule that a required reference fails where it
// would be passed over, and writing one (a rebaseline); comparing is
// picture_diff.h's.  docs/testing.md, "Reference images", says when a
// reference judges.
#ifndef SPOKELET_TESTS_REFERENCE_H
#define SPOKELET_TESTS_REFERENCE_H

#include "harness/image.h"
#include "judging/wheel_model.h"

#include <cstdint>
#include <string>

namespace spokelet_test {

// The reference for the stack in use, and what it may say of the picture
// drawn here.  Every path it words is one in the tree
// ("tests/judging/reference/..."), wherever the tree is.
struct Reference {
    enum class Use : std::uint8_t {
        judges,         // kept for this very drawing
        none,           // no reference for this stack
        other_drawing,  // kept where the model drew the wheel otherwise
        incomplete  // a record without the model's fingerprint or a picture: a fault of the tree
    };
    Use use = Use::none;
    std::string stack;        // rendering_stack()
    std::string record;       // the stack's record, where it is or would be, in the tree
    std::string named;        // the picture the record names, in the tree; else the record
    std::string fingerprint;  // the one the record names, where it names one
    // Why the reference does not judge here; empty where it does.
    std::string why_not;
    // Where the reference's judgement fails without comparing: an incomplete
    // record, or, where a judging reference is required, one kept for
    // another drawing.  Empty where it does not.
    std::string fails_because;
    // Where it judges: the picture kept, or why it cannot be compared.
    Image picture;
    std::string not_comparable;

    [[nodiscard]] bool compares() const { return use == Use::judges && not_comparable.empty(); }
};

// The reference for the model drawn here, loaded where it judges.  Where
// `required`, one kept for another drawing fails the reference's judgement
// rather than being passed over (SPOKELET_REFERENCE_REQUIRED).
Reference choose_reference(const WheelModel &model, bool required);

// A reference that names the stack in use and judges nothing, for a
// picture to be judged against the model alone.
Reference no_reference();

// Writes the picture for the stack in use, named by its contents, and the
// stack's record naming it and the model's fingerprint, into the build's
// folder of what the rebaseline wrote (BUILD/tests/output/rebaseline),
// from which scripts/rebaseline copies them into the tree.  Returns what
// it wrote, in a line.
std::string write_reference(const Reference &reference, const Image &picture,
                            const WheelModel &model);

}  // namespace spokelet_test

#endif
