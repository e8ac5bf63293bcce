# Sourced by the desktop tests: the tools they need and a virtual display of
# their own. The sourcing script defines fail() and cleans up $xvfb.

# need_tools WHO TOOL...: stops the test when a tool is missing.
need_tools() {
  local who=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$who: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
  done
}

# start_display FOLDER: starts Xvfb, which writes its number once it is
# ready, and points DISPLAY at it. The display ends with the test even when
# the test is killed (a test timeout skips the trap). The toolkit gets
# settings of the test's own, in FOLDER/config, and no settings service.
start_display() {
  local folder=$1
  setpriv --pdeathsig TERM -- Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
    3>"$folder/display" 2>"$folder/xvfb.err" &
  xvfb=$!
  for _ in $(seq 300); do [ -s "$folder/display" ] && break; sleep 0.1; done
  [ -s "$folder/display" ] || fail "Xvfb did not start: $(cat "$folder/xvfb.err")"
  export DISPLAY=":$(cat "$folder/display")"
  export GSETTINGS_BACKEND=memory XDG_CONFIG_HOME="$folder/config"
  mkdir -p "$folder/config"
}
