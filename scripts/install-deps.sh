#!/usr/bin/env bash
# Installs the Debian packages that building and testing Brinkel need. Safe to run again:
# it asks apt only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  # the release-update test builds a release whose objects the optimised build then reuses
  ccache
  libfmt-dev nlohmann-json3-dev libssl-dev libasio-dev libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev libmimalloc-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsimdjson-dev
  libsecret-1-dev
  # the keyring integration test: a private session bus and a throwaway keyring
  dbus dbus-bin gnome-keyring
  # the embedded front end: its assets are stored Brotli-compressed
  libbrotli-dev
  # the sign-in opens its page in the default browser through GIO
  libglib2.0-dev
  # the desktop shell's windows and web views
  libgtk-3-dev libwebkit2gtk-4.1-dev
  # the tray item's menu (the global shortcut grabs its key with Xlib, part of GTK's own); the
  # shortcut's test presses the keys with xdotool, desktop-file-validate checks the entry
  libdbusmenu-glib-dev xdotool desktop-file-utils
  # build notifications through the desktop's notification service; its integration test
  # records the calls with a small service on a private bus
  libnotify-dev python3-gi python3-dbus
  # work item HTML is parsed by a real HTML5 parser before it is cleaned
  libgumbo-dev
  # a large cached list is stored compressed
  libzstd-dev
  # Unicode case folding, White_Space and UTF-16 lengths
  libicu-dev
  # the desktop shell's smoke test runs under a virtual display
  xvfb xauth
  # the browser tests drive Debian's Chromium; the offline test ages cache rows with sqlite3
  chromium sqlite3
  # a fresh machine has no glyphs for Korean or emoji: the texts would show as boxes
  fonts-noto-cjk fonts-noto-color-emoji
  # a process test watches the settings file reach the disk through the system calls it makes
  strace
)
# The front end builds with Node 18 or later and npm. A machine that already has both (for
# example a newer Node.js whose package carries npm) keeps them; Debian's own are taken otherwise.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done

if ((${#missing[@]} > 0)); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "missing packages (run as root to install): ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
