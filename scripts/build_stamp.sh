# Sourced by run.sh and setup.sh from the repository's root. run.sh asks on every start, so the
# check runs no other process: bash's own globbing and file tests.
# The stamp of the last good build, build/.build-stamp, holds the list of the files the setup and
# the build read (sources, tests, benchmarks, tools, the schema, the CMake files, the scripts);
# its time is the time the build began. The test data are read by the tests when they run, not
# by the build, and are left out.

# Sets build_inputs to that list, one path a line, and build_newer to 1 when one of the files is
# newer than the stamp.
scan_build_inputs() {
  local f
  shopt -s globstar nullglob
  build_inputs=""
  build_newer=0
  for f in CMakeLists.txt run.sh test.sh scripts/** src/** tools/** bench/** tests/**; do
    [[ -f $f && $f != tests/data/* ]] || continue
    build_inputs+="$f"$'\n'
    [[ $f -nt build/.build-stamp ]] && build_newer=1
  done
  shopt -u globstar nullglob
}

# Succeeds when build/ holds the program built from the tree as it stands: no file is newer than
# the stamp, and none has come or gone since.
build_is_current() {
  [[ -x build/corvaline && -f build/Ban.mdb && -f build/.build-stamp ]] || return 1
  scan_build_inputs
  local stamp=""
  IFS= read -r -d '' stamp < build/.build-stamp || true
  [[ $build_newer == 0 && $build_inputs == "$stamp" ]]
}

# Notes the files before a build starts, so that a file changed during the build is newer than the
# stamp; the note becomes the stamp once the build has succeeded.
build_stamp_begin() {
  mkdir -p build
  scan_build_inputs
  printf '%s' "$build_inputs" > build/.build-stamp.next
}
build_stamp_commit() {
  mv build/.build-stamp.next build/.build-stamp
}
