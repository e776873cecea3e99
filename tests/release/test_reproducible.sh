#!/usr/bin/env bash
# A release built twice from the same commit, in two folders of different
# names, at different times, with a different umask, time zone and locale,
# must give the same bytes in every artefact. Where they differ, diffoscope
# shows why. Builds HEAD of the repository (changes not committed are not
# part of a release).
#   test_reproducible.sh
source "$(dirname "$0")/../e2e/lib.sh"

repo=$E2E_REPO
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zelmur-reproducible.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
version=$(sed -n 's/^project(zelmur VERSION \([0-9.]*\) .*/\1/p' "$repo/CMakeLists.txt")
commit=$(git -C "$repo" rev-parse HEAD)
info "commit $commit, version $version"

# release FOLDER [env settings...]: a clone of HEAD in FOLDER, released there.
release() {
    local folder=$1
    shift
    git -c init.defaultBranch=main clone -q --no-hardlinks "$repo" "$folder" &&
        git -C "$folder" -c advice.detachedHead=false checkout -q "$commit" || return 1
    (cd "$folder" && env "$@" bash scripts/release.sh) >"$folder.log" 2>&1
}

started=$SECONDS
check "the first release is made" release "$scratch/first"
first_s=$((SECONDS - started))
sleep 2
started=$SECONDS
mkdir -p "$scratch/a/much/longer/path"
check "the second release is made, elsewhere, later, with umask 077, another time zone and locale" \
    bash -c "umask 077; $(declare -f release); repo='$repo' commit='$commit' \
             release '$scratch/a/much/longer/path/second' TZ=Pacific/Auckland LC_ALL=C TMPDIR='$scratch'"
second_s=$((SECONDS - started))
info "the two releases took $first_s s and $second_s s"
for log in "$scratch/first.log" "$scratch/a/much/longer/path/second.log"; do
    [[ -s $log ]] && ! grep -q '^== the release of' "$log" && tail -n 20 "$log"
done

one=$scratch/first/dist
two=$scratch/a/much/longer/path/second/dist
artefacts=("zelmur-$version.tar.gz" "zelmur-web-$version.zip" SHA256SUMS)
deb=$(cd "$one" 2>/dev/null && ls zelmur_"$version"_*.deb 2>/dev/null)
[[ -n $deb ]] && artefacts+=("$deb")
check "four artefacts, the .deb named for this machine's architecture ($deb)" \
    test "${#artefacts[@]}" -eq 4 -a "$deb" = "zelmur_${version}_$(dpkg --print-architecture).deb"
for name in "${artefacts[@]}"; do
    sum=$(cd "$one" && sha256sum "$name" 2>/dev/null | cut -d' ' -f1)
    if [[ -n $sum ]] && cmp -s "$one/$name" "$two/$name"; then
        pass "$name: the same bytes in both ($sum)"
    else
        fail "$name: the two builds differ"
        [[ -f $one/$name && -f $two/$name ]] &&
            diffoscope --no-progress --text - "$one/$name" "$two/$name" 2>&1 | head -n 120
    fi
done
check "SHA256SUMS lists the three and matches them" \
    bash -c "cd '$one' && [[ \$(wc -l <SHA256SUMS) -eq 3 ]] && sha256sum --quiet -c SHA256SUMS"

# What each artefact holds, where a reader would look first.
check "the tarball holds the source in zelmur-$version/" \
    bash -c "tar -tzf '$one/zelmur-$version.tar.gz' | grep -qx 'zelmur-$version/CMakeLists.txt'"
check "the web zip has index.html, the game and its service worker at its top" \
    bash -c "unzip -Z1 '$one/zelmur-web-$version.zip' | grep -c -x -e index.html -e zelmur.wasm -e zelmur.js -e sw.js | grep -qx 4"
check "the .deb is version $version of zelmur, with the program in /usr/games" \
    bash -c "[[ \$(dpkg-deb --field '$one/$deb' Version) == '$version' ]] && dpkg-deb -c '$one/$deb' | grep ' ./usr/games/zelmur$' >/dev/null"
commit_time=$(date -u -d "@$(git -C "$repo" log -1 --format=%ct "$commit")" '+%Y-%m-%d %H:%M:%S')
deb_times=$(dpkg-deb --fsys-tarfile "$one/$deb" 2>/dev/null | tar -tv --full-time | awk '{ print $4 " " $5 }' | sort -u)
check "every file in the .deb carries the commit's time, $commit_time (found: ${deb_times//$'\n'/, })" \
    test "$deb_times" = "$commit_time"
e2e_finish
