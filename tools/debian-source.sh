#!/usr/bin/env bash
# Fetches and unpacks a Debian 12 source package, with Debian's patches
# applied where the archive serves them, through a private sources list and
# state folder, so that the machine's own apt configuration is neither
# needed nor touched:
#   tools/debian-source.sh PACKAGE FOLDER
# leaves the sources in FOLDER/PACKAGE (kept when already there) and prints
# that path.
set -euo pipefail
package=$1
folder=$(realpath -m "$2")
unpacked=$folder/$package
if [ -f "$unpacked/.complete" ]; then
  echo "$unpacked"
  exit 0
fi
apt=$folder/apt
mkdir -p "$apt/state/lists/partial" "$apt/cache/archives/partial"
echo 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main' \
  >"$apt/sources.list"
options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
  -o "Dir::State=$apt/state" -o "Dir::Cache=$apt/cache" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
apt-get "${options[@]}" -qq update >&2
download=$folder/download-$package
rm -rf "$download" "$unpacked"
mkdir -p "$download"
if (cd "$download" && apt-get "${options[@]}" -qq source --download-only "$package" >&2); then
  # apt has checked the files against the signed index; dpkg-source only
  # unpacks them and applies the patches.
  dpkg-source --no-check -x "$download"/*.dsc "$unpacked" >&2
else
  # Some archives serve the signed .dsc and the upstream tarball but not
  # Debian's patches: the tarball (apt has checked both files against the
  # signed index, and the .dsc names the tarball's SHA-256 once more),
  # unpacked as it is.
  dsc=("$download"/*.dsc) tarball=("$download"/*.orig.tar.*)
  [ -f "${dsc[0]}" ] && [ -f "${tarball[0]}" ] || exit 1
  line=" $(sha256sum "${tarball[0]}" | cut -d' ' -f1) $(stat -c %s "${tarball[0]}") $(basename "${tarball[0]}")"
  grep -qxF -- "$line" "${dsc[0]}" || {
    echo "$(basename "${tarball[0]}") does not match ${dsc[0]##*/}" >&2
    exit 1
  }
  echo "$package: Debian's patches are not served here; built from the upstream tarball" >&2
  mkdir -p "$unpacked"
  tar -xf "${tarball[0]}" -C "$unpacked" --strip-components=1
fi
rm -rf "$download"
touch "$unpacked/.complete"
echo "$unpacked"
