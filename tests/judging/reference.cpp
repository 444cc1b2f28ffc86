/*
 * Decides which kept reference picture, if there is one, may judge the wheel on the rendering
 * stack in use, and writes a new one for a rebaseline. choose_reference reads the stack's record,
 * settles `use` from it, words why_not from that, and loads the picture only where `use` comes out
 * as judges. Paths from in_folder open files, while those from in_tree go only into messages.
 * write_reference puts its files under output_root(), not in the folder choose_reference reads.
 */
#include "judging/reference.h"

#include "harness/files.h"
#include "harness/handles.h"
#include "judging/rendering_stack.h"
#include "suite_paths.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <vector>

namespace spokelet_test {

namespace {

// The folder of references, to read and write in, and as the tree names
// it, to word.
std::string in_folder(const std::string &name)
{
    return std::string(SPOKELET_REFERENCES) + "/" + name;
}
std::string in_tree(const std::string &name)
{
    return std::string(SPOKELET_REFERENCES_IN_TREE) + "/" + name;
}

std::string record_name(const std::string &stack)
{
    return stack + ".reference";
}

// The stacks that references are kept for, in order.
std::vector<std::string> stacks_kept()
{
    // Must stay the suffix record_name appends: cutting it off gives back the stack's name, so
    // "a_b.reference" lists as "a_b".
    const std::string suffix = ".reference";
    std::vector<std::string> stacks;
    for (const std::string &name : entries(SPOKELET_REFERENCES)) {
        if (g_str_has_suffix(name.c_str(), suffix.c_str())) {
            stacks.push_back(name.substr(0, name.size() - suffix.size()));
        }
    }
    std::sort(stacks.begin(), stacks.end());
    return stacks;
}

// A record's lines: "fingerprint HEX" and "picture NAME.png".
struct Record {
    std::string fingerprint;
    std::string picture;
};

// Reads pairs of words split at whitespace, so a value cannot hold a space. Other keys are
// skipped, a repeated key keeps its last value, and a missing one stays empty, which
// choose_reference takes as incomplete.
Record read_record(const std::string &path)
{
    Record record;
    std::istringstream lines(read_file(path));
    std::string key;
    std::string value;
    while (lines >> key >> value) {
        if (key == "fingerprint") {
            record.fingerprint = value;
        } else if (key == "picture") {
            record.picture = value;
        }
    }
    return record;
}

// Why a reference of this use does not judge the model's drawing here.
std::string why_not(const Reference &r, const std::string &model_fingerprint)
{
    switch (r.use) {
    case Reference::Use::judges:
        return "";
    case Reference::Use::none: {
        std::string known;
        for (const std::string &stack : stacks_kept()) {
            known += "\n  " + stack;
        }
        return "no reference image for this rendering stack, " + r.stack +
               "; references exist for:" + known;
    }
    case Reference::Use::other_drawing:
        return "the reference for this rendering stack, " + r.named +
               ", was kept where the model drew the wheel otherwise (fingerprint " + r.fingerprint +
               ", and " + model_fingerprint +
               " here): a font setting that the stack's name does not record, or another "
               "release of a library, draws other pixels here, and the reference cannot judge "
               "them";
    case Reference::Use::incomplete:
        return "the reference's record " + r.record +
               " does not name both the model's fingerprint and a picture kept beside it; "
               "scripts/rebaseline writes all of them";
    }
    return "";
}

// `use` keeps its default, none, and `named` is the record's path until choose_reference finds a
// picture to name instead.
Reference reference_for(const std::string &stack)
{
    Reference r;
    r.stack = stack;
    r.record = in_tree(record_name(stack));
    r.named = r.record;
    return r;
}

}  // namespace

Reference choose_reference(const WheelModel &model, bool required)
{
    Reference r = reference_for(rendering_stack());
    const std::string record_path = in_folder(record_name(r.stack));
    Record record;
    if (!exists(record_path)) {
        r.use = Reference::Use::none;
    } else {
        record = read_record(record_path);
        r.fingerprint = record.fingerprint;
        // An empty name has to be ruled out before exists, since in_folder("") would give the
        // folder itself.
        if (record.fingerprint.empty() || record.picture.empty() ||
            !exists(in_folder(record.picture))) {
            r.use = Reference::Use::incomplete;
        } else {
            r.named = in_tree(record.picture);
            r.use = r.fingerprint == model.fingerprint ? Reference::Use::judges
                                                       : Reference::Use::other_drawing;
        }
    }
    // Comes after `use`, `named` and `fingerprint` are settled, since the wording draws on all
    // three.
    r.why_not = why_not(r, model.fingerprint);
    // A stack with no record at all is passed over even where a reference is required; only
    // why_not tells of it.
    if (r.use == Reference::Use::incomplete ||
        (r.use == Reference::Use::other_drawing && required)) {
        r.fails_because = r.why_not;
    }
    if (r.use == Reference::Use::judges) {
        r.picture = load_png(in_folder(record.picture));
        // A picture that cannot be loaded or has another size leaves `use` at judges and why_not
        // empty, so compares() is what tells whether there is a picture to compare with.
        if (!r.picture.error.empty()) {
            r.not_comparable = r.picture.error;
        } else if (r.picture.width != canvas_size || r.picture.height != canvas_size) {
            std::ostringstream size;
            size << "it is " << r.picture.width << " \u00d7 " << r.picture.height << " pixels, not "
                 << canvas_size << " \u00d7 " << canvas_size;
            r.not_comparable = size.str();
        }
    }
    return r;
}

Reference no_reference()
{
    Reference none = reference_for(rendering_stack());
    // The empty fingerprint shows nowhere, as the wording for none does not use it.
    none.why_not = why_not(none, "");
    return none;
}

std::string write_reference(const Reference &reference, const Image &picture,
                            const WheelModel &model)
{
    // Named by the SHA-256 of its bytes, after the face it shows, in the
    // build's folder of what the rebaseline wrote: the tree's folder
    // changes only when scripts/rebaseline copies them in.
    const std::string folder = output_root() + "/rebaseline";
    g_mkdir_with_parents(folder.c_str(), 0755);
    // The final name depends on the encoded bytes, so the picture is first saved under a passing
    // name, read back and removed.
    const std::string drawn = folder + "/" + reference.stack + ".drawn";
    save_png(picture, drawn);
    const std::string bytes = read_file(drawn);
    g_remove(drawn.c_str());
    const Text sum(g_compute_checksum_for_data(
        G_CHECKSUM_SHA256, reinterpret_cast<const guchar *>(bytes.data()), bytes.size()));
    // The face is what precedes the first underscore, "sans" from "sans_x_y"; without an
    // underscore, find gives npos and the whole stack name is taken.
    const std::string face = reference.stack.substr(0, reference.stack.find('_'));
    // Equal bytes under the same face give the same name, so stacks that draw alike share one
    // file.
    const std::string name = face + "_" + std::string(sum.get()).substr(0, 16) + ".png";
    // The picture goes before the record, so that a run stopped between the two leaves no new
    // record naming a picture not yet written.
    write_file(folder + "/" + name, bytes);
    write_file(folder + "/" + record_name(reference.stack),
               "fingerprint " + model.fingerprint + "\npicture " + name + "\n");
    return "wrote the picture for " + reference.stack + ", " + name + ", and its record with " +
           "the model's fingerprint in " + folder +
           "; scripts/rebaseline copies them into the tree";
}

}  // namespace spokelet_test
