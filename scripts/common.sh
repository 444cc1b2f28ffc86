# shellcheck shell=bash
# What the project's scripts share, each sourcing this before it changes
# folder:
#
#   absolute PATH   PATH, made absolute against the folder the script was
#                   started in
#   root            the project's folder
#   build           the build folder: $SPOKELET_BUILD_DIR, a relative one
#                   taken from the folder the script was started in, or
#                   root/build; always an absolute path
#   FONTCONFIG_FILE a person's own, made absolute in the same way, and
#                   unset where it is empty
#   processors      how many jobs to run at once: the processors this
#                   process may use
#   fail MESSAGE    says "SCRIPT: MESSAGE" on standard error and exits 1
#   suite BUILD [CTEST ARGUMENT...]
#                   the test suite of BUILD, through ctest; a run that
#                   finds no test fails, a filter that matches none too,
#                   and a refused switch or FONTCONFIG_FILE stops it first,
#                   in a line
#   dependencies COLUMN...
#                   dependencies.tsv's rows, each with the columns of those
#                   names alone, tab-separated, in that order
#   dependency_systems
#                   the names of dependencies.tsv's columns of systems, one
#                   a line ("on Debian", ...)
#   project_archive the tree's own files (project_files) as a tar archive,
#                   on standard output
#   copy_project DEST [TAR OPTION...]
#                   unpacks that archive into the folder DEST, made if need
#                   be, with tar's own options for extracting
#   have_apt        whether this machine has apt and dpkg to install
#                   Debian's packages with
#   as_root         what runs a command as root: sudo, or nothing for root
#   fontconfig_confdir
#                   the folder of fontconfig's own configuration, as its
#                   pkg-config file gives it, or /etc/fonts
#   release_name    this machine's release, by its code name (os-release)
#   debian_archives this machine's Debian archives, as apt reads them, one
#                   "URI SUITE COMPONENT" a line
#   process_stat PID
#                   what /proc says of a process after its command's name,
#                   which may hold spaces and parentheses: its state, its
#                   parent, its process group and the rest; fails where
#                   there is no such process
#   references      the folder of reference pictures, and their records
#   unnamed_pictures DIR
#                   the pictures in a folder of references that no record
#                   there names, one a line: what a rebaseline has
#                   replaced; remove_unnamed_pictures DIR removes them,
#                   saying so of each
#   cpp_files       the project's C++ sources and headers, relative to
#                   root, one a line
#   scripts_run     the shell scripts that a person or CI runs, relative to
#                   root, one a line; test_scripts, the suite's own
#   project_files   the tree's own files, relative to root, each ended by
#                   a NUL: in a git checkout those git tracks, and not what
#                   a person has left beside them; elsewhere, as in an
#                   unpacked archive, every file but those that .gitignore
#                   names

# The scripts read a command's whole answer before they look into it, into
# a variable or to its end, never through a reader that leaves at its first
# match: under pipefail such a reader could end the command by SIGPIPE, and
# the pipe would read as failed, the more often the busier the machine.

# A path as given, made absolute against the folder the script started in.
absolute() {
    if [[ "$1" == /* ]]; then
        printf '%s\n' "$1"
    else
        printf '%s\n' "$PWD/$1"
    fi
}

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck disable=SC2034  # for the scripts that source this
build="$(absolute "${SPOKELET_BUILD_DIR:-$root/build}")"
# The fontconfig file a person names, taken from the folder they started
# in; an empty one names none, which fontconfig would take for a file that
# loads no font.
if [ -n "${FONTCONFIG_FILE:-}" ]; then
    FONTCONFIG_FILE="$(absolute "$FONTCONFIG_FILE")"
    export FONTCONFIG_FILE
else
    unset FONTCONFIG_FILE
fi
processors="$(nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)"

# shellcheck disable=SC2034  # for the scripts that source this
references="$root/tests/judging/reference"

fail() {
    echo "${0##*/}: $*" >&2
    exit 1
}

# From the build folder: a ctest older than CMake 3.20 takes no
# --test-dir, and would look for tests in the folder it was started in.
suite() {
    local dir="$1"
    shift
    (cd "$dir" && { [ ! -x tests/spokelet_tests ] || tests/spokelet_tests --switches; } &&
        ctest --output-on-failure --no-tests=error --parallel "$processors" "$@")
}

# dependencies.tsv's columns by their names, in its first line after the
# comments.
dependencies() {
    local IFS=$'\t'
    awk -F '\t' -v OFS='\t' -v wanted="$*" '
        /^#/ { next }
        !header++ {
            for (i = 1; i <= NF; i++) column[$i] = i
            n = split(wanted, names, "\t")
            for (j = 1; j <= n; j++) if (!(names[j] in column)) {
                print "dependencies.tsv has no column " names[j] > "/dev/stderr"; failed = 1; exit 1
            }
            next
        }
        { line = $(column[names[1]])
          for (j = 2; j <= n; j++) line = line OFS $(column[names[j]])
          print line }
        END { exit failed }' "$root/dependencies.tsv"
}

dependency_systems() {
    awk -F '\t' '/^#/ { next } { for (i = 1; i <= NF; i++) if (seen) print $i; else if ($i == "oldest") seen = 1; exit }' \
        "$root/dependencies.tsv"
}

project_archive() {
    project_files | tar --create --directory="$root" --null --files-from=- --file=-
}

copy_project() {
    local dest="$1"
    shift
    mkdir -p "$dest"
    project_archive | tar --extract "$@" --directory="$dest" --file=-
}

have_apt() {
    command -v apt-get >/dev/null 2>&1 && command -v dpkg-query >/dev/null 2>&1
}

# shellcheck disable=SC2034  # for the scripts that source this
if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi

process_stat() {
    local line
    read -r line 2>/dev/null <"/proc/$1/stat" || return 1
    printf '%s\n' "${line##*) }"
}

fontconfig_confdir() {
    pkg-config --variable=confdir fontconfig 2>/dev/null || echo /etc/fonts
}

release_name() {
    sed -n 's/^VERSION_CODENAME=//p' /etc/os-release
}

debian_archives() {
    # shellcheck disable=SC2016  # apt's own placeholders
    apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' |
        sort -u
}

unnamed_pictures() {
    local picture named
    named="$(cat "$1"/*.reference 2>/dev/null | sed -n 's/^picture //p')"
    for picture in "$1"/*.png; do
        [ -e "$picture" ] || continue
        grep -qxF "${picture##*/}" <<<"$named" || printf '%s\n' "$picture"
    done
}

remove_unnamed_pictures() {
    local picture
    while IFS= read -r picture; do
        rm -f -- "$picture"
        echo "${0##*/}: removed ${picture#"$root/"}, which no stack's record names any longer" >&2
    done < <(unnamed_pictures "$1")
}

cpp_files() {
    (cd "$root" && printf '%s\n' src/*.cpp sanitizers/*.cpp tests/*/*.cpp bench/*.cpp tests/*/*.h)
}

scripts_run() {
    (cd "$root" && printf '%s\n' scripts/* bench/run .ci/run)
}

test_scripts() {
    (cd "$root" && printf '%s\n' tests/scripts/*-test debian/tests/suite)
}

project_files() {
    if [ -e "$root/.git" ] && command -v git >/dev/null 2>&1; then
        # What git tracks and is there: a file removed from the tree but not
        # yet from git is not.
        local tracked
        git -C "$root" ls-files -z --cached | while IFS= read -r -d '' tracked; do
            if [ -e "$root/$tracked" ] || [ -L "$root/$tracked" ]; then
                printf '%s\0' "$tracked"
            fi
        done
        return
    fi
    # .gitignore's patterns as find's: "/NAME" at the top of the tree only,
    # "NAME" anywhere, and "NAME/" a folder alone.
    local pattern ignored=(-name .git)
    while IFS= read -r pattern; do
        case "$pattern" in
            "" | "#"*) continue ;;
            "!"*) fail "cannot list a tree whose .gitignore re-includes $pattern" ;;
        esac
        local kind=()
        if [[ "$pattern" == */ ]]; then
            kind=(-type d)
            pattern="${pattern%/}"
        fi
        if [[ "$pattern" == /* ]]; then
            ignored+=(-o \( -path "./${pattern#/}" ${kind[@]+"${kind[@]}"} \))
        else
            ignored+=(-o \( -name "$pattern" ${kind[@]+"${kind[@]}"} \))
        fi
    done < <(cat "$root/.gitignore" 2>/dev/null || true)
    local path
    (cd "$root" && find . \( "${ignored[@]}" \) -prune -o ! -type d -print0) |
        while IFS= read -r -d '' path; do
            printf '%s\0' "${path#./}"
        done
}
