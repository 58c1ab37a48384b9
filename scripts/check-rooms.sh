#!/usr/bin/env bash
# Checks the rooms of src/: every folder is a room of src/rooms.txt;
# includes run only downward between rooms (in the order of rooms.txt);
# no room before the GL line names GL, GLUT or X; a room's hooks for the
# tests and the benchmark (its *_hooks.h) are included by no other room;
# and each room's room.h, which says what the room offers, names every
# other header of the room. Prints each breach; exits 1 if any.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
rooms=$(awk '/^--- GL line/ || /^#/ || NF == 0 { next } { print $1 }' src/rooms.txt)
for folder in src/*/; do
  room=$(basename "$folder")
  if ! grep -qx "$room" <<<"$rooms"; then
    echo "src/$room/ is in no room of src/rooms.txt"
    status=1
  fi
done
for room in $rooms; do
  index=src/$room/room.h
  if [[ ! -f $index ]]; then
    echo "$index is missing: each room says in it what it offers"
    status=1
    continue
  fi
  for header in src/"$room"/*.h; do
    name=$(basename "$header")
    [[ $name == room.h || $name == *_hooks.h ]] && continue
    if ! grep -q "^#include \"$name\"" "$index" || ! grep -q "^ \*   $name " "$index"; then
      echo "$index does not name and include $name"
      status=1
    fi
  done
done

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
' src/rooms.txt src/*/*.h src/*/*.cpp || status=1
exit $status
