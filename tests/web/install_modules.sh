#!/bin/sh
# Installs the browser tests' node modules from package-lock.json. npm ci
# removes node_modules before it installs, under any test that runs from it
# meanwhile (one run by hand beside a suite), so the modules are installed
# again only when the lockfile has changed since they were.
#   install_modules.sh [NPM]   (npm on the PATH unless told)
set -eu
npm=${1:-npm}
cd "$(dirname "$0")"
stamp=node_modules/.installed-from-package-lock.json
if [ -f "$stamp" ] && cmp -s package-lock.json "$stamp"; then
    echo "node_modules is as package-lock.json has it"
    exit 0
fi
"$npm" ci --prefer-offline --no-audit --no-fund
cp package-lock.json "$stamp"
