# shellcheck shell=bash
# What the project's scripts share, each sourcing this before it changes
# folder.  A command's whole answer is read before it is looked into, never
# piped to a reader that leaves at its first match, which under pipefail
# could end the command by SIGPIPE and the pipe read as failed.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fail() {
    echo "${0##*/}: $*" >&2
    exit 1
}
# A command's help is its head, the comment after its first line: -h or
# --help before any "--" prints it on standard output, with status 0; a
# mistake prints the head's usage lines, those that start with the
# command's name, on standard error, with status 2.
command_name="$(basename "$(dirname "$0")")/${0##*/}"
help_text() {
    awk 'NR == 1 { next } !/^#/ { exit } /^# shellcheck/ { next } { sub(/^# ?/, ""); print }' "$0"
}
answer_help() {  # THE COMMAND'S ARGUMENTS
    local arg
    for arg in "$@"; do
        case "$arg" in
            --) return 0 ;;
            -h | --help) help_text; exit 0 ;;
        esac
    done
}
refuse() {  # WHAT WAS WRONG...
    echo "$command_name: $*" >&2
    usage
}
usage() {
    help_text | awk -v name="$command_name" \
        '$1 == name { sub(/^ +/, ""); sub(/   .*/, ""); print "usage: " $0 }' >&2
    echo "($command_name --help says more)" >&2
    exit 2
}

# CMake reads a ";" in a path as a list separator, and cannot configure
# even an empty project under a folder with a '"' in its name.
case "$root" in
    *[\;\"]*) fail "the tree is in a folder whose path holds a ';' or a '\"', which CMake" \
        "cannot build in; move it to another folder: $root" ;;
esac

# Settings that CMake now has, refused by the name of what replaces them.
no_longer() {  # VARIABLE WHAT-REPLACES-IT
    [ -z "${!1:-}" ] || fail "$1 is no longer read: $2"
}
no_longer SPOKELET_CMAKE_ARGS \
    "give CMake's arguments after --, or keep them in CMakeUserPresets.json"
no_longer SPOKELET_BUILD_TYPE "CMake reads CMAKE_BUILD_TYPE from the environment for a new build"
no_longer SPOKELET_BUILD_DIR "the scripts build in build-PRESET (CMakePresets.json);" \
    "a folder of your own is a binaryDir in CMakeUserPresets.json"

# A person's fontconfig file, taken from the folder they started in; an
# empty one names none, which fontconfig would take for a file that loads
# no font.
if [ -n "${FONTCONFIG_FILE:-}" ]; then
    [[ "$FONTCONFIG_FILE" == /* ]] || FONTCONFIG_FILE="$PWD/$FONTCONFIG_FILE"
    export FONTCONFIG_FILE
else
    unset FONTCONFIG_FILE
fi
# As many jobs as this process has processors, unless the person says;
# make where there is make, else Ninja, unless CMAKE_GENERATOR says.
processors="$(nproc 2>/dev/null || sysctl -n hw.ncpu 2>/dev/null || echo 2)"
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$processors}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$processors}"
if [ -z "${CMAKE_GENERATOR:-}" ] && ! command -v make >/dev/null 2>&1 &&
    command -v ninja >/dev/null 2>&1; then
    export CMAKE_GENERATOR=Ninja
fi
# The Makefiles that CMake writes break where a path holds a "#"; Ninja's
# files do not.
if [[ "$root" == *"#"* ]]; then
    [[ "${CMAKE_GENERATOR:-Ninja}" == *Ninja* ]] || fail "the tree's path holds a '#', which" \
        "CMake's $CMAKE_GENERATOR cannot build under; leave CMAKE_GENERATOR unset for Ninja"
    export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
fi

# shellcheck disable=SC2034  # for the scripts that source this
references="$root/tests/judging/reference"
# The Debian packages of the faces that the checks draw with, or with
# "kept", of those whose references the tree keeps (tests/checks/faces.tsv).
face_packages() {  # [kept]
    awk -F '\t' -v only="${1:-}" '!/^#/ && (only == "" || $3 == only) { print $2 }' \
        "$root/tests/checks/faces.tsv"
}

# dependencies.tsv's rows, with the columns of those names alone, in that
# order, tab-separated.
dependencies() {
    local IFS=$'\t'
    awk -F '\t' -v OFS='\t' -v wanted="$*" '
        /^#/ { next }
        !header++ { for (i = 1; i <= NF; i++) column[$i] = i; n = split(wanted, names, "\t"); next }
        { line = $(column[names[1]])
          for (j = 2; j <= n; j++) line = line OFS $(column[names[j]])
          print line }' \
        "$root/dependencies.tsv"
}

# The tree's own files as a tar archive: what git tracks, or, with no git,
# every file but what .gitignore names.
project_archive() {
    if [ -e "$root/.git" ] && command -v git >/dev/null 2>&1; then
        git -C "$root" ls-files -z --cached |
            (cd "$root" && while IFS= read -r -d '' f; do
                if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi
            done) | tar --create --directory="$root" --null --files-from=- --file=-
    else
        # .gitignore's patterns as tar's: "/NAME" at the top alone, "NAME"
        # anywhere (tar's own reading of .gitignore knows neither form).
        local pattern excluded=()
        while IFS= read -r pattern; do
            pattern="${pattern%/}"
            case "$pattern" in
                "" | "#"*) ;;
                /*) excluded+=(--anchored "--exclude=./${pattern#/}") ;;
                *) excluded+=(--no-anchored "--exclude=$pattern") ;;
            esac
        done < <(cat "$root/.gitignore" 2>/dev/null || true)
        tar --create --directory="$root" --anchored --exclude=./.git \
            ${excluded[@]+"${excluded[@]}"} --file=- .
    fi
}
copy_project() {  # DEST [TAR OPTION...]
    local dest="$1"
    shift
    mkdir -p "$dest"
    project_archive | tar --extract "$@" --directory="$dest" --file=-
}
# The same, each file dated as debian/changelog's last entry, whenever it
# was checked out or changed, as a package's sources are: a file older than
# that would keep its own date in the package.
copy_dated() {  # DEST [TAR OPTION...]
    local date
    date="$(dpkg-parsechangelog -l "$root/debian/changelog" -S Timestamp)"
    copy_project "$@"
    find "$1" -exec touch -h -d "@$date" {} +
}

have_apt() {
    command -v apt-get >/dev/null 2>&1 && command -v dpkg-query >/dev/null 2>&1
}
# shellcheck disable=SC2034  # for the scripts that source this
if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi

# This machine's release by the name that apt reads it under: testing's
# and unstable's os-release name the coming release, which apt may read as
# testing, or as sid or unstable.
release_name() {
    local codename suites
    codename="$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release)"
    suites="$(debian_archives | cut -d ' ' -f 2)"
    if grep -qxF "$codename" <<<"$suites" || [[ "$(cat /etc/debian_version)" != */sid ]]; then
        echo "$codename"
    elif grep -qx testing <<<"$suites"; then
        echo testing
    else
        echo sid
    fi
}
# This machine's Debian archives, as apt reads them, one "URI SUITE
# COMPONENT" a line.
debian_archives() {
    # shellcheck disable=SC2016  # apt's own placeholders
    apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' |
        sort -u
}

# The sources of RELEASE in apt's one-line form: each Debian suite of this
# machine's archives, renamed; a release under development has no updates
# or security suites.
release_sources() {
    local host uri suite component
    host="$(release_name)"
    [ -n "$host" ] || fail "this machine's release has no code name"
    while read -r uri suite component; do
        case "$host:$suite" in
            "$host:$host" | sid:unstable) echo "deb $uri $1 $component" ;;
            "$host:$host-updates" | "$host:$host-security")
                case "$1" in
                    sid | unstable | experimental) ;;
                    *) echo "deb $uri $1${suite#"$host"} $component" ;;
                esac
                ;;
        esac
    done < <(debian_archives)
}

# The pictures in a folder of references that no record there names any
# longer, removed, saying so of each.
remove_unnamed_pictures() {
    local picture named
    named="$(cat "$1"/*.reference 2>/dev/null | sed -n 's/^picture //p')"
    for picture in "$1"/*.png; do
        if [ ! -e "$picture" ] || grep -qxF "${picture##*/}" <<<"$named"; then continue; fi
        rm -f -- "$picture"
        echo "${0##*/}: removed ${picture#"$root/"}, which no stack's record names any longer" >&2
    done
}
