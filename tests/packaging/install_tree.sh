#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2014-2026 Lumora maintainers
# SPDX-License-Identifier: MIT
# Installs the build tree into an empty prefix and checks what a desktop gets from it: the
# program, a valid menu entry that names it and its icon, the icon in every size the sources
# have, AppStream metadata that validates against the tree, the manual page and the documents
# Debian expects, and a binary that needs nothing from the build tree.
# Usage: install_tree.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd) src=$(cd "$2" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null

exe=$prefix/bin/lumora
[ -f "$exe" ] && [ -x "$exe" ] || fail "bin/lumora missing or not executable"

# The menu entry: valid, and everything it names is in the prefix.
entry=$prefix/share/applications/com.example.lumora.desktop
if [ ! -f "$entry" ]; then
    fail "share/applications/com.example.lumora.desktop missing"
else
    command -v desktop-file-validate >/dev/null \
        || { echo "desktop-file-validate missing: scripts/install-deps test" >&2; exit 1; }
    # Warnings and hints count too: a clean entry prints nothing.
    report=$(desktop-file-validate "$entry" 2>&1) || true
    [ -z "$report" ] || fail "desktop-file-validate: $report"
    key() { sed -n "s/^$1=//p" "$entry"; }
    exec_cmd=$(key Exec) exec_cmd=${exec_cmd%% *}
    [ -n "$exec_cmd" ] && [ -x "$prefix/bin/$exec_cmd" ] || fail "Exec=$exec_cmd is not an installed program"
    # Qt names the window class after the executable; the desktop matches windows to the entry by it.
    [ "$(key StartupWMClass)" = "$exec_cmd" ] || fail "StartupWMClass=$(key StartupWMClass), program $exec_cmd"
    [ "$(key Terminal)" = false ] || fail "Terminal is not false"
    icon=$(key Icon)
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon=$icon: no scalable/apps/$icon.svg"
fi

# PNG width and height: big-endian 32-bit numbers at bytes 16 and 20, after the signature and
# the IHDR chunk header.
png_size() {
    local b
    read -r -a b < <(od -An -v -tu1 -w24 -N24 "$1")
    [ "${#b[@]}" -eq 24 ] && [ "${b[1]}${b[2]}${b[3]}" = 807871 ] || return 1
    echo "$(((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19]))x$(((b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23]))"
}

sizes=0
for source_png in "$src"/assets/icon/lumora-*.png; do
    px=${source_png##*/lumora-} px=${px%.png}
    sizes=$((sizes + 1))
    installed=$prefix/share/icons/hicolor/${px}x${px}/apps/${icon:-lumora}.png
    if [ ! -f "$installed" ]; then
        fail "icon ${px}x${px} not installed"
    elif [ "$(png_size "$installed" || echo "not a PNG")" != "${px}x${px}" ]; then
        fail "${installed#"$prefix"/} is $(png_size "$installed" || echo "not a PNG"), want ${px}x${px}"
    fi
done
[ "$sizes" -gt 0 ] || fail "no icon sources found in $src/assets/icon"
for dir in "$prefix"/share/icons/hicolor/*x*; do
    [ -d "$dir" ] || continue
    [ -e "$src/assets/icon/lumora-${dir##*x}.png" ] || fail "unexpected icon size ${dir##*/}"
done

# The AppStream metadata, checked against the tree: its launchable must be an installed entry.
metainfo=$prefix/share/metainfo/com.example.lumora.metainfo.xml
if [ ! -f "$metainfo" ]; then
    fail "share/metainfo/com.example.lumora.metainfo.xml missing"
else
    command -v appstreamcli >/dev/null \
        || { echo "appstreamcli missing: scripts/install-deps test" >&2; exit 1; }
    report=$(appstreamcli validate-tree --no-net --strict "$prefix" 2>&1) || fail "appstreamcli validate-tree: $report"
fi

# The manual page and the changelog: the sources, gzipped without a name or time stamp (bytes 3
# and 4-7 of the header), so that each build gives the same bytes.
gzipped() {
    local installed=$prefix/$1 source=$2 header
    if [ ! -f "$installed" ]; then
        fail "$1 missing"
        return
    fi
    gzip -dc "$installed" | cmp -s - "$source" || fail "$1 is not ${source#"$src"/}, gzipped"
    read -r -a header < <(od -An -v -tu1 -N8 "$installed")
    [ "${header[3]}" = 0 ] || fail "$1 keeps a file name or other header fields (flags ${header[3]})"
    [ "${header[*]:4:4}" = "0 0 0 0" ] || fail "$1 keeps a time stamp"
}
gzipped share/man/man1/lumora.1.gz "$src/packaging/lumora.1"
gzipped share/man/zh_CN/man1/lumora.1.gz "$src/packaging/lumora.zh_CN.1"
# The changelog is the releases' with, for a build between releases, an entry on top for the
# version built (CMake writes it into the build tree).
gzipped share/doc/lumora/changelog.Debian.gz "$build/packaging/changelog"
tail -c "$(wc -c <"$src/packaging/changelog")" "$build/packaging/changelog" | cmp -s - "$src/packaging/changelog" \
    || fail "the changelog does not end with packaging/changelog's releases"
cmp -s "$prefix/share/doc/lumora/copyright" "$src/packaging/copyright" \
    || fail "share/doc/lumora/copyright missing or not packaging/copyright"

# The installed binary stands on its own: every library resolves, none from the build or source tree.
if [ -x "$exe" ]; then
    libs=$(ldd "$exe")
    ! grep -q "not found" <<<"$libs" || fail "unresolved libraries: $(grep "not found" <<<"$libs")"
    ! grep -qF -e "$build" -e "$src" <<<"$libs" || fail "links into the build tree: $libs"
    ! readelf -d "$exe" | grep -E "RPATH|RUNPATH" | grep -qF -e "$build" -e "$src" \
        || fail "run path into the build tree: $(readelf -d "$exe" | grep -E 'RPATH|RUNPATH')"
fi

# Bash completion: where bash-completion looks for it, completing options and the preset cities.
completion=$prefix/share/bash-completion/completions/lumora
if [ ! -f "$completion" ]; then
    fail "share/bash-completion/completions/lumora missing"
else
    complete_words() {
        bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _lumora; echo "${COMPREPLY[*]}"' \
            sh "$completion" "$@"
    }
    [ "$(complete_words lumora --se)" = "--search-host" ] || fail "completion of --se: $(complete_words lumora --se)"
    [ "$(complete_words lumora --tre)" = "--trend" ] || fail "completion of --tre: $(complete_words lumora --tre)"
    [ "$(complete_words lumora --notify "")" = "1 2 3 4 5 6" ] || fail "completion of --notify: $(complete_words lumora --notify "")"
    [ "$(complete_words lumora --source o)" = "open-meteo" ] || fail "completion of --source o: $(complete_words lumora --source o)"
    [ "$(complete_words lumora --json 成)" = "成都" ] || fail "completion of 成: $(complete_words lumora --json 成)"
    [ -z "$(complete_words lumora --search-host "")" ] || fail "completion offers a search host"
fi

# The desktop part (the window, the tray, the search page's runs): in the program's private
# library folder, standing on its own; the program itself links none of its Qt libraries, so that
# a run without them binds nothing of Qt GUI as it starts (Qt Network and WebEngine: below).
desktop=$(find "$prefix" -name 'liblumora_desktop.so' -path '*/lumora/*' | head -n 1)
if [ -z "$desktop" ]; then
    fail "the desktop part (lumora/liblumora_desktop.so) is not installed"
else
    ! ldd "$desktop" | grep -q "not found" || fail "desktop part: unresolved libraries"
fi
! ldd "$exe" | grep -qE "libQt6(Gui|Widgets|Svg|DBus)" || fail "the program links the desktop's Qt libraries itself: $(ldd "$exe" | grep libQt6)"

# The engine plugin: in the program's private library folder, standing on its own too, and the
# installed program finds and loads it after its first paint (no display: the offscreen platform).
engine=$(find "$prefix" -name 'liblumora_engine.so' -path '*/lumora/*' | head -n 1)
if [ -z "$engine" ]; then
    fail "the engine plugin (lumora/liblumora_engine.so) is not installed"
else
    ! ldd "$engine" | grep -q "not found" || fail "engine plugin: unresolved libraries"
    ! ldd "$exe" | grep -q "libQt6WebEngine" || fail "the program links Qt WebEngine itself"
    QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu "$exe" >/dev/null 2>&1 &
    pid=$!
    loaded=no
    for _ in $(seq 1 100); do
        grep -qF "$engine" "/proc/$pid/maps" 2>/dev/null && { loaded=yes; break; }
        sleep 0.1
    done
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ "$loaded" = yes ] || fail "the installed program did not load ${engine#"$prefix"/}"
    # From a terminal without a display: the options need no platform plugin.
    version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" --version 2>&1) \
        || fail "lumora --version without a display: $version"
    [ "$version" = "Lumora $(sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' "$src/CMakeLists.txt")" ] \
        || fail "lumora --version says: $version"
fi

# The HTTP plugin, for Open-Meteo: beside the engine, and the program reaches the service through
# it (the refusal's wording is the plugin's); the program itself does not link Qt Network.
network=$(find "$prefix" -name 'liblumora_network.so' -path '*/lumora/*' | head -n 1)
if [ -z "$network" ]; then
    fail "the network plugin (lumora/liblumora_network.so) is not installed"
else
    ! ldd "$network" | grep -q "not found" || fail "network plugin: unresolved libraries"
    ! ldd "$exe" | grep -q "libQt6Network" || fail "the program links Qt Network itself"
    said=$(env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --source open-meteo \
        --open-meteo-geocoding http://127.0.0.1:1/v1/search 北京 2>&1) \
        && fail "a lookup from a closed port succeeded: $said"
    case $said in
        *"拒绝了连接"*) ;;
        *) fail "the installed program did not reach Open-Meteo through its plugin: $said" ;;
    esac
fi

# The watch's own program, which `lumora --watch` becomes: in the private library folder, on Qt
# Core alone.
watch=$(find "$prefix" -name 'lumora-watch' -path '*/lumora/*' -type f | head -n 1)
if [ -z "$watch" ] || [ ! -x "$watch" ]; then
    fail "the watch's program (lumora/lumora-watch) is not installed"
else
    ! ldd "$watch" | grep -q "not found" || fail "lumora-watch: unresolved libraries"
    ! ldd "$watch" | grep -q "libQt6Gui" || fail "lumora-watch links Qt Gui"
fi

[ "$failures" -eq 0 ] || exit 1
echo "install tree in order"
