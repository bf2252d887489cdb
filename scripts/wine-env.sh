# Sourced: the environment every Wine run of this project uses.
# WINEPREFIX must be set by the caller (one prefix per build tree).
export WINE=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64
export WINEARCH=win64
# zh_CN.UTF-8 makes the ANSI code page 936.
export LC_ALL=zh_CN.UTF-8
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko install prompts, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
