#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quarvel developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Debian's squid, with its stock access rules, between quarvel-info (the ticker's own client)
# and an info server on this machine, named by a host name that is not "localhost" so that
# the proxy is really used. Cases: http_proxy, HTTP_PROXY, no_proxy naming the server, no
# variable, Basic credentials, a 407, a 407 that offers only NTLM and Negotiate, an error
# status of the server, a server squid cannot reach, https through CONNECT with a local CA, a
# dead proxy.
#   squid.sh QUARVEL_INFO
set -euo pipefail
info_bin=$1
root=$(cd "$(dirname "$0")/../.." && pwd)

if [ -z "${QUARVEL_PROXY_NAMESPACE:-}" ]; then
    "$root/scripts/install-deps.sh" --check squid openssl python3 ca-certificates
    # A mount namespace of the test's own, where /etc/hosts names the info server and the
    # trusted certificates include the test's CA; nothing outside it changes.
    exec env QUARVEL_PROXY_NAMESPACE=1 unshare --mount --propagation private bash "$0" "$@"
fi

source "$root/tests/proxy/lib.sh"
chmod 755 "$tmp" # squid runs as the proxy user and reads and writes below it
logs=("$tmp/squid/cache.log" "$tmp/squid/access.log" "$tmp/server.log")

web_port=$(free_port)
tls_port=$(free_port)
squid_port=$(free_port)
auth_port=$(free_port)
ntlm_port=$(free_port) # offers only NTLM and Negotiate
dead_port=$(free_port) # nothing listens there

# The info file, and a server for it over http and https that stops by itself.
mkdir -p "$tmp/www"
printf '[Main]\r\nContent1=through squid\r\nScrollingInfo=hello\r\n' >"$tmp/www/info.txt"

# A CA of the test's own and a certificate for the info server signed by it.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$tmp/ca.key" -out "$tmp/ca.pem" -days 2 \
    -subj "/CN=Quarvel proxy test CA" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout "$tmp/server.key" -out "$tmp/server.csr" \
    -subj "/CN=$host" 2>/dev/null
printf 'subjectAltName=DNS:%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$host" \
    >"$tmp/server.ext"
openssl x509 -req -in "$tmp/server.csr" -CA "$tmp/ca.pem" -CAkey "$tmp/ca.key" \
    -CAcreateserial -out "$tmp/server.pem" -days 2 -extfile "$tmp/server.ext" 2>/dev/null

cat >"$tmp/server.py" <<'PY'
import http.server, ssl, sys, threading
root, web_port, tls_port, cert, key, log = sys.argv[1:7]

class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)
    def log_message(self, format, *args):
        with open(log, "a") as out:
            out.write("%s %s\n" % (self.server.server_port, self.requestline))

plain = http.server.HTTPServer(("127.0.0.1", int(web_port)), Handler)
secure = http.server.HTTPServer(("127.0.0.1", int(tls_port)), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
secure.socket = context.wrap_socket(secure.socket, server_side=True)
for server in (plain, secure):
    threading.Thread(target=server.serve_forever, daemon=True).start()
threading.Event().wait(240)  # then stop by itself
PY
python3 "$tmp/server.py" "$tmp/www" "$web_port" "$tls_port" "$tmp/server.pem" "$tmp/server.key" \
    "$tmp/server.log" &
pids+=($!)

# squid: the stock configuration, listening on 127.0.0.1 only, with its files here. Added
# are a second port that asks for Basic credentials, a third that offers only NTLM and
# Negotiate (a Windows domain's sign-ins: squid's fake NTLM helper, and a Negotiate helper
# that turns every sign-in away), and the test's https port among the ports CONNECT may
# reach (the stock rules allow only 443).
mkdir -p "$tmp/squid"
openssl passwd -1 -salt quarvel 'p@ss word' | sed 's/^/reader:/' >"$tmp/squid/passwd"
printf '#!/bin/sh\nwhile read -r line; do echo "BH no Kerberos here"; done\n' >"$tmp/squid/negotiate"
chmod 755 "$tmp/squid/negotiate"
chown -R proxy:proxy "$tmp/squid"
auth="auth_param basic program /usr/lib/squid/basic_ncsa_auth $tmp/squid/passwd\nauth_param basic realm quarvel test"
auth="$auth\nauth_param ntlm program /usr/lib/squid/ntlm_fake_auth\nauth_param negotiate program $tmp/squid/negotiate"
auth="$auth\nacl authport myportname authport\nacl ntlmport myportname ntlmport"
auth="$auth\nauth_schemes ntlm,negotiate ntlmport\nauth_schemes basic all"
auth="$auth\nacl authenticated proxy_auth REQUIRED\nhttp_access deny authport !authenticated\nhttp_access deny ntlmport !authenticated"
sed -e "s/^http_port 3128\$/http_port 127.0.0.1:$squid_port\nhttp_port 127.0.0.1:$auth_port name=authport\nhttp_port 127.0.0.1:$ntlm_port name=ntlmport/" \
    -e "s|^coredump_dir .*|coredump_dir $tmp/squid|" \
    -e "s|^acl SSL_ports port 443\$|acl SSL_ports port 443\nacl SSL_ports port $tls_port|" \
    -e "s|^http_access allow localhost\$|$auth\nhttp_access allow localhost|" \
    /etc/squid/squid.conf >"$tmp/squid.conf"
cat >>"$tmp/squid.conf" <<CONF
pid_filename $tmp/squid/squid.pid
access_log stdio:$tmp/squid/access.log
cache_log $tmp/squid/cache.log
cache_store_log none
netdb_filename none
pinger_enable off
dns_nameservers 127.0.0.1
shutdown_lifetime 1 seconds
visible_hostname quarvel-proxy-test
strip_query_terms off
CONF
grep -q "^http_access deny CONNECT !SSL_ports" "$tmp/squid.conf" || fail "the stock rules changed"
squid -N -f "$tmp/squid.conf" &
pids+=($!)
wait_for_port "$web_port"
wait_for_port "$tls_port"
wait_for_port "$squid_port"
wait_for_port "$auth_port"
wait_for_port "$ntlm_port"

proxy=http://127.0.0.1:$squid_port

in_squid_log() { grep -qF -- "$1" "$tmp/squid/access.log" 2>/dev/null; }
# Squid logs each request once it is over, in the order they end: once a request made
# through it after everything before is in its log, what squid saw before is there too.
markers=0
squid_caught_up() {
    markers=$((markers + 1))
    env -u http_proxy -u HTTP_PROXY -u https_proxy -u HTTPS_PROXY -u no_proxy -u NO_PROXY \
        http_proxy="$proxy" "$info_bin" fetch --timeout 20 \
        "http://$host:$web_port/info.txt?marker=$markers" "$tmp/marker.txt" >/dev/null 2>&1 ||
        fail "a request through squid failed"
    for _ in $(seq 1 300); do
        in_squid_log "info.txt?marker=$markers " && return 0
        sleep 0.1
    done
    fail "squid did not log a request made through it"
}
seen_by_squid() { # a pattern that must (or, with "!", must not) be in squid's access log
    if [ "$1" = "!" ]; then
        squid_caught_up
        ! in_squid_log "$2" || fail "squid saw $2"
    else
        for _ in $(seq 1 300); do
            in_squid_log "$2" && return 0
            sleep 0.1
        done
        fail "squid's log lacks $2"
    fi
}

echo "http_proxy: an absolute-form GET through squid"
fetch "http://$host:$web_port/info.txt?case=lower" http_proxy=$proxy
stored http_proxy
grep -qF "Route: proxy $proxy (from http_proxy)" "$tmp/out" || fail "the route is not named"
seen_by_squid "" "GET http://$host:$web_port/info.txt?case=lower"
grep -qF "$web_port GET /info.txt?case=lower HTTP/1.1" "$tmp/server.log" ||
    fail "the server did not get squid's request"

echo "HTTP_PROXY"
fetch "http://$host:$web_port/info.txt?case=upper" HTTP_PROXY=$proxy
stored HTTP_PROXY
seen_by_squid "" "GET http://$host:$web_port/info.txt?case=upper"

echo "no_proxy names the server: direct"
fetch "http://$host:$web_port/info.txt?case=no_proxy" http_proxy=$proxy no_proxy=localhost,.quarvel.test
stored no_proxy
grep -qF "Route: direct (no_proxy names $host)" "$tmp/out" || fail "no_proxy: the route"
grep -qF "$web_port GET /info.txt?case=no_proxy HTTP/1.0" "$tmp/server.log" || fail "no_proxy: not direct"
seen_by_squid "!" "case=no_proxy"

echo "no variable: direct"
fetch "http://$host:$web_port/info.txt?case=none"
stored "no variable"
grep -qF "$web_port GET /info.txt?case=none HTTP/1.0" "$tmp/server.log" || fail "no variable: not direct"
seen_by_squid "!" "case=none"

echo "Basic credentials"
fetch "http://$host:$web_port/info.txt?case=credentials" \
    "http_proxy=http://reader:p%40ss%20word@127.0.0.1:$auth_port"
stored credentials
seen_by_squid "" "GET http://$host:$web_port/info.txt?case=credentials reader "
grep -q "p@ss\|p%40ss" "$tmp/out" && fail "the password was shown"

echo "407 without credentials"
fetch "http://$host:$web_port/info.txt?case=407" http_proxy=http://127.0.0.1:$auth_port
[ "$code" -eq 1 ] || fail "407: exit code $code"
grep -qF "asks for a user name and password (HTTP 407 Proxy Authentication Required)" "$tmp/out" ||
    fail "407: the reason"
[ ! -e "$tmp/got.txt" ] || fail "407: a file was made"

echo "407 with wrong credentials"
fetch "http://$host:$web_port/info.txt?case=wrong" http_proxy=http://reader:nope@127.0.0.1:$auth_port
grep -qF "did not accept the user name and password" "$tmp/out" || fail "wrong credentials: the reason"
grep -q "nope" "$tmp/out" && fail "the password was shown"

echo "407 from a proxy that signs in only with NTLM or Negotiate: what to do instead"
fetch "http://$host:$web_port/info.txt?case=ntlm" http_proxy=http://127.0.0.1:$ntlm_port
[ "$code" -eq 1 ] || fail "NTLM: exit code $code"
grep -qF "the proxy 127.0.0.1:$ntlm_port (from http_proxy) asks for a sign-in this program does not speak (NTLM, Negotiate; HTTP 407 Proxy Authentication Required): it signs in to a proxy only with a user name and password (Basic); name a proxy that takes those, or run a helper proxy on this machine that signs in for it (cntlm, say) and name that one" "$tmp/out" ||
    fail "NTLM: the reason"
grep -qF "user name and password in its address" "$tmp/out" && fail "NTLM: asks for credentials"
[ ! -e "$tmp/got.txt" ] || fail "NTLM: a file was made"

echo "the same to CONNECT"
fetch "https://$host:$tls_port/info.txt?case=ntlm-connect" https_proxy=http://127.0.0.1:$ntlm_port
grep -qF "the proxy 127.0.0.1:$ntlm_port (from https_proxy) asks for a sign-in this program does not speak (NTLM, Negotiate;" "$tmp/out" ||
    fail "NTLM to CONNECT: the reason"

echo "a dead proxy: the check fails, no direct try"
fetch "http://$host:$web_port/info.txt?case=dead" http_proxy=http://127.0.0.1:$dead_port
[ "$code" -eq 1 ] || fail "dead proxy: exit code $code"
grep -qF "the connection to the proxy 127.0.0.1:$dead_port (from http_proxy) was refused" "$tmp/out" ||
    fail "dead proxy: the reason"
grep -qF "case=dead" "$tmp/server.log" && fail "dead proxy: went direct"

echo "an error status of the server, through squid"
fetch "http://$host:$web_port/missing.txt?case=404" http_proxy=$proxy
[ "$code" -eq 1 ] || fail "404: exit code $code"
grep -qF "HTTP 404 Not Found, through the proxy 127.0.0.1:$squid_port (from http_proxy)" "$tmp/out" ||
    fail "404: the proxy is not named"

echo "squid cannot reach the server: squid's own error, with its reason"
fetch "http://$host:$dead_port/info.txt?case=unreachable" http_proxy=$proxy
[ "$code" -eq 1 ] || fail "unreachable: exit code $code"
grep -qF "the proxy 127.0.0.1:$squid_port (from http_proxy) could not reach $host:$dead_port: ERR_CONNECT_FAIL 111 (HTTP 503 Service Unavailable)" "$tmp/out" ||
    fail "unreachable: the reason"

echo "https through CONNECT: squid allows it, the certificate is checked as directly"
fetch "https://$host:$tls_port/info.txt?case=untrusted" https_proxy=$proxy
[ "$code" -eq 1 ] || fail "untrusted: exit code $code"
grep -qF "the certificate of $host is not trusted" "$tmp/out" || fail "untrusted: the reason"
seen_by_squid "" "CONNECT $host:$tls_port"

# Trust the test's CA, in this namespace only.
cp -rL /etc/ssl/certs "$tmp/certs" 2>/dev/null || mkdir -p "$tmp/certs"
cp "$tmp/ca.pem" "$tmp/certs/quarvel-proxy-test-ca.pem"
cat "$tmp/ca.pem" >>"$tmp/certs/ca-certificates.crt"
openssl rehash "$tmp/certs" 2>/dev/null || c_rehash "$tmp/certs" >/dev/null
mount --bind "$tmp/certs" /etc/ssl/certs
fetch "https://$host:$tls_port/info.txt?case=https" https_proxy=$proxy
stored https
grep -qF "$tls_port GET /info.txt?case=https HTTP/1.0" "$tmp/server.log" || fail "https: the server"

echo "CONNECT to a port the stock rules refuse"
fetch "https://$host:$web_port/info.txt?case=refused" https_proxy=$proxy
grep -qF "refused the tunnel to $host:$web_port: HTTP 403 Forbidden (ERR_ACCESS_DENIED 0)" "$tmp/out" ||
    fail "CONNECT outside SSL_ports: the reason"

echo "squid: all cases passed"
