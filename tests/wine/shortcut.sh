# A shell link made through COM under Wine, read on the Linux side by lnkinfo
# (liblnk-utils). Source after lib.sh, inside a Wine session:
#   wine_check_shortcut <unit_tests.exe>
# The test runner makes the link in its "create-shortcut" child mode; the
# target has a Shift-JIS name whose second bytes include 0x5C ("ソフト").

wine_check_shortcut() {
  local runner=$1 work="$WINE_SCRATCH/work/shortcut" report rc=0
  if ! command -v lnkinfo >/dev/null 2>&1; then
    wine_log "shortcut: lnkinfo is missing (liblnk-utils; run scripts/install-deps)"
    return 1
  fi
  rm -rf -- "$work"
  mkdir -p "$work/ソフト"
  : >"$work/ソフト/game.exe"
  report="$WINE_ARTIFACTS/shortcut-lnkinfo.txt"
  # Arguments from Linux are UTF-8; the runner sees them as CP932.
  (cd "$work" && wine_run shortcut 120 "$runner" --tsumiki-child=create-shortcut \
    "$(wine_path "$work/child.out")" "$(wine_path "$work/ソフト/game.exe")" \
    "$(wine_path "$work/menu/sub/Game.lnk")") || rc=$?
  if [ "$rc" != 0 ]; then
    wine_log "shortcut: the runner ended with $rc (see $WINE_ARTIFACTS/shortcut.log)"
    return 1
  fi
  if [ ! -f "$work/menu/sub/Game.lnk" ]; then
    wine_log "shortcut: no link at menu/sub/Game.lnk"
    return 1
  fi
  cp "$work/menu/sub/Game.lnk" "$WINE_ARTIFACTS/shortcut.lnk"
  # The link keeps its paths in the ANSI code page, 932 here.
  if ! lnkinfo -c windows-932 "$work/menu/sub/Game.lnk" >"$report" 2>&1; then
    wine_log "shortcut: lnkinfo cannot read the link (see $report)"
    return 1
  fi
  local expected_path expected_folder
  expected_path=$(wine_path "$work/ソフト/game.exe")
  expected_folder=$(wine_path "$work/ソフト")
  # lnkinfo lines: "<name><tabs>: <value>".
  if ! grep -qxF "$(printf '\tLocal path\t\t\t: %s' "$expected_path")" "$report"; then
    wine_log "shortcut: lnkinfo's local path is not $expected_path (see $report)"
    return 1
  fi
  if ! grep -qxF "$(printf '\tWorking directory\t\t: %s' "$expected_folder")" "$report"; then
    wine_log "shortcut: lnkinfo's working directory is not $expected_folder (see $report)"
    return 1
  fi
}
