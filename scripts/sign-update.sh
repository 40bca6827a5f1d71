#!/usr/bin/env bash
# Signs a program file as an update package and writes the release manifest that offers it.
#
#   scripts/sign-update.sh PRIVATE_KEY VERSION PROGRAM PACKAGE_URL [OUT_DIR] [NOTES]
#
# PRIVATE_KEY  the Ed25519 private key (PEM) whose public half the release was configured with
#              (BRINKEL_UPDATE_PUBLIC_KEY_FILE); it must live outside this repository.
# VERSION      the version the package is, such as 0.2.0; it must be above the running one.
# PROGRAM      the built program file (build/.../src/app/brinkel).
# PACKAGE_URL  where the package will be downloadable from (https; a loopback trial may use http).
# OUT_DIR      where brinkel-VERSION and latest.json are written (default: the current directory).
# NOTES        the release notes shown with the offer (optional, one line).
#
# Publish both files: the package at PACKAGE_URL, latest.json at the address the release was
# configured with (BRINKEL_UPDATE_MANIFEST_URL).
set -euo pipefail

if [[ $# -lt 4 || $# -gt 6 ]]; then
  sed -n '2,15p' "$0" >&2
  exit 2
fi
key=$1 version=$2 program=$3 package_url=$4 out_dir=${5:-.} notes=${6:-}

fail() {
  echo "sign-update: $*" >&2
  exit 1
}

[[ -f $key ]] || fail "no private key file $key"
[[ -f $program ]] || fail "no program file $program"
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+(-[0-9A-Za-z.-]+)?$ ]] || fail "not a version: $version"
[[ $package_url =~ ^https?://[A-Za-z0-9._~:/?#@!\$\&\'()*+,\;=%-]+$ ]] || fail "not an http or https address: $package_url"
[[ $notes != *[[:cntrl:]]* ]] || fail "the notes must be one line of text"

# A private key never enters the repository, not even for a moment.
repo=$(cd "$(dirname "$0")/.." && pwd -P)
key_dir=$(cd "$(dirname "$key")" && pwd -P)
[[ $key_dir/ != "$repo"/* ]] || fail "the private key must live outside the repository ($repo)"

mkdir -p "$out_dir"
package="$out_dir/brinkel-$version"
if [[ $(realpath "$program") != $(realpath -m "$package") ]]; then
  cp "$program" "$package"
fi
signature=$(openssl pkeyutl -sign -rawin -inkey "$key" -in "$package" | base64 -w0)
[[ ${#signature} -eq 88 ]] || fail "openssl did not give an Ed25519 signature (is $key an Ed25519 key?)"

json_text() {
  local text=${1//\\/\\\\}
  printf '"%s"' "${text//\"/\\\"}"
}
{
  printf '{\n  "version": %s,\n' "$(json_text "$version")"
  [[ -z $notes ]] || printf '  "notes": %s,\n' "$(json_text "$notes")"
  printf '  "pub_date": %s,\n' "$(json_text "$(date -u +%Y-%m-%dT%H:%M:%SZ)")"
  printf '  "platforms": {\n    "linux-x86_64": {\n      "url": %s,\n      "signature": %s\n    }\n  }\n}\n' \
    "$(json_text "$package_url")" "$(json_text "$signature")"
} > "$out_dir/latest.json"
echo "sign-update: wrote $package and $out_dir/latest.json"
