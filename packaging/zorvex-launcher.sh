#!/bin/sh
# Starts Zorvex for the player who runs it (installed as /usr/games/zorvex).
#
# The game writes its working files beside its executable and plays music only
# when the marker midas11.dll is in the folder it is started from, so it cannot
# run from the read-only installed folder. Every player gets a game folder of
# their own instead, kept equal to the installed one, and the game is started
# from there.
set -u

fail() {
  printf 'zorvex: %s\n' "$1" >&2
  exit 1
}

# The system's reason is the last part of a failing tool's message
# ("mkdir: cannot create directory '...': Permission denied").
reason() {
  printf '%s' "${1##*: }"
}

# The installed folder is found from the launcher's own place, so an unpacked
# copy of the package's tree works wherever it is.
self=$(readlink -f -- "$0") || fail "$0: cannot find the launcher's own path"
installed=$(readlink -f -- "${self%/*}/../lib/games/zorvex")
[ -f "$installed/zorvex" ] || fail "${self%/*}/../lib/games/zorvex: no installed game folder"

case ${XDG_DATA_HOME:-} in
  /*) data=$XDG_DATA_HOME ;;
  *)
    # A relative XDG_DATA_HOME is to be ignored, like an unset one.
    [ -n "${HOME:-}" ] || fail "no home directory: HOME is not set"
    data=$HOME/.local/share
    ;;
esac
folder=$data/zorvex

out=$(mkdir -p -- "$folder" 2>&1) || fail "$folder: cannot create the game folder: $(reason "$out")"

# Each file is written under a name of its own (this launcher's process id)
# and renamed into place, so two launchers started together, or one killed
# halfway, never leave a half-written file under the game's names.
temporary=
trap 'rm -f -- "$temporary"; exit 130' HUP INT TERM
for name in zorvex 1 2 3 4 midas11.dll; do
  target=$folder/$name
  cmp -s -- "$installed/$name" "$target" && continue
  temporary=$folder/.$name.$$.tmp
  out=$(cp -- "$installed/$name" "$temporary" 2>&1 && mv -f -T -- "$temporary" "$target" 2>&1) || {
    rm -f -- "$temporary"
    fail "$target: cannot copy from $installed: $(reason "$out")"
  }
done
temporary=
trap - HUP INT TERM

cd -- "$folder" 2>/dev/null || fail "$folder: cannot enter the game folder"
exec ./zorvex
