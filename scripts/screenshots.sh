#!/usr/bin/env bash
# Regenerates the README's pictures from the real game in a virtual X server:
# docs/title.png (the title screen) and docs/play.png (a few seconds of play,
# with shots on their way and the lane steered by the arrow keys); and from
# the real browser page in Chromium: docs/web-phone-portrait.png,
# docs/web-phone-landscape.png and docs/web-fullscreen-1920.png
# (scripts/page_screenshots.mjs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ -z "${ZELMUR_SCREENSHOTS_IN_X:-}" ]]; then
    "$root/scripts/install-deps.sh" tests
    "$root/scripts/build.sh" "$root/build" >/dev/null
    ZELMUR_WEB_SERVE=0 "$root/scripts/web.sh" >/dev/null
    (cd "$root/tests/web" && npm ci --prefer-offline --no-audit --no-fund >/dev/null)
    # Only its own X server may answer the display that xvfb-run picks by
    # lock files (scripts/private_network.sh).
    ZELMUR_SCREENSHOTS_IN_X=1 exec bash "$root/scripts/private_network.sh" \
        xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

cd "$root/build"
ALSOFT_DRIVERS=null ./zelmur &
game=$!
trap 'kill "$game" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^Zelmur!$' 2>/dev/null | head -n 1 || true)
    [[ -n "$window" ]] && break
    sleep 0.1
done
[[ -n "$window" ]] || { echo "the game window did not appear" >&2; exit 1; }
xdotool windowfocus --sync "$window"

sleep 1.5
import -window "$window" "$root/docs/title.png"
xdotool key space
sleep 7.5
for _ in 1 2 3; do xdotool key Right; sleep 0.3; done
import -window "$window" "$root/docs/play.png"
xdotool key Escape
wait "$game"
trap - EXIT
echo "wrote docs/title.png and docs/play.png"
node "$root/scripts/page_screenshots.mjs" "$root/build-web/www" "$root/docs"
