#!/usr/bin/env bash
# An HTTPS server on the loopback for the Windows client's tests: openssl's
# test server with a certificate made for the run, answering each path with
# the whole HTTP answer kept in the file of that name in the folder ("answer";
# "moved" elsewhere, "hop" to "answer", "plain" to "answer" over http).
# Writes "port" and "ca.pem" into the folder.
# A second server of its own, whose port is in "stalling_port", answers every
# request slowly: its head after 1.5 s, then 32 KiB of a longer body, then
# nothing (its answer is read from a pipe a writer fills so, one request at
# a time).
#   https_stand_in.sh start|stop <folder>
set -euo pipefail
action="$1"
dir="$2"
# The stalling server on port $1: true once it takes connections.
start_stalling() {
  mkdir -p "$dir/stalling"
  mkfifo "$dir/stalling/answer"
  (cd "$dir/stalling" && exec setsid openssl s_server -accept "127.0.0.1:$1" -cert ../ca.pem -key ../ca.key -HTTP \
    -quiet -tls1_2 </dev/null >server.log 2>&1) &
  echo $! >"$dir/stalling.pid"
  # Each opening of the pipe by the server starts one answer. The server's
  # reads take 16 KiB at a time and its writes go out 16 KiB at a time, so
  # 40,000 bytes make it send 32 KiB and wait for the rest.
  setsid bash -c 'while :; do { sleep 1.5
      printf "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\nConnection: close\r\n\r\n"
      head -c 40000 /dev/zero | tr "\0" x; sleep 60; } >"$0" 2>/dev/null; done' "$dir/stalling/answer" \
    </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/stalling_writer.pid"
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    if (exec 3<>/dev/tcp/127.0.0.1/$1) 2>/dev/null; then
      echo "$1" >"$dir/stalling_port"
      return 0
    fi
    sleep 0.5
  done
  return 1
}

case "$action" in
start)
  rm -rf "$dir"
  mkdir -p "$dir"
  for name in ca other; do
    # Named in the subject only: wine matches a host name against the
    # subject's name when the certificate lists no alternative DNS name.
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -keyout "$dir/$name.key" -out "$dir/$name.pem" 2>/dev/null
  done
  body='{"ok":true}'
  printf 'HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: %s\r\nConnection: close\r\n\r\n%s' \
    "${#body}" "$body" >"$dir/answer"
  printf 'HTTP/1.1 302 Found\r\nLocation: https://127.0.0.1/elsewhere\r\nContent-Length: 0\r\nConnection: close\r\n\r\n' \
    >"$dir/moved"
  port=$(( 50000 + $$ % 10000 ))  # clear of the bridge's ports
  tries=0
  while :; do
    (cd "$dir" && exec setsid openssl s_server -accept "127.0.0.1:$port" -cert ca.pem -key ca.key -HTTP -quiet \
      -tls1_2 </dev/null >server.log 2>&1) &
    echo $! >"$dir/pid"
    for _ in 1 2 3 4 5 6 7 8 9 10; do
      if (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then
        for hop in "hop https" "plain http"; do
          set -- $hop
          printf 'HTTP/1.1 302 Found\r\nLocation: %s://127.0.0.1:%s/answer\r\nContent-Length: 0\r\nConnection: close\r\n\r\n' \
            "$2" "$port" >"$dir/$1"
        done
        echo "$port" >"$dir/port"
        start_stalling $((port + 1)) || { echo "no port for the stalling server" >&2; exit 1; }
        exit 0
      fi
      kill -0 "$(cat "$dir/pid")" 2>/dev/null || break
      sleep 0.5
    done
    kill "$(cat "$dir/pid")" 2>/dev/null || true
    tries=$((tries + 1))
    [ "$tries" -ge 5 ] && { echo "no port for the stand-in" >&2; exit 1; }
    port=$((port + 1))
  done
  ;;
stop)
  [ -f "$dir/pid" ] && kill "$(cat "$dir/pid")" 2>/dev/null || true
  [ -f "$dir/stalling.pid" ] && kill "$(cat "$dir/stalling.pid")" 2>/dev/null || true
  # The writer leads a process group of its own, with its sleeps.
  [ -f "$dir/stalling_writer.pid" ] && kill -- "-$(cat "$dir/stalling_writer.pid")" 2>/dev/null || true
  ;;
esac
