// Loaded into the program under test with LD_PRELOAD: the first memory
// allocation made inside one cairo call fails, as when memory runs out at
// that moment, so that the tests see what the program makes of a failure
// inside the real library.
//
//   SPOKELET_FAIL_INSIDE     the call: cairo_create or
//                            cairo_image_surface_create
//   SPOKELET_FAILURE_MARKER  a file created once an allocation has been
//                            made to fail, so that a test can tell a
//                            failure that was made from one that was not
//                            (an allocator linked into the program itself,
//                            as clang's sanitizers do, comes before this
//                            one)
//
// Everything else is passed on to the next malloc and calloc in the
// search order, the C library's or a sanitizer's.  Both calls are made
// before the program starts any thread.

#include <cairo.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// Set while the chosen call runs, until one allocation in it has failed.
std::atomic<bool> failing{false};
std::atomic<bool> failed{false};
// Set while dlsym looks a function up: an allocation it asks for then
// fails, which it survives, rather than recursing into the lookup.
std::atomic<bool> resolving{false};

template <typename Function>
Function *next(const char *name)
{
    resolving = true;
    void *found = dlsym(RTLD_NEXT, name);
    resolving = false;
    if (found == nullptr) {
        std::abort();
    }
    // POSIX guarantees that a function's address survives the round trip
    // through void *.
    return reinterpret_cast<Function *>(found);
}

bool fail_now()
{
    if (!failing.exchange(false)) {
        return false;
    }
    failed = true;
    errno = ENOMEM;
    return true;
}

bool chosen(const char *call)
{
    const char *name = std::getenv("SPOKELET_FAIL_INSIDE");
    return name != nullptr && std::strcmp(name, call) == 0;
}

// Runs the real call, failing its first allocation where it is the one
// chosen, and says so in the marker file.
template <typename Call>
auto fail_inside(const char *name, Call call)
{
    failing = chosen(name);
    auto result = call();
    failing = false;
    const char *marker = std::getenv("SPOKELET_FAILURE_MARKER");
    if (failed && marker != nullptr) {
        const int fd = open(marker, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            close(fd);
        }
    }
    return result;
}

}  // namespace

extern "C" {

void *malloc(std::size_t size)
{
    if (resolving) {
        return nullptr;
    }
    static auto *real = next<void *(std::size_t)>("malloc");
    return fail_now() ? nullptr : real(size);
}

// The C library names its parameters with names reserved to it.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
void *calloc(std::size_t count, std::size_t size)
{
    if (resolving) {
        return nullptr;
    }
    static auto *real = next<void *(std::size_t, std::size_t)>("calloc");
    return fail_now() ? nullptr : real(count, size);
}

cairo_t *cairo_create(cairo_surface_t *target)
{
    static auto *real = next<cairo_t *(cairo_surface_t *)>("cairo_create");
    return fail_inside("cairo_create", [&] { return real(target); });
}

cairo_surface_t *cairo_image_surface_create(cairo_format_t format, int width, int height)
{
    static auto *real =
        next<cairo_surface_t *(cairo_format_t, int, int)>("cairo_image_surface_create");
    return fail_inside("cairo_image_surface_create", [&] { return real(format, width, height); });
}

}  // extern "C"
