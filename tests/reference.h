// The reference pictures: one kept for each rendering stack, named for it.
#ifndef SPOKELET_TESTS_REFERENCE_H
#define SPOKELET_TESTS_REFERENCE_H

#include <string>
#include <vector>

namespace spokelet_test {

// What decides the picture's pixels besides the program: the face and its
// revision, the drawing libraries' versions, and how the rasteriser draws
// that face (antialiasing, hinting, hint metrics, autohinter, embedded
// bitmaps, synthetic bold), with settings that cannot change a pixel left
// out.  A name usable as a file name.
std::string rendering_stack();

// Where the reference picture of a rendering stack is kept, whether or not
// there is one: tests/reference/STACK.png.
std::string reference_path(const std::string &stack);

// The file names of the references kept, in order.
std::vector<std::string> references();

}  // namespace spokelet_test

#endif
