# Sourced by run.sh and setup.sh from the repository's root (run.sh asks on every start, so this
# costs one find and no other process).
# The stamp of the last good build, build/.build-stamp, holds the modification time and the path
# of every file the setup and the build read: sources, tests, benchmarks, tools, the schema, the
# CMake files and the scripts. The test data are read by the tests when they run, not by the build,
# and are left out.

build_inputs() {
  find CMakeLists.txt run.sh test.sh scripts src tools bench tests -path tests/data -prune -o -type f -printf '%T@ %p\n'
}

# Succeeds when build/ holds the program built from the tree as it stands: the same files with the
# same times as at the last good build (a changed, new, deleted or renamed file makes it stale).
build_is_current() {
  [ -x build/corvaline ] && [ -f build/Ban.mdb ] && [ -f build/.build-stamp ] &&
    [ "$(build_inputs)" = "$(< build/.build-stamp)" ]
}

# Notes the files before a build starts, so that a file changed during the build makes the next
# start build again; the note becomes the stamp once the build has succeeded.
build_stamp_begin() {
  mkdir -p build
  build_inputs > build/.build-stamp.next
}
build_stamp_commit() {
  mv build/.build-stamp.next build/.build-stamp
}
