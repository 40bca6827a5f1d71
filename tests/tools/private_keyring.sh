#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with a throwaway, unlocked gnome-keyring,
# all under a temporary HOME, so the user's own keyring is never touched. Fails loudly when
# the keyring cannot be started.
#   private_keyring.sh <command> [arguments...]
set -euo pipefail

if [[ "${1:-}" != --inside ]]; then
  (($# >= 1)) || { echo "usage: $0 <command> [arguments...]" >&2; exit 2; }
  for tool in dbus-run-session dbus-send gnome-keyring-daemon; do
    command -v "$tool" >/dev/null ||
      { echo "FAIL: $tool is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
  done
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
  mkdir -p "$home/data" "$home/config" "$home/cache" "$home/runtime"
  chmod 700 "$home/runtime"
  # Not exec: the trap removes the temporary home afterwards.
  env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY -u GNOME_KEYRING_CONTROL \
    HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    XDG_RUNTIME_DIR="$home/runtime" \
    dbus-run-session -- bash "$0" --inside "$@"
  exit
fi
shift

bus_call() {
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus "$@" 2>/dev/null
}

password=$(head -c 18 /dev/urandom | base64)
if ! printf '%s' "$password" | gnome-keyring-daemon --unlock --components=secrets >/dev/null; then
  echo "FAIL: gnome-keyring-daemon --unlock could not start a keyring" >&2
  exit 1
fi

# The daemon claims its bus name just after it forks; wait a bounded while for it.
owner=
for _ in $(seq 1 100); do
  if [[ $(bus_call org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets) == *true* ]]; then
    owner=$(bus_call org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets | awk '{print $NF}')
    break
  fi
  sleep 0.1
done
if [[ -z "$owner" ]]; then
  echo "FAIL: gnome-keyring-daemon never offered the Secret Service on the private bus" >&2
  exit 1
fi

status=0
BRINKEL_KEYRING_SESSION=1 "$@" || status=$?
kill "$owner" 2>/dev/null || true
exit "$status"
