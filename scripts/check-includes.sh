#!/usr/bin/env bash
# Checks that includes run only downward between the rooms of src/ (in
# the order of src/rooms.txt), that no room before the GL line names
# GL, GLUT or X, and that a room's hooks for the tests and the benchmark
# (its *_hooks.h) are included by no other room. Prints each include that
# breaks a rule; exits 1 if any.
set -euo pipefail
cd "$(dirname "$0")/.."

awk '
  FNR == NR {
    if ($0 ~ /^--- GL line/) { gl = 1; next }
    if ($0 ~ /^#/ || NF == 0) next
    rank[$1] = ++n; windowed[$1] = gl; next
  }
  FNR == 1 { split(FILENAME, part, "/"); room = part[2]; file = part[3] }
  /^#include/ {
    if (room == "track" && file == "kestrim.cpp") next  # the entry point hands over to app
    if (!windowed[room] && $2 ~ /^<(GL|X11)\//) {
      printf "%s:%d: %s before the GL line includes %s\n", FILENAME, FNR, room, $2; bad = 1
    }
    if ($2 !~ /^"/) next
    target = $2; gsub(/"/, "", target)
    to = room
    if (target ~ /^\.\.\//) { split(target, t, "/"); to = t[2] }
    if (!(to in rank)) {
      printf "%s:%d: %s is in no room of src/rooms.txt\n", FILENAME, FNR, target; bad = 1
    } else if (rank[to] > rank[room]) {
      printf "%s:%d: %s includes %s, a room above it\n", FILENAME, FNR, room, target; bad = 1
    } else if (target ~ /_hooks\.h$/ && to != room) {
      printf "%s:%d: %s includes %s, a hook of another room\n", FILENAME, FNR, room, target; bad = 1
    }
  }
  END { exit bad }
' src/rooms.txt src/*/*.h src/*/*.cpp
