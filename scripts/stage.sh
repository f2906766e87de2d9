# Sourced by scripts/test.sh and .ci/run: `stage NAME COMMAND...` runs the command and prints its
# wall time at its end, with the processor time it used (on a shared machine the wall time
# grows with the others' load; the processor time does not). With KIV_STAGE_LOG set, each
# stage's name, wall and processor seconds are also added to that file.
_stage_cpu() {
  # Processor seconds used so far by this shell's finished children (user + system, in ticks).
  awk -v hz="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); printf "%d", ($14 + $15) / hz }' "/proc/$$/stat"
}
stage() {
  local name=$1 start=$SECONDS cpu0 rc=0
  shift
  cpu0=$(_stage_cpu)
  echo "=== ${name}"
  "$@" || rc=$?
  local took=$((SECONDS - start)) cpu=$(($(_stage_cpu) - cpu0))
  local what="${took} s (processor ${cpu} s)"
  [ "$rc" -eq 0 ] || what="failed after ${what}"
  echo "=== ${name}: ${what}"
  if [ -n "${KIV_STAGE_LOG:-}" ]; then
    printf '%s\t%d\t%d\t%s\n' "$name" "$took" "$cpu" "$([ "$rc" -eq 0 ] || echo failed)" >>"$KIV_STAGE_LOG"
  fi
  return "$rc"
}
