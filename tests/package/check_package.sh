#!/usr/bin/env bash
# Unpacks a built .deb into a scratch root and checks what a user gets: the
# programs run, the manual, man page, desktop entry and icon are in place, and
# the package declares its library dependencies.
#   tests/package/check_package.sh PACKAGE.deb
set -euo pipefail
deb=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

dpkg-deb -x "$deb" "$root"
fail() { echo "package check: $*" >&2; exit 1; }

for f in usr/bin/lingmine usr/bin/lingmine-gui usr/share/man/man1/lingmine.1 \
         usr/share/doc/lingmine/VOQhelp.pdf usr/share/applications/lingmine-gui.desktop \
         usr/share/icons/hicolor/scalable/apps/lingmine.svg; do
  [ -e "$root/$f" ] || fail "missing /$f"
done

version=$("$root/usr/bin/lingmine" --version) || fail "installed lingmine --version failed"
want=$(dpkg-deb -f "$deb" Version)
[ "$version" = "lingmine $want" ] || fail "version '$version', package says '$want'"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libc6 libstdc++6; do
  case "$depends" in *"$lib"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
done
# The Python package, when shipped, imports in Debian's python3 and mines.
site=$root/usr/lib/python3/dist-packages
if [ -d "$site/lingmine" ]; then
  case "$depends" in *python3-numpy*) ;; *) fail "Depends lacks python3-numpy: $depends" ;; esac
  PYTHONPATH=$site /usr/bin/python3 -c '
import numpy, lingmine
r = lingmine.mine(numpy.array([[1.0, 2.0], [2.0, 1.0], [3.0, 3.0]]), names=["x", "y"])
assert r.completed, r.report
' || fail "the Python package does not import and run from the package"
fi
echo "package check: $(basename "$deb") ok ($version)"
