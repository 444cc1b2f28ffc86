// The rendering stack's name: what draws the wheel's pixels here, the face
// behind Sans Bold and its revision, the libraries' versions, and how the
// rasteriser draws it.  A reference is kept for each stack
// (reference.h); docs/testing.md, "Reference images", says what the name
// records.
#ifndef SPOKELET_TESTS_RENDERING_STACK_H
#define SPOKELET_TESTS_RENDERING_STACK_H

#include <string>

namespace spokelet_test {

// The stack's name, usable as a file name.
std::string rendering_stack();

}  // namespace spokelet_test

#endif
