#!/bin/bash
# A throw-away print server for the printing tests: its own configuration, spool and socket in
# one folder, and two queues that write each job to a file: "tovek", a generic PDF printer whose
# file (DIR/out/tovek.pdf) keeps the text of the pages, and "tovekps", the generic PostScript
# driver (DIR/out/tovekps.ps).
#   cups-server.sh start DIR   starts it; exit 0 when it is up with both queues
#   cups-server.sh stop DIR    stops it, and returns once it has ended
# Run as root or as a user; the server never touches the system's own print set-up.
set -u
command="$1"
dir="$2"
socket="$dir/cups.sock"

# Waits until the server has gone: it writes its queues' configuration into DIR as it ends, which
# would keep DIR from being removed after it.
stop() {
    [ -f "$dir/cupsd.pid" ] || return 0
    local pid
    pid="$(cat "$dir/cupsd.pid")"
    kill "$pid" 2>/dev/null
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    rm -f "$dir/cupsd.pid"
}

if [ "$command" = stop ]; then
    stop
    exit 0
fi

command -v cupsd >/dev/null || PATH="$PATH:/usr/sbin"
command -v cupsd >/dev/null || { echo "cupsd is not installed"; exit 1; }
command -v lpadmin >/dev/null || { echo "lpadmin is not installed"; exit 1; }

mkdir -p "$dir"/{spool,cache,state,log,out,ppd}
chmod 0777 "$dir/out"
cat > "$dir/cupsd.conf" <<CONF
Listen $socket
Browsing No
WebInterface No
DefaultAuthType None
LogLevel warn
MaxLogSize 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat > "$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
TempDir $dir/spool
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice Yes
CONF
cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
echo $! >"$dir/cupsd.pid"
for _ in $(seq 50); do
    [ -S "$socket" ] && lpstat -h "$socket" -r >/dev/null 2>&1 && break
    sleep 0.1
done
if ! lpstat -h "$socket" -r >/dev/null 2>&1; then
    echo "cupsd did not start:"; cat "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null
    stop; exit 1
fi
queue() {
    if ! lpadmin -h "$socket" -p "$1" -E -v "file://$dir/out/$2" "${@:3}" -o PageSize=A4 \
            >"$dir/log/lpadmin.out" 2>&1; then
        echo "the queue $1 could not be made:"; cat "$dir/log/lpadmin.out"
        stop; exit 1
    fi
}
pdf_driver=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
[ -f "$pdf_driver" ] || { echo "cups-filters' generic PDF printer is not installed"; stop; exit 1; }
queue tovek tovek.pdf -P "$pdf_driver"
queue tovekps tovekps.ps -m drv:///sample.drv/generic.ppd
exit 0
