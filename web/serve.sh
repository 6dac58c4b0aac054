#!/usr/bin/env bash
# serve.sh SITE_DIR PORT [ADDRESS]: serves the site folder (web/site.sh) with Debian's nginx and
# web/nginx.conf on ADDRESS:PORT (127.0.0.1 by default), in the foreground until it is stopped.
# nginx's own files (its pid, temporary folders) go to a folder of their own that goes with it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
site=$1 port=$2 address=${3:-127.0.0.1}
[ -f "$site/index.html" ] || { echo "serve: $site holds no page (web/site.sh makes it)" >&2; exit 1; }
nginx=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx" ] || { echo "serve: nginx is not installed (./run setup installs nginx-light)" >&2; exit 1; }
site=$(cd "$site" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
# Debian's brotli module, where it is installed, sends the .br files; without it the .gz ones go.
modules="" brotli=""
for m in /usr/lib/nginx/modules/ngx_http_brotli_static_module.so; do
  [ -f "$m" ] && modules="load_module $m;" brotli="brotli_static on;"
done
# nginx started as root hands the requests to workers of another user, who may not read the
# folder; the one who built it serves it.
user=""
[ "$(id -u)" -eq 0 ] && user="user root;"
sed -e "s|@PREFIX@|$prefix|g; s|@ROOT@|$site|; s|@LISTEN@|$address:$port|" \
    -e "s|@MODULES@|$modules|; s|@USER@|$user|; s|@BROTLI@|$brotli|" "$root/web/nginx.conf" > "$prefix/nginx.conf"
# Not exec'd, so that the folder above goes when nginx does.
"$nginx" -p "$prefix" -c "$prefix/nginx.conf" -e stderr &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$prefix"' EXIT INT TERM
wait "$pid"
