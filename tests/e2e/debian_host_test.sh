#!/bin/bash
# "Default" on a real plugin, as a user of Debian 12 gets it: Debian's PATH
# (/bin and /usr/bin both), Debian's jalv.gtk3 chosen by quillon itself, and
# LV2_PATH given relative to the directory quillon is started from. In turn:
# no audio server (quillon says so at once and starts nothing), PipeWire
# alone (the host plays through PipeWire's libjack) and a JACK server with
# the dummy driver. The host's window must appear and stay, no failure may
# be reported, and the host must outlive quillon; a host that still prints
# after quillon ended runs to its end, its words kept in its log.
set -eu
. "$(dirname "$0")/lib.sh"
need_commands jackd2 jackd jack_lsp
need_commands jalv jalv.gtk3
need_commands x11-utils xprop xwininfo
need_file swh-lv2 /usr/lib/lv2/amp-swh.lv2

work=$(mktemp -d /tmp/debian-host.XXXXXX)

# A message window of quillon's is up (the tray icon bears its name too);
# its id is left in message.
message_window_shown()
{
  for message in $(xdotool search --onlyvisible --name '^quillon$' 2>/dev/null); do
    if xprop -id "$message" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG; then
      return 0
    fi
  done
  return 1
}

# Milliseconds since $1, a time from date +%s%N.
ms_since()
{
  echo $(( ($(date +%s%N) - $1) / 1000000 ))
}

# pid_here NAME: prints the id of a process named NAME of this sandbox (its
# mount namespace), or fails; a JACK server of the desktop's or of another
# test is none of this test's business.
namespace=$(readlink /proc/self/ns/mnt)
pid_here()
{
  for pid in $(pgrep -x "$1"); do
    if [ "$(readlink "/proc/$pid/ns/mnt" 2>/dev/null)" = "$namespace" ]; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}

# choose_default WINDOW: a click on the one row's name opens the launch
# menu; Down and Return choose "Default", at the time left in chosen_at.
# (A window manager that does not activate the window leaves the click to
# focus it.)
choose_default()
{
  xdotool windowactivate --sync "$1" 2>/dev/null || true
  xdotool mousemove --window "$1" 60 40 click 1
  sleep 0.5
  xdotool key Down Return
  chosen_at=$(date +%s%N)
}

# gone PID: waits up to five seconds for a process that is not a child of
# this shell to end.
gone()
{
  i=0
  while kill -0 "$1" 2>/dev/null; do
    [ $i -lt 100 ] || return 1
    sleep 0.05
    i=$((i + 1))
  done
}

# The processes started here end with the test, however it ends; those that
# ended already are skipped.
pids=""
# shellcheck disable=SC2317 # run by the trap
cleanup() { for pid in $pids; do kill "$pid" 2>/dev/null || true; done; wait; }
trap cleanup EXIT

# A JACK server of our own name, so that no other one is used.
export JACK_DEFAULT_SERVER="quillon-e2e-$$"
export JACK_NO_AUDIO_RESERVATION=1

# quillon is started from the work directory, whatever path it was given.
QUILLON=$(realpath "$QUILLON")
mkdir -p "$work/lv2"
ln -s /usr/lib/lv2/core.lv2 /usr/lib/lv2/amp-swh.lv2 "$work/lv2/"
cd "$work"
export LV2_PATH=lv2
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

# No audio server: the directory where PipeWire's socket will be is there,
# the socket not yet. A message window comes at once, and nothing starts:
# no host, and no JACK server started on its behalf.
run=$work/run
mkdir -m 700 "$run"
XDG_RUNTIME_DIR=$run "$QUILLON" 2>"$work/quillon.err" &
quillon=$!
pids="$pids $quillon"
if window=$(wait_for_window "LV2 plugs" 30); then
  pass "window mapped"
else
  fail "no quillon window"; finish
fi
if [ -f /tmp/jalv.interpreter ] &&
    [ "$(sort /tmp/jalv.interpreter | uniq -d | wc -l)" -gt 0 ]; then
  pass "the host list names hosts twice ($(wc -l </tmp/jalv.interpreter)" \
    "lines), as Debian's PATH gives"
fi

choose_default "$window"
until message_window_shown || [ "$(ms_since "$chosen_at")" -ge 5000 ]; do
  sleep 0.05
done
took=$(ms_since "$chosen_at")
if ! message_window_shown; then
  fail "no message window without an audio server"
elif [ "$took" -gt 2000 ]; then
  fail "the message window came $took ms after the choice"
else
  pass "a message window $took ms after the choice"
fi
said="quillon: not starting Simple amplifier: no audio server runs"
if [ "$(grep -c "^$said (neither PipeWire nor JACK)\$" "$work/quillon.err")" = 1 ]; then
  pass "one diagnostic line: no audio server"
else
  fail "diagnostics"; cat "$work/quillon.err" >&2
fi
# A host that started would run for seconds, a JACK server started for it
# for about one.
i=0
while [ $i -lt 20 ] && ! pid_here jalv.gtk3 >/dev/null &&
    ! pid_here jackd >/dev/null; do
  sleep 0.05
  i=$((i + 1))
done
if [ $i = 20 ]; then
  pass "neither a host nor a JACK server started"
else
  fail "started: $(pgrep -a -x 'jalv.gtk3|jackd')"
fi
# Escape closes it, out of the way of the next click.
if message_window_shown; then
  xdotool windowactivate --sync "$message" 2>/dev/null || true
  xdotool key Escape
fi
i=0
while message_window_shown && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done

# PipeWire alone, started in the same directory: the same quillon starts
# the host now, through PipeWire's libjack, and no JACK server.
pipewire_jack=/usr/lib/x86_64-linux-gnu/pipewire-0.3/jack
on_pipewire()
{
  XDG_RUNTIME_DIR=$run pipewire >"$work/pipewire.log" 2>&1 &
  pipewire=$!
  pids="$pids $pipewire"
  i=0
  until [ -S "$run/pipewire-0" ]; do
    i=$((i + 1))
    if [ $i -ge 100 ]; then
      cat "$work/pipewire.log" >&2
      fail "pipewire did not start"
      return
    fi
    sleep 0.05
  done

  choose_default "$window"
  if host_window=$(first_window 20 --class '^jalv.gtk3$'); then
    pass "on PipeWire, jalv.gtk3 shows $(xdotool getwindowname "$host_window")" \
      "$(ms_since "$chosen_at") ms after the choice"
  else
    fail "no jalv.gtk3 window on PipeWire"; cat "$work/quillon.err" >&2
    return
  fi
  host=$(pid_here jalv.gtk3 || true)
  environment=$(tr '\0' '\n' <"/proc/$host/environ" || true)
  if printf '%s\n' "$environment" | grep -qx JACK_NO_START_SERVER=1 &&
      printf '%s\n' "$environment" |
        grep -qE "^LD_LIBRARY_PATH=$pipewire_jack(:|\$)"; then
    pass "the host has PipeWire's libjack and JACK_NO_START_SERVER=1"
  else
    fail "the host's environment: $(printf '%s\n' "$environment" |
      grep -E '^(LD_LIBRARY_PATH|JACK_NO_START_SERVER)=' | tr '\n' ' ')"
  fi
  if XDG_RUNTIME_DIR=$run timeout 10 pw-cli ls Node |
      grep -qF 'node.name = "Simple amplifier"'; then
    pass "PipeWire has a node \"Simple amplifier\""
  else
    fail "PipeWire has no node of the plugin"
    XDG_RUNTIME_DIR=$run timeout 10 pw-cli ls Node >&2 || true
  fi
  if pid=$(pid_here jackd); then
    fail "a JACK server runs: $(tr '\0' ' ' <"/proc/$pid/cmdline")"
  else
    pass "no JACK server runs"
  fi
  if is_shown "$host_window" && kill -0 "$host" 2>/dev/null &&
      ! message_window_shown && ! grep -q "failed to start" "$work/quillon.err"; then
    pass "the host runs on, no failure reported"
  else
    fail "the host on PipeWire"; cat "$work/quillon.err" >&2
  fi
  # quillon ends first: a host killed this soon after its start would be
  # reported as a failure.
  stop "$quillon"
  kill "$host" 2>/dev/null || true
  gone "$host" || fail "the host on PipeWire did not end"
  kill "$pipewire"
  wait_for_exit "$pipewire" 10 || fail "pipewire did not end"
}
if command -v pipewire >/dev/null && command -v pw-cli >/dev/null &&
    [ -e $pipewire_jack/libjack.so.0 ]; then
  on_pipewire
else
  echo "skipped: PipeWire (packages pipewire, pipewire-bin, pipewire-jack)"
fi
stop "$quillon"

# A JACK server.
jackd -r -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
pids="$pids $!"
i=0
until jack_lsp >/dev/null 2>&1; do
  i=$((i + 1))
  if [ $i -ge 100 ]; then
    cat "$work/jackd.log" >&2
    fail "jackd did not start"
    finish
  fi
  sleep 0.1
done

"$QUILLON" 2>"$work/jack.err" &
quillon=$!
pids="$pids $quillon"
if ! window=$(wait_for_window "LV2 plugs" 30); then
  fail "no quillon window"; finish
fi
choose_default "$window"
if host_window=$(first_window 15 --class '^jalv.gtk3$'); then
  pass "jalv.gtk3 shows $(xdotool getwindowname "$host_window")" \
    "$(ms_since "$chosen_at") ms after the choice"
else
  fail "no jalv.gtk3 window"; cat "$work/jack.err" >&2; finish
fi
host=$(pid_here jalv.gtk3 || true)

# It stays, and quillon reports no failure.
sleep 4
if is_shown "$host_window" && kill -0 "$host" 2>/dev/null; then
  pass "the host window stays"
else
  fail "the host window went away"; cat "$work/jack.err" "$work/jackd.log" >&2
fi
if message_window_shown || grep -q "failed to start" "$work/jack.err"; then
  fail "a failure was reported for a running host"; cat "$work/jack.err" >&2
else
  pass "no failure reported"
fi
if grep -q "Comm buffers" "$work/jack.err"; then
  pass "the host's output reaches quillon's standard error"
else
  fail "the host's output is missing from quillon's standard error"
fi

# No child of quillon is left a zombie (other processes of the machine are
# none of this test's business).
zombies=$(pgrep -c -r Z -P "$quillon" || true)
if [ "$zombies" = 0 ]; then
  pass "no defunct children of quillon"
else
  fail "$zombies defunct children of quillon"
fi

# quillon ends; the host goes on.
kill -TERM "$quillon" 2>/dev/null || true
wait_for_exit "$quillon" 10 || fail "quillon did not end"
sleep 1
if kill -0 "$host" 2>/dev/null && is_shown "$host_window"; then
  pass "the host outlives quillon"
else
  fail "the host ended with quillon"
fi
kill "$host" 2>/dev/null || true

# A host that prints ten lines a second for eight seconds, most of them
# after quillon has ended, then leaves a mark. The name "jalv.gtk" makes
# it quillon's choice; its help is the one a jalv of the kind gives.
mkdir "$work/bin"
cat >"$work/bin/jalv.gtk" <<HOST
#!/bin/sh
if [ "\$1" = --help ]; then
  echo "Usage: jalv.gtk [OPTION...] PLUGIN_URI"
  echo "  -l FILE   Load state from a file"
  exit 0
fi
i=1
while [ \$i -le 80 ]; do
  echo "line \$i"
  sleep 0.1
  i=\$((i + 1))
done
touch "$work/late-host.done"
HOST
chmod +x "$work/bin/jalv.gtk"
PATH=$work/bin:$PATH "$QUILLON" 2>"$work/late.err" &
quillon=$!
pids="$pids $quillon"
if ! window=$(wait_for_window "LV2 plugs" 30); then
  fail "no quillon window"; finish
fi
choose_default "$window"
if wait_for_text "$work/late.err" "line 1" 10; then
  pass "the printing host's words reach quillon's standard error"
else
  fail "the printing host did not start"; cat "$work/late.err" >&2
fi
kill -TERM "$quillon" 2>/dev/null || true
wait_for_exit "$quillon" 10 || fail "quillon did not end"
if wait_for_file "$work/late-host.done" 15; then
  pass "the printing host ran to its end after quillon ended"
else
  fail "the printing host did not end its run"
fi
log=$(grep -l "^line 80\$" "$HOME"/.local/state/quillon/host-*.log || true)
if [ -n "$log" ] && [ "$(grep -c '^line' "$log")" = 80 ] &&
    [ "$(stat -c %a "$log")" = 600 ]; then
  pass "its log (mode 600) holds all 80 lines"
else
  fail "the printing host's log: '$log'"
  ls -l "$HOME"/.local/state/quillon >&2 || true
fi
finish
