#!/bin/sh
# Starts Zorvex for the player who runs it (installed as /usr/games/zorvex).
#
# The game writes its working files beside its executable and plays music only
# when the marker midas11.dll is in the folder it is started from, so it cannot
# run from the read-only installed folder. Every player gets a game folder of
# their own instead, kept equal to the installed one, and the game is started
# from there.
#
# The folder holds a program the player runs, so nobody else may be able to
# change it: it is made private (mode 700), and a folder someone else owns, or
# one in a parent others can write (without the sticky bit, which keeps them
# from renaming what is not theirs), is refused.
set -u

# The installed folder is found from the launcher's own place, so an unpacked
# copy of the package's tree works wherever it is.
self=$(readlink -f -- "$0") || self=
installed=${self:+$(readlink -f -- "${self%/*}/../lib/games/zorvex")}

# Every failure is one line on stderr and, for a start from the desktop menu
# where nobody sees stderr, the same text in a message box (when the installed
# folder has the program for it and there is a display).
fail() {
  printf 'zorvex: %s\n' "$1" >&2
  if [ -n "$installed" ] && [ -x "$installed/zorvex-message" ]; then
    "$installed/zorvex-message" "Zorvex cannot start" "$1" >/dev/null 2>&1 </dev/null
  fi
  exit 1
}

# The system's reason is the last part of a failing tool's message
# ("mkdir: cannot create directory '...': Permission denied").
reason() {
  printf '%s' "${1##*: }"
}

[ -n "$self" ] || fail "$0: cannot find the launcher's own path"
[ -f "$installed/zorvex" ] || fail "${self%/*}/../lib/games/zorvex: no installed game folder"

case ${XDG_DATA_HOME:-} in
  /*) data=$XDG_DATA_HOME ;;
  *)
    # A relative XDG_DATA_HOME is to be ignored, like an unset one. A relative
    # HOME would put the folder wherever the launcher was started.
    [ -n "${HOME:-}" ] || fail "no home directory: HOME is not set"
    case $HOME in
      /*) data=$HOME/.local/share ;;
      *) fail "$HOME: HOME is not an absolute path" ;;
    esac
    ;;
esac
folder=$data/zorvex
me=$(id -u)

# Folders made here are private from the start; the game gets the player's
# own umask back.
player_umask=$(umask)
umask 077
out=$(mkdir -p -- "$data" 2>&1) || fail "$folder: cannot create the game folder: $(reason "$out")"

# Owner (user id) and mode (octal) of a path, links followed.
owner_and_mode() {
  stat -L -c '%u %a' -- "$1" 2>/dev/null
}

# The parent: only the player or root may own it, and if others may write it
# the sticky bit must keep them from replacing the game folder.
# shellcheck disable=SC2046 # split into owner and mode
set -- $(owner_and_mode "$data")
[ $# -eq 2 ] || fail "$data: cannot read its owner and mode"
[ "$1" = "$me" ] || [ "$1" = 0 ] || fail "$folder: refused: its parent is owned by another user"
if [ $((0$2 & 01002)) -eq 2 ]; then
  fail "$folder: refused: others can write its parent, which has no sticky bit"
fi

# Another launcher started at the same time may make it first.
if [ ! -e "$folder" ] && [ ! -L "$folder" ]; then
  out=$(mkdir -- "$folder" 2>&1) || [ -d "$folder" ] ||
    fail "$folder: cannot create the game folder: $(reason "$out")"
fi
if [ -L "$folder" ]; then
  fail "$folder: refused: the game folder is a symbolic link"
fi
[ -d "$folder" ] || fail "$folder: cannot create the game folder: Not a directory"
# shellcheck disable=SC2046
set -- $(owner_and_mode "$folder")
[ $# -eq 2 ] || fail "$folder: cannot read its owner and mode"
[ "$1" = "$me" ] || fail "$folder: refused: the game folder is owned by another user"
# One made by an older launcher under a looser umask is tightened.
out=$(chmod 700 -- "$folder" 2>&1) || fail "$folder: cannot make it private: $(reason "$out")"
cd -- "$folder" 2>/dev/null || fail "$folder: cannot enter the game folder"

# A game folder on a file system mounted noexec can be filled but not run.
case ,$(findmnt -n -o OPTIONS --target . 2>/dev/null), in
  *,noexec,*)
    fail "$folder: on a file system mounted noexec, the game cannot run there; set XDG_DATA_HOME to a folder on another file system"
    ;;
esac

# Anything at a name the launcher uses that is not a regular file of the
# player's is removed: a FIFO (which would block whoever opens it), a link, a
# device, or a file someone else planted while an older folder was open to
# others. A folder is removed only when empty.
make_way() {
  if [ -L "$1" ] || { [ -e "$1" ] && { [ ! -f "$1" ] || [ "$(stat -c %u -- "$1")" != "$me" ]; }; }; then
    if [ -d "$1" ] && [ ! -L "$1" ]; then
      out=$(rmdir -- "$1" 2>&1) || fail "$folder/$1: a folder in the way: $(reason "$out")"
    else
      out=$(rm -f -- "$1" 2>&1) || fail "$folder/$1: cannot remove it: $(reason "$out")"
    fi
  fi
}

# Copying happens under a lock on a file in the folder, so that launchers
# started together take turns: none deletes another's temporary file, and
# the one that waits finds the copies made. Temporary files are left only by
# a launcher that was killed, and are removed under the lock.
make_way .lock
exec 9>>.lock || fail "$folder/.lock: cannot open the lock file"
flock -w 60 9 || fail "$folder/.lock: another launcher holds the lock for more than a minute"
rm -f -- .*.tmp

temporary=
trap 'rm -f -- "$temporary"; exit 130' HUP INT TERM
for name in zorvex 1 2 3 4 midas11.dll; do
  target=$folder/$name
  [ -f "$installed/$name" ] || fail "$installed/$name: not a regular file"
  make_way "$name"
  [ -f "$name" ] && cmp -s -- "$installed/$name" "$name" && continue
  # Written under a new name and renamed into place, so a launcher killed
  # halfway never leaves a half-written file under the game's names.
  temporary=$(mktemp -- ".$name.XXXXXXXXXX.tmp" 2>&1) || {
    out=$temporary
    temporary=
    fail "$target: cannot create a temporary file: $(reason "$out")"
  }
  out=$( (cp -- "$installed/$name" "$temporary" && chmod --reference="$installed/$name" -- "$temporary" &&
    mv -f -T -- "$temporary" "$name") 2>&1) || {
    rm -f -- "$temporary"
    fail "$target: cannot copy from $installed: $(reason "$out")"
  }
done
temporary=
trap - HUP INT TERM
# The game must not inherit the lock: it would hold it for as long as it runs.
exec 9>&-

umask "$player_umask"
exec ./zorvex
