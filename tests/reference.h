// The reference pictures, one kept for each rendering stack and named for
// it, each with the model's fingerprint beside it.  docs/testing.md says
// what a stack's name records and when a reference judges.
#ifndef SPOKELET_TESTS_REFERENCE_H
#define SPOKELET_TESTS_REFERENCE_H

#include <cstdint>
#include <string>

namespace spokelet_test {

// The stack's name, usable as a file name: the face behind Sans Bold and
// its revision, the libraries' versions, and how the rasteriser draws it.
std::string rendering_stack();

// The reference that may judge the picture drawn here:
// tests/reference/STACK.png, and tests/reference/STACK.fingerprint beside
// it.
struct ReferenceChoice {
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
    [[nodiscard]] std::string why_not(const std::string &model_fingerprint) const;
};

ReferenceChoice choose_reference(const std::string &model_fingerprint);

// Where the model's fingerprint is kept beside a reference picture.
std::string fingerprint_path(const std::string &reference);

}  // namespace spokelet_test

#endif
