# Checks of the built Windows programs as files, without running them.
#
#   source tests/wine/pe.sh
#   pe_check_gui_program <file.exe> <required manifest text>...
#
# Passes when the file is a 32-bit (i386) PE with the Windows GUI subsystem
# and an application manifest (RT_MANIFEST, id 1) holding every given text.

PE_OBJDUMP=${PE_OBJDUMP:-i686-w64-mingw32-objdump}

pe_fail() { printf 'FAIL %s: %s\n' "$1" "$2" >&2; }

pe_check_gui_program() {
  local exe=$1 headers manifest text ok=0
  shift
  if [ ! -f "$exe" ]; then
    pe_fail "$exe" "no such file"
    return 1
  fi
  if ! headers=$("$PE_OBJDUMP" -p "$exe" 2>&1); then
    pe_fail "$exe" "objdump cannot read it: $headers"
    return 1
  fi
  if ! grep -q 'file format pei-i386' <<<"$headers"; then
    pe_fail "$exe" "not a 32-bit i386 PE file"
    ok=1
  fi
  if ! grep -Eq '^Magic[[:space:]]+010b' <<<"$headers"; then
    pe_fail "$exe" "optional header is not PE32"
    ok=1
  fi
  if ! grep -Eq '^Subsystem[[:space:]]+0*2[[:space:]]' <<<"$headers"; then
    pe_fail "$exe" "subsystem is not Windows GUI: $(grep -E '^Subsystem' <<<"$headers")"
    ok=1
  fi
  if ! wrestool -l "$exe" 2>/dev/null | grep -q -- '--type=24 --name=1 '; then
    pe_fail "$exe" "no RT_MANIFEST resource with id 1"
    return 1
  fi
  manifest=$(wrestool -x --raw --type=24 --name=1 "$exe" 2>/dev/null)
  for text in "$@"; do
    if ! grep -qF -- "$text" <<<"$manifest"; then
      pe_fail "$exe" "manifest lacks: $text"
      ok=1
    fi
  done
  return $ok
}
