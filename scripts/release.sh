#!/usr/bin/env bash
# Makes a release of the commit checked out, in dist/:
#   zelmur-VERSION.tar.gz       the source, as git holds it at that commit
#   zelmur_VERSION_ARCH.deb     the game for the Debian release this runs on
#   zelmur-web-VERSION.zip      the browser's game, index.html at its top
#   SHA256SUMS                  the checksums of the three
# Everything is built from the source tarball, in a scratch folder, with the
# commit's time for every time stamp: the same commit gives the same bytes,
# whenever and wherever it is built (on the same Debian release).
# ZELMUR_DIST names another folder for the artefacts.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dist=${ZELMUR_DIST:-$root/dist}

"$root/scripts/install-deps.sh" release

cd "$root"
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
    echo "release.sh: the tree has changes that are not committed; a release is made from a commit." >&2
    exit 1
fi
commit=$(git rev-parse HEAD)
version=$(sed -n 's/^project(zelmur VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[[ -n $version ]] || { echo "release.sh: no version found in CMakeLists.txt" >&2; exit 1; }

# What else could reach the artefacts is fixed: the time, the time zone
# (zip keeps local times), the locale (sort order), new files' permissions.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
umask 022
# Every object compiled afresh: a compiler cache would hand back objects made
# in another folder, and hide what a build's own folder puts in them.
unset CMAKE_CXX_COMPILER_LAUNCHER CMAKE_C_COMPILER_LAUNCHER
export CCACHE_DISABLE=1

work=$(mktemp -d "${TMPDIR:-/tmp}/zelmur-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The scratch folder's name differs from run to run; the compilers write
# this one in its place wherever a path would end up in a binary.
prefix_map="-ffile-prefix-map=$work=/zelmur-release"

echo "== the source of $commit, version $version"
tarball=$work/zelmur-$version.tar.gz
git archive --format=tar --prefix="zelmur-$version/" "$commit" | gzip -9n >"$tarball"
tar -xzf "$tarball" -C "$work"
source=$work/zelmur-$version

echo "== the Debian package"
cmake -S "$source" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DZELMUR_TESTS=OFF -DZELMUR_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$prefix_map" >/dev/null
cmake --build "$work/build" -j"$(nproc)"
(cd "$work/build" && cpack -G DEB -B "$work/deb" >/dev/null)
debs=("$work"/deb/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "release.sh: cpack made no single .deb" >&2; exit 1; }

echo "== the browser's game"
# Built as players build it (into the source's build-web/); CMake takes the
# compiler flags from CXXFLAGS when it first configures.
CXXFLAGS=$prefix_map ZELMUR_WEB_TESTS=OFF bash "$source/scripts/web.sh" --build-only
web_zip=$work/zelmur-web-$version.zip
(
    cd "$source/build-web/www"
    find . -type f -printf '%P\n' | sort >"$work/web-files"
    # Same times and modes for every file, the folders left implicit, and
    # no extra fields (owner, access times).
    xargs -d '\n' touch -h -d "@$SOURCE_DATE_EPOCH" <"$work/web-files"
    xargs -d '\n' chmod 644 <"$work/web-files"
    zip -q -X -D -9 "$web_zip" -@ <"$work/web-files"
)

mkdir -p "$dist"
names=("$(basename "$tarball")" "$(basename "${debs[0]}")" "$(basename "$web_zip")")
cp "$tarball" "${debs[0]}" "$web_zip" "$dist/"
(cd "$dist" && sha256sum "${names[@]}" >SHA256SUMS)
echo "== the release of $commit in $dist"
(cd "$dist" && ls -l "${names[@]}" SHA256SUMS && cat SHA256SUMS)
