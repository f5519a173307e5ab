# Wine test harness: functions to run the Windows build in a fresh, private
# Wine session (own prefix, own HOME, own Xvfb display, one persistent
# wineserver), with logs and screenshots kept as artifacts.
#
# Use from a bash script:
#   source tests/wine/lib.sh
#   wine_session_begin "$artifacts_dir"     # prefix, Xvfb, wineserver; cleanup on exit
#   wine_run <log name> <seconds> <program.exe> [arguments...]   # returns the exit code
#   wine_screenshot <name>
#
# Settings (environment):
#   TSUMIKI_WINE_DISPLAY  X display to use (":51"); default: a free one chosen by Xvfb
#   TSUMIKI_WINE_KEEP=1   keep the scratch folder (prefix, HOME) after the run
#   TSUMIKI_WINE_SCREEN   the Xvfb screen (default 1024x768x24)
#   TSUMIKI_WINEARCH      win32 (default) or win64: the kind of prefix made
#   TSUMIKI_WINE_FONTS=0  leave out the Japanese font replacements (the
#                         text-fit checks then only report)
#   TMPDIR                where the scratch folder is made (default /tmp)

WINE_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
TSUMIKI_ROOT=${TSUMIKI_ROOT:-$(cd "$WINE_LIB_DIR/../.." && pwd)}

WINE_SCRATCH=""      # scratch folder of this session: prefix/, home/, work/
WINE_ARTIFACTS=""    # logs and screenshots of this session
WINE_XVFB_PID=""

wine_log() { printf '[wine %s] %s\n' "$(date +%T)" "$*" >&2; }

# Where the tests of this prefix kind keep logs and screenshots:
# <TSUMIKI_ARTIFACTS or build/artifacts>/wine, wine-win64 for a 64-bit prefix.
wine_artifacts_root() {
  local root=${TSUMIKI_ARTIFACTS:-$TSUMIKI_ROOT/build/artifacts}/wine
  [ "${TSUMIKI_WINEARCH:-win32}" = win64 ] && root+=-win64
  printf '%s' "$root"
}

# Fails with a message when a command the harness needs is missing.
wine_require_tools() {
  local tool missing=0
  for tool in wine wineserver wineboot Xvfb timeout "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      wine_log "missing tool: $tool (run scripts/install-deps)"
      missing=1
    fi
  done
  if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
    wine_log "missing locale ja_JP.UTF-8 (run scripts/install-deps)"
    missing=1
  fi
  return $missing
}

# Makes the scratch and artifact folders and points the Wine environment at
# them. Call before the other functions (wine_session_begin does).
wine_env_init() {
  WINE_ARTIFACTS=${1:?artifacts folder}
  mkdir -p "$WINE_ARTIFACTS" "$WINE_ARTIFACTS/screenshots"
  WINE_ARTIFACTS=$(cd "$WINE_ARTIFACTS" && pwd)
  WINE_SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/tsumiki-wine.XXXXXX")
  mkdir -p "$WINE_SCRATCH/prefix" "$WINE_SCRATCH/home" "$WINE_SCRATCH/work"
  case "${TSUMIKI_WINEARCH:-win32}" in
    win32 | win64) export WINEARCH=${TSUMIKI_WINEARCH:-win32} ;;
    *)
      wine_log "TSUMIKI_WINEARCH must be win32 or win64, not '$TSUMIKI_WINEARCH'"
      return 1
      ;;
  esac
  export WINEPREFIX="$WINE_SCRATCH/prefix"
  # The prefix's Desktop, Documents, ... link into HOME: keep them in scratch.
  export HOME="$WINE_SCRATCH/home"
  export WINEDEBUG=-all
  # ANSI code page 932.
  export LC_ALL=ja_JP.UTF-8
  # No Mono/Gecko prompts; no start-menu links written into the host.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  unset WINESERVER WINELOADER
}

# Starts Xvfb on TSUMIKI_WINE_DISPLAY, or on a display that Xvfb picks free.
wine_start_xvfb() {
  local display=${TSUMIKI_WINE_DISPLAY:-} number_file="$WINE_SCRATCH/display" i
  if [ -n "$display" ]; then
    if [ -e "/tmp/.X${display#:}-lock" ]; then
      wine_log "display $display is in use (/tmp/.X${display#:}-lock)"
      return 1
    fi
    Xvfb "$display" -screen 0 "${TSUMIKI_WINE_SCREEN:-1024x768x24}" -nolisten tcp >"$WINE_ARTIFACTS/xvfb.log" 2>&1 &
    WINE_XVFB_PID=$!
    for i in $(seq 100); do
      [ -S "/tmp/.X11-unix/X${display#:}" ] && break
      kill -0 "$WINE_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
  else
    : >"$number_file"
    Xvfb -displayfd 3 -screen 0 "${TSUMIKI_WINE_SCREEN:-1024x768x24}" -nolisten tcp 3>"$number_file" >"$WINE_ARTIFACTS/xvfb.log" 2>&1 &
    WINE_XVFB_PID=$!
    for i in $(seq 100); do
      grep -q '^[0-9][0-9]*$' "$number_file" 2>/dev/null && break
      kill -0 "$WINE_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    display=":$(head -n1 "$number_file" 2>/dev/null)"
  fi
  if ! kill -0 "$WINE_XVFB_PID" 2>/dev/null || [ "$display" = ":" ] || [ ! -S "/tmp/.X11-unix/X${display#:}" ]; then
    wine_log "Xvfb did not start (see $WINE_ARTIFACTS/xvfb.log)"
    return 1
  fi
  export DISPLAY="$display"
  wine_log "Xvfb on $DISPLAY (pid $WINE_XVFB_PID)"
}

# Keeps one wineserver alive for the whole batch: each start then costs
# tens of milliseconds instead of most of a second. The server puts itself
# in the background; wine_cleanup stops it with wineserver -k.
wine_start_server() {
  wineserver -p >>"$WINE_ARTIFACTS/wineserver.log" 2>&1
}

# Creates the fresh prefix (wineboot -i; WINEARCH win32 or win64), then
# starts the persistent server and sets the prefix's fonts. wineboot is left
# to finish on its own server first: the registry files are written when
# that server ends.
wine_make_prefix() {
  local started=$SECONDS
  if ! timeout --kill-after=10 180 wineboot -i >"$WINE_ARTIFACTS/wineboot.log" 2>&1; then
    wine_log "wineboot failed (see $WINE_ARTIFACTS/wineboot.log)"
    return 1
  fi
  timeout 120 wineserver -w >/dev/null 2>&1 || true
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wine_log "the prefix was not created (see $WINE_ARTIFACTS/wineboot.log)"
    return 1
  fi
  wine_start_server || return 1
  wine_prefix_fonts || return 1
  wine_log "$WINEARCH prefix $WINEPREFIX ready in $((SECONDS - started)) s"
}

# The Japanese system fonts the dialog templates and message boxes ask for
# do not exist under Wine, which takes a wider monospaced face in their
# place and cuts texts: they are replaced by the IPA fonts of the same
# proportions (package fonts-ipafont-gothic), as a player would set them.
WINE_FONT_REPLACEMENTS=(
  "ＭＳ Ｐゴシック=IPAPGothic"
  "ＭＳ ゴシック=IPAGothic"
  "MS UI Gothic=IPAPGothic"
)

# Wine's own Marlett (caption buttons) is not found where Debian installs it
# (/usr/share/wine/fonts): without it every close box shows the letter "r".
# A copy in the prefix's Fonts folder is found.
wine_prefix_fonts() {
  local marlett replacement
  for marlett in /usr/share/wine/fonts/marlett.ttf /usr/lib/wine/fonts/marlett.ttf /opt/wine*/share/wine/fonts/marlett.ttf; do
    [ -f "$marlett" ] && break
  done
  if [ -f "$marlett" ]; then
    cp "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/" || return 1
  else
    wine_log "no marlett.ttf (package fonts-wine): caption buttons show as letters"
  fi
  if [ "${TSUMIKI_WINE_FONTS:-1}" = 0 ]; then
    wine_log "font replacements left out (TSUMIKI_WINE_FONTS=0)"
    return 0
  fi
  for replacement in "${WINE_FONT_REPLACEMENTS[@]}"; do
    wine_reg_add 'HKCU\Software\Wine\Fonts\Replacements' "${replacement%%=*}" REG_SZ "${replacement#*=}" || return 1
  done
}

# Removes the font replacements from the running prefix: programs started
# afterwards draw with Wine's own choice of face.
wine_remove_font_replacements() {
  wine reg delete 'HKCU\Software\Wine\Fonts\Replacements' /f >>"$WINE_ARTIFACTS/reg.log" 2>&1
}

# wine_text_fit <log> <ui_automation.exe> <caption> <id> [<module> <dialog id>]:
# the helper's fit check of the window with that caption and control, in
# the dialog template's font (module and id) or the message box font. Its
# lines go to <artifacts>/fit-<log>.log. Fails when a text does not fit,
# unless the replacements are left out (the figures are then only reported).
# WINE_FIT_REPORT_ONLY=1 reports only as well.
wine_text_fit() {
  local log=$1 helper=$2 caption=$3 id=$4 rc=0
  shift 4
  local file="$WINE_ARTIFACTS/fit-$log.log"
  timeout --kill-after=5 60 wine "$helper" fit "$caption" "$id" 20 "$@" >"$file" 2>&1 || rc=$?
  if [ $rc -eq 0 ]; then
    return 0
  fi
  if [ $rc -ne 3 ]; then
    wine_log "  text fit of \"$caption\": the helper failed ($rc, see $file)"
    return 1
  fi
  local cut
  cut=$(awk -F'\t' '$5 == "CUT" { printf " [%s %s: needs %s, has %s]", $1, $6, $3, $4 }' "$file")
  if [ "${TSUMIKI_WINE_FONTS:-1}" = 0 ] || [ "${WINE_FIT_REPORT_ONLY:-0}" = 1 ]; then
    wine_log "  (informative) texts that do not fit in \"$caption\":$cut"
    return 0
  fi
  wine_log "  texts that do not fit in \"$caption\":$cut"
  return 1
}

# Adds a registry value in the prefix: wine_reg_add <key> <name> <type> <data>
# [/reg:32 | /reg:64] (the registry view on a 64-bit prefix).
wine_reg_add() {
  wine reg add "$1" /v "$2" /t "$3" /d "$4" /f "${@:5}" >>"$WINE_ARTIFACTS/reg.log" 2>&1
}

# Runs a program under Wine with a time limit and returns its exit code
# (124 when the limit ran out). Output goes to <artifacts>/<name>.log.
#   wine_run <name> <seconds> <program> [arguments...]
# The working folder is the caller's (cd before, or use a subshell).
wine_run() {
  local name=$1 limit=$2 rc=0
  shift 2
  local log="$WINE_ARTIFACTS/$name.log"
  {
    printf '$ wine'
    printf ' %q' "$@"
    printf '\n'
  } >"$log"
  timeout --kill-after=10 "$limit" wine "$@" >>"$log" 2>&1 || rc=$?
  printf 'exit code: %s\n' "$rc" >>"$log"
  return $rc
}

# A host path in the Windows form the programs see (Z: is the host root).
wine_path() {
  local path
  path=$(realpath -m "$1")
  printf 'Z:%s' "${path//\//\\}"
}

# Saves a screenshot of the whole display as <artifacts>/screenshots/<name>.png.
wine_screenshot() {
  import -display "$DISPLAY" -window root "$WINE_ARTIFACTS/screenshots/$1.png" 2>>"$WINE_ARTIFACTS/screenshots.log"
}

# Stops everything this session started: the prefix's processes and its
# wineserver (wineserver -k acts on WINEPREFIX only), then Xvfb.
wine_cleanup() {
  if [ -n "$WINEPREFIX" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 || true
    timeout 30 wineserver -w >/dev/null 2>&1 || true
  fi
  if [ -n "$WINE_XVFB_PID" ]; then
    kill "$WINE_XVFB_PID" 2>/dev/null || true
    wait "$WINE_XVFB_PID" 2>/dev/null || true
    WINE_XVFB_PID=""
  fi
  if [ -n "$WINE_SCRATCH" ] && [ -d "$WINE_SCRATCH" ]; then
    if [ "${TSUMIKI_WINE_KEEP:-0}" = 1 ]; then
      wine_log "scratch kept: $WINE_SCRATCH"
    else
      rm -rf -- "$WINE_SCRATCH"
    fi
    WINE_SCRATCH=""
  fi
}

# Everything a batch needs, with cleanup on any exit of the calling script.
wine_session_begin() {
  wine_require_tools || return 1
  wine_env_init "$1" || return 1
  trap wine_cleanup EXIT
  trap 'exit 130' INT TERM
  wine_start_xvfb || return 1
  wine_make_prefix || return 1
}
