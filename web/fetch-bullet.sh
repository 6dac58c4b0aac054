#!/usr/bin/env bash
# fetch-bullet.sh DIR: puts Bullet's source from Debian's source package (3.24
# on Debian 12) into DIR/bullet3, for the browser build, which compiles it with
# em++. apt works from a lists folder of its own inside DIR, with deb-src entries
# made from this machine's own Debian entries, so the system's apt setup is
# left as it is and no root is needed. Exits 0 at once when DIR has it already.
set -euo pipefail
dest=$1
[ -f "$dest/bullet3/src/btBulletDynamicsCommon.h" ] && exit 0
command -v apt-get >/dev/null || { echo "fetch-bullet: apt-get is needed to fetch Debian's bullet source package" >&2; exit 1; }
mkdir -p "$dest"
work=$(cd "$dest" && pwd)/apt
rm -rf "$work"
# apt's folder goes whatever happens; only a whole source tree stays.
trap 'rm -rf "$work"' EXIT
fail() {
  echo "fetch-bullet: $1" >&2
  echo "fetch-bullet: the browser build needs Bullet 3.24's source tree in $dest/bullet3 (src/btBulletDynamicsCommon.h);" \
       "fetch it where Debian's archive can be reached, or unpack bullet3-3.24 there by hand" >&2
  exit 1
}
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/parts" "$work/download"

# Each Debian archive that the machine installs from, as a source entry. Both of
# apt's file forms: one-line ("deb [opts] URI suite comps") and deb822 paragraphs.
{
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" && /debian/ { $1 = "deb-src"; print }' "$f"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'function flush() {
           if (types ~ /(^| )deb( |$)/ && uris ~ /debian/) {
             n = split(uris, u, " "); m = split(suites, s, " ")
             for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
               print "deb-src" (signed != "" ? " [signed-by=" signed "]" : "") " " u[i] " " s[j] " " comps
           }
           types = uris = suites = comps = signed = ""
         }
         /^[ \t]*$/ { flush(); next }
         /^#/ { next }
         { key = tolower($1); sub(/^[^:]*:[ \t]*/, "") }
         key == "types:" { types = $0 } key == "uris:" { uris = $0 } key == "suites:" { suites = $0 }
         key == "components:" { comps = $0 } key == "signed-by:" { signed = $0 }
         END { flush() }' "$f"
  done
} | sort -u > "$work/sources.list"
[ -s "$work/sources.list" ] || fail "no Debian archive found in the machine's apt sources to take the bullet source package from"
apt_opts=(-o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=$work/parts"
          -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o "Debug::NoLocking=1" -qq)
echo "fetch-bullet: fetching Debian's bullet source package"
apt-get "${apt_opts[@]}" update 2>"$work/update.log" || true
if ! (cd "$work/download" && apt-get "${apt_opts[@]}" source --download-only bullet >"$work/source.log" 2>&1); then
  grep -v "unsandboxed" "$work/update.log" "$work/source.log" | sed 's/^[^:]*:/  apt: /' >&2 || true
  fail "Debian's archive gave no bullet source package (is there a route to it?)"
fi
orig=""
for f in "$work"/download/bullet_*.orig.tar.*; do [ -f "$f" ] && orig=$f && break; done
[ -n "$orig" ] || fail "apt-get source bullet brought no source tarball"
rm -rf "$dest/bullet3" "$dest"/bullet3-*
tar -xf "$orig" -C "$dest" || fail "$(basename "$orig") could not be unpacked"
mv "$dest"/bullet3-* "$dest/bullet3"
echo "fetch-bullet: Bullet's source is in $dest/bullet3 (from $(basename "$orig"))"
