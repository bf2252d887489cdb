# Sourced: starts a persistent wineserver and a virtual display for one run of
# programs under Wine, and stops both when the calling shell exits.
#   wine_session_start PREFIX [32]   (exports WINEPREFIX and DISPLAY; 32: the
#   prefix of the 32-bit build, its programs run through 32-bit Wine)
here_session=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

wine_session_start() {
  export WINEPREFIX=$(realpath -m "$1")
  export MUMIAN_WINE_BITS=${2:-64}
  bash "$here_session/wine-prefix.sh" "$WINEPREFIX"
  . "$here_session/wine-env.sh"
  if [ -z "${MUMIAN_KEEP_DISPLAY:-}" ] || [ -z "${DISPLAY:-}" ]; then
    local n
    # Sessions started side by side (scripts/wine-ctest-split.sh) take their
    # display numbers one after the other.
    exec 9>/tmp/mumian-display.lock
    flock 9
    for n in $(seq 90 140); do
      [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
    done
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    WINE_SESSION_XVFB=$!
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
    flock -u 9
    exec 9>&-
  fi
  # The desktop's data folder of the session, for Wine's Recycle Bin: what
  # the tests delete lands in the build tree, not in the user's own trash;
  # one per prefix, so that two sessions of a tree keep theirs apart.
  export XDG_DATA_HOME="$(dirname "$WINEPREFIX")/xdg-data-$(basename "$WINEPREFIX")"
  mkdir -p "$XDG_DATA_HOME/Trash/files" "$XDG_DATA_HOME/Trash/info"
  wine_second_drive
  # An already running server (a lingering one from an earlier command) is fine.
  "$WINESERVER" -p 2>/dev/null || true
  trap wine_session_stop EXIT
  # Start Wine's own background processes now, on /dev/null: started later by
  # a test program they would inherit its output pipe and hold it open.
  "$WINE" cmd /c exit </dev/null >/dev/null 2>&1 || true
  # The same for the desktop process (explorer.exe /desktop), which the first
  # window of a session starts and which lives as long as anything uses the
  # desktop: the keeper attaches to it for the whole session.
  local keeper
  keeper="$(dirname "$WINEPREFIX")/tests/support/session_keeper.exe"
  if [ -f "$keeper" ]; then
    # Another session's desktop may be up already: wait for one more.
    local before
    before=$(pgrep -fc 'explorer.exe /desktop' 2>/dev/null || true)
    "$WINE" "$keeper" </dev/null >/dev/null 2>&1 &
    local i
    for i in $(seq 1 200); do
      [ "$(pgrep -fc 'explorer.exe /desktop' 2>/dev/null || true)" -gt "${before:-0}" ] && break
      sleep 0.1
    done
  fi
}

# Drive D: of the session: a folder on another file system than the prefix
# (a tmpfs), so that a rename between C: and D: fails as between two disks
# and a move must copy, as when the game lies on D:\WeGameApps and the
# program on the desktop. One folder per prefix, emptied at every start and
# removed at the end.
wine_second_drive() {
  local id base candidate prefix_device
  id=$(printf '%s' "$WINEPREFIX" | md5sum | cut -c1-12)
  prefix_device=$(stat -c %d "$WINEPREFIX")
  WINE_SESSION_SECOND_DRIVE=
  for base in /dev/shm "${XDG_RUNTIME_DIR:-}" /run/shm /tmp; do
    [ -n "$base" ] && [ -d "$base" ] && [ -w "$base" ] || continue
    [ "$(stat -c %d "$base")" != "$prefix_device" ] || continue
    candidate="$base/mumian-drive-d-$id"
    rm -rf "$candidate"
    mkdir -p "$candidate" || continue
    WINE_SESSION_SECOND_DRIVE=$candidate
    break
  done
  rm -f "$WINEPREFIX/dosdevices/d:"
  if [ -n "$WINE_SESSION_SECOND_DRIVE" ]; then
    ln -s "$WINE_SESSION_SECOND_DRIVE" "$WINEPREFIX/dosdevices/d:"
  else
    echo "wine-session: no file system apart from the prefix's for drive D:; tests of moves across drives will fail" >&2
  fi
}

wine_session_stop() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  "$WINESERVER" -w >/dev/null 2>&1 || true
  if [ -n "${WINE_SESSION_SECOND_DRIVE:-}" ]; then
    rm -rf "$WINE_SESSION_SECOND_DRIVE"
    WINE_SESSION_SECOND_DRIVE=
  fi
  if [ -n "${WINE_SESSION_XVFB:-}" ]; then
    kill "$WINE_SESSION_XVFB" 2>/dev/null || true
    wait "$WINE_SESSION_XVFB" 2>/dev/null || true
    WINE_SESSION_XVFB=
  fi
}
