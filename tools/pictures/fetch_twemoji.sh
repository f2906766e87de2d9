#!/bin/sh
# fetch_twemoji.sh TOOLS_DIR PACKAGE_DIR NPM: the Twemoji package pinned in TOOLS_DIR's lock file,
# installed into PACKAGE_DIR once. Build trees share PACKAGE_DIR; a lock keeps them from
# installing at the same time. PACKAGE_DIR/.done changes only when the package was installed.
set -eu
tools=$1 dir=$2 npm=$3
mkdir -p "$dir"
exec 9>"$dir.lock"
flock 9
if [ -f "$dir/.done" ] && cmp -s "$tools/package.json" "$dir/package.json" &&
   cmp -s "$tools/package-lock.json" "$dir/package-lock.json"; then
  exit 0
fi
echo "Fetching the Twemoji pictures (npm ci) into $dir"
rm -f "$dir/.done"
cp "$tools/package.json" "$tools/package-lock.json" "$dir/"
"$npm" ci --ignore-scripts --no-audit --no-fund --prefix "$dir"
touch "$dir/.done"
