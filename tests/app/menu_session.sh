#!/bin/sh
# menu_session.sh KIV SCRIPT DIR: one headless session of the app through the menu's screenshot
# script, in a home folder (DIR) and a network namespace of its own. Fails on a non-zero exit,
# an error line other than the connectivity probes' (they find no network here), a sanitizer
# report or a missing screenshot. Exit 77 (skipped) where no namespace can be made.
set -u
kiv=$1 script=$2 dir=$3
unshare --net true 2>/dev/null || { echo "no network namespace can be made here (unshare --net needs root)"; exit 77; }
rm -rf "$dir" && mkdir -p "$dir/home"
HOME="$dir/home" XDG_DATA_HOME="$dir/home/data" XDG_CONFIG_HOME="$dir/home/config" \
  unshare --net "$kiv" --headless --scene Interface --script "$script" --screenshot "$dir/shots" >"$dir/output.txt" 2>&1
rc=$?
cat "$dir/output.txt"
[ "$rc" -eq 0 ] || { echo "kiv exited with $rc"; exit 1; }
if grep -v '^\[ERROR\] Test for ' "$dir/output.txt" | grep -qE '\[ERROR\]|\[EXCEPTION\]|runtime error:|Sanitizer'; then
  echo "the session logged an error"
  exit 1
fi
for shot in main-menu settings; do
  [ -s "$dir/shots/$shot.png" ] || { echo "no $shot.png was written"; exit 1; }
done
