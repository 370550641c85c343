# Sourced by the scripts that run Windows programs: a quiet wine with a
# prefix of the build's own, created once before anything runs in parallel.
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$PWD/build/wineprefix}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot --init >/dev/null 2>&1 || true
    wineserver --wait 2>/dev/null || true
fi
