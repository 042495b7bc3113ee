#!/usr/bin/env bash
# Downloads Debian source packages into a folder, unpacking nothing:
#   tools/fetch-debian-source.sh DEST_DIR SOURCE_PACKAGE...
# Each package's .dsc, orig tarball and Debian changes land in DEST_DIR; a
# package whose orig tarball is already there is skipped. The sources come from
# the archive the machine's binary packages come from: when apt has no source
# entries, this adds deb-src twins of the machine's own Debian entries (a file
# zorvex-deb-src.sources or .list beside them) and updates apt's lists.
# apt's output goes to build/fetch-debian-source.log, which an error names.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tools/apt-common.sh
. "$here/apt-common.sh"
apt_log=$(dirname "$here")/build/fetch-debian-source.log

if [ $# -lt 2 ]; then
  echo "usage: $0 DEST_DIR SOURCE_PACKAGE..." >&2
  exit 2
fi
dest=$1
shift

wanted=()
for package in "$@"; do
  compgen -G "$dest/${package}_*.orig.tar.*" >/dev/null || wanted+=("$package")
done
[ ${#wanted[@]} -eq 0 ] && exit 0
mkdir -p "$dest" "$(dirname "$apt_log")"
: >"$apt_log"

# Source indexes apt has downloaded.
has_source_indexes() {
  # shellcheck disable=SC2016  # apt's own format fields, not the shell's
  apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources
}

# The twins go beside the machine's entries, in the same format: a deb822 file
# when Debian's entries are one (debian.sources), one-line entries otherwise.
# Entries that name deb-src already (whose lists were never updated) are kept.
add_source_entries() {
  local parts list file twins
  eval "$(apt-config shell parts Dir::Etc::sourceparts/d list Dir::Etc::sourcelist/f)"
  parts=${parts%/}
  if grep -qs '^deb-src ' "$list" "$parts"/*.list ||
     grep -qsE '^Types:.*\bdeb-src\b' "$parts"/*.sources; then
    return
  fi
  if [ -f "$parts/debian.sources" ]; then
    file=$parts/zorvex-deb-src.sources
    twins=$(sed 's/^Types:.*/Types: deb-src/' "$parts/debian.sources")
  else
    file=$parts/zorvex-deb-src.list
    twins=$({ grep -sh '^deb ' "$list" "$parts"/*.list || true; } | sed 's/^deb /deb-src /')
  fi
  if [ -z "$twins" ]; then
    echo "apt has no deb-src entries, and no Debian entries to repeat as deb-src" >&2
    exit 1
  fi
  printf '%s\n' "$twins" | as_root tee "$file" >/dev/null
  echo "Added deb-src entries for Debian's sources: $file"
}

if ! has_source_indexes; then
  add_source_entries
  if ! apt_root update; then
    apt_failed "Updating apt's lists"
    exit 1
  fi
  if ! has_source_indexes; then
    echo "apt's lists have no source indexes, even after an update" >&2
    exit 1
  fi
fi

# Downloaded into a scratch folder first, so that DEST_DIR never holds a
# half-downloaded file under its real name.
work=$(mktemp -d "$dest/.fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
if ! (cd "$work" && apt-get source --download-only "${wanted[@]}" </dev/null >>"$apt_log" 2>&1); then
  apt_failed "Downloading the sources of ${wanted[*]}"
  exit 1
fi
mv "$work"/* "$dest"/
echo "Downloaded the sources of ${wanted[*]} into $dest"
