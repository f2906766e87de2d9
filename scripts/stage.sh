# Sourced by scripts/test.sh and .ci/run: `stage NAME COMMAND...` runs the command and prints its
# wall time at its end; with KIV_STAGE_LOG set, each time is also added to that file.
stage() {
  local name=$1 start=$SECONDS rc=0
  shift
  echo "=== ${name}"
  "$@" || rc=$?
  local took=$((SECONDS - start))
  if [ "$rc" -ne 0 ]; then
    echo "=== ${name}: failed after ${took} s"
    [ -n "${KIV_STAGE_LOG:-}" ] && printf '%s\t%d\tfailed\n' "$name" "$took" >>"$KIV_STAGE_LOG"
    return "$rc"
  fi
  echo "=== ${name}: ${took} s"
  [ -n "${KIV_STAGE_LOG:-}" ] && printf '%s\t%d\n' "$name" "$took" >>"$KIV_STAGE_LOG"
  return 0
}
