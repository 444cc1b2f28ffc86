// The reference pictures: one kept for each rendering stack, named for it.
#ifndef SPOKELET_TESTS_REFERENCE_H
#define SPOKELET_TESTS_REFERENCE_H

#include <cstdint>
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

// The file names of the reference pictures kept, in order.
std::vector<std::string> references();

// The reference that may judge the picture drawn here.  Its name records
// the settings known to change the picture, but others do too (a font
// matrix, OpenType features, a scaled pixel size, ...), so beside each
// reference the model's fingerprint is kept from when it was kept,
// tests/reference/STACK.fingerprint: the reference judges only where the
// model draws the wheel as it drew it then.
struct ReferenceChoice {
    enum class Use : std::uint8_t {
        judges,         // kept for this very drawing
        none,           // no reference for this stack
        other_drawing,  // kept where the model drew the wheel otherwise
        no_fingerprint  // kept without the model's fingerprint: a fault of the tree
    };
    Use use = Use::none;
    std::string stack;        // rendering_stack()
    std::string path;         // reference_path(stack)
    std::string fingerprint;  // the one kept beside it, where there is one
    // Why the reference does not judge here; empty where it does.
    [[nodiscard]] std::string why_not(const std::string &model_fingerprint) const;
};

ReferenceChoice choose_reference(const std::string &model_fingerprint);

// Where the model's fingerprint is kept beside a reference picture.
std::string fingerprint_path(const std::string &reference);

}  // namespace spokelet_test

#endif
