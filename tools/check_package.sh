#!/usr/bin/env bash
# Checks the Debian package that make package built in the folder given
# (default build/): the files it installs, the libraries it depends on, that
# its description, desktop entry and manual pages are well-formed, and that its
# skarna-decode runs and tells the package's version.
set -euo pipefail

build=${1:-build}
shopt -s nullglob
packages=("$build"/skarna-*.deb)
if [ ${#packages[@]} -ne 1 ]; then
  echo "check_package: expected one skarna-*.deb in $build, found ${#packages[@]}" >&2
  exit 1
fi
deb=${packages[0]}
failed=0
fail() { echo "check_package: $deb: $*" >&2; failed=1; }

files=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for path in \
  ./usr/bin/skarna-decode \
  ./usr/bin/skarna-viewer \
  ./usr/share/applications/skarna-viewer.desktop \
  ./usr/share/mime/packages/skarna.xml \
  ./usr/share/icons/hicolor/scalable/apps/skarna-viewer.svg \
  ./usr/share/man/man1/skarna-decode.1.gz \
  ./usr/share/man/man1/skarna-viewer.1.gz \
  ./usr/share/bash-completion/completions/skarna-decode \
  ./usr/share/doc/skarna/README.md; do
  grep -qxF "$path" <<<"$files" || fail "does not hold $path"
done

# The description: the summary, then the long text, said once, in lines of words.
description=$(dpkg-deb --field "$deb" Description)
summary=$(head -1 <<<"$description")
long=$(tail -n +2 <<<"$description")
[ -n "$long" ] || fail "has no long description"
! grep -qxF " $summary" <<<"$long" || fail "repeats its summary in the long description"
! grep -q '^ ;' <<<"$long" || fail "has a long description of list items (lines begin with \";\")"
! grep -q '.\{80\}' <<<"$long" || fail "has a line of 80 characters or more in its long description"

depends=$(dpkg-deb --field "$deb" Depends)
# The names of the packages depended on, one a line, without their versions.
depended=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
for library in libqt6widgets6 libqt6core6 libqcustomplot2.1-qt6 libstdc++6 qt6-qpa-plugins; do
  grep -qxF "$library" <<<"$depended" || fail "does not depend on $library (Depends: $depends)"
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb --extract "$deb" "$unpacked"

version=$(dpkg-deb --field "$deb" Version)
said=$("$unpacked/usr/bin/skarna-decode" --version) || fail "skarna-decode --version failed"
[ "$said" = "skarna-decode $version" ] || fail "skarna-decode --version says \"$said\", the package is $version"

desktop-file-validate "$unpacked/usr/share/applications/skarna-viewer.desktop" || fail "the desktop entry is not valid"
for page in "$unpacked"/usr/share/man/man1/*.1.gz; do
  warnings=$(zcat "$page" | LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 2>&1)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

if [ $failed -ne 0 ]; then exit 1; fi
echo "check_package: $deb holds both programs, the desktop entry, the icon, the manual pages and the completion"
echo "check_package: Depends: $depends"
