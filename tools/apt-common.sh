# shellcheck shell=bash disable=SC2154  # apt_log is the caller's
# Sourced by install-deps.sh and fetch-debian-source.sh: the one way the
# project's scripts call apt.
#   apt_root ARG...       apt-get ARG... as root (through sudo otherwise),
#                         without questions, waiting up to 10 minutes for
#                         dpkg's lock; its output is appended to $apt_log
#   as_root COMMAND...    COMMAND as root, through sudo otherwise
#   apt_failed WHAT       says that WHAT failed and where apt's output is
#   deb_installed PACKAGE whether a Debian package is installed
# The caller sets apt_log (a file under build/) before calling apt_root.

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

apt_root() {
  mkdir -p "$(dirname "$apt_log")"
  # sudo asks for a password on the terminal, not through the log.
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@" \
    </dev/null >>"$apt_log" 2>&1
}

apt_failed() {
  echo "$1 failed; apt's output is in $apt_log" >&2
}

deb_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
