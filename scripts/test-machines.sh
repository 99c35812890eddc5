#!/usr/bin/env bash
# Spreads a batch over two machines with folivex-machines and checks that nothing is lost when
# a machine is cut off. The two machines are two ssh servers of the test's own on 127.0.0.2
# and 127.0.0.3, each letting in one user of its own (fvmachine1, fvmachine2) with the build
# installed in that user's ~/.local and the office server registered for it; nothing passes
# between them and this side but what parallel copies. This side runs the build installed
# into a prefix of its own, as a user would.
#
#   scripts/test-machines.sh [CORPUS]              (as root; takes minutes)
#   scripts/test-machines.sh --long [N] [CORPUS]   (N rounds, default 20; an hour or so)
#
# It converts 20 documents of CORPUS (default ../shared/corpus beside the project) that
# convert here, the smallest first, once on this side: the reference. Then folivex-machines
# converts them over both machines, and again with the second machine cut off (its sshd
# killed) at three moments:
#   a. while its office converts (the sessions it serves killed with it);
#   b. after its folivex-convert has ended and before the pages come back: parallel's job
#      ends 0 and nothing is received;
#   c. before any job starts.
# Every time, every input's folder must come back whole (each page file the same bytes as the
# reference, folivex-convert --verify content), the command must end 0, and nothing of the
# conversion may stay running on either machine. Then both machines are cut off after a few
# inputs are done: the command must end 1 naming every input left, and the same command
# again, with both machines back, must convert those only. Last, a SIGTERM to the command
# while the machines convert must stop everything there.
#
# --long: N rounds, each cutting one machine at a random moment, once under folivex-machines
# (nothing may be lost) and once under the bare parallel command of docs/cli.md with the cut
# at the same moment; a table of the seconds each took and of what the bare command lost.
set -euo pipefail
# All of it is read before it runs (one block, left unindented), so that an edit of this file
# during a run of an hour does not change the run.
{

top=$(cd "$(dirname "$0")/.." && pwd)
long=0
long_rounds=20
if [ "${1:-}" = --long ]; then
  long=1
  shift
  if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
    long_rounds=$1
    shift
  fi
fi
corpus=$(cd "${1:-$top/../shared/corpus}" && pwd)
build=$top/build
users=(fvmachine1 fvmachine2)
addrs=(127.0.0.2 127.0.0.3)
port=2222 # not 22, so that an ssh service of the machine's own is no obstacle
count=20
few=4            # inputs done before both machines are cut off
run_limit=1800   # seconds any one batch may take before the test gives up on it

die() {
  echo "test-machines: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || die "run it as root: it makes two users and starts two sshd"
[ -x "$build/tools/folivex-convert/folivex-convert" ] || die "no build in $build (scripts/setup.sh)"
for tool in parallel rsync /usr/sbin/sshd ssh-keygen; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/setup.sh installs it)"
done
for u in "${users[@]}"; do
  ! getent passwd "$u" >/dev/null || die "a user $u exists already; remove it first (userdel -r $u)"
done

tmp=$(mktemp -d /tmp/folivex-machines.XXXXXX)
chmod 755 "$tmp" # the users' homes are in it
sshd_pids=("" "")
made_users=()
made_run_sshd=
batch_pid= # the batch running in the background, if any

# The processes of a machine's user, one id a line.
user_processes() { pgrep -u "$1" || true; }

cleanup() {
  local pid u
  if [ -n "$batch_pid" ]; then
    kill -TERM "$batch_pid" 2>/dev/null || true # folivex-machines stops parallel and its jobs
    for _ in $(seq 50); do kill -0 "$batch_pid" 2>/dev/null || break; sleep 0.2; done
    kill -KILL "$batch_pid" 2>/dev/null || true
  fi
  for pid in "${sshd_pids[@]}"; do [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true; done
  for u in "${made_users[@]}"; do
    for pid in $(user_processes "$u"); do kill -KILL "$pid" 2>/dev/null || true; done
  done
  for u in "${made_users[@]}"; do
    # A killed run leaves its working folder and its offices' pipes in /tmp (the next run of
    # that user would sweep them); this user has no next run.
    find /tmp -xdev -mindepth 1 -maxdepth 1 -user "$u" -exec rm -rf {} + 2>/dev/null || true
    userdel "$u" 2>/dev/null || true
  done
  [ -z "$made_run_sshd" ] || rmdir /run/sshd 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Waits until the command succeeds, at most SECONDS; false when it never did.
wait_until() { # SECONDS COMMAND...
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

# The documents: the smallest ones that convert here, and their pages on this side.
echo "== converting the candidates on this side"
mkdir "$tmp/local" "$tmp/docs"
mapfile -t candidates < <(cd "$corpus" && ls -S -r -- *.doc *.docx | head -n $((count * 2)))
(cd "$corpus" && "$build/tools/folivex-convert/folivex-convert" --json -j 2 -o "$tmp/local/%n" \
  "${candidates[@]}" >"$tmp/local.json" 2>"$tmp/local.err") || true
mapfile -t chosen < <(python3 - "$tmp/local.json" "$count" <<'EOF'
import json, sys
n = 0
for line in open(sys.argv[1]):
    o = json.loads(line)
    if o["type"] == "input" and o["outcome"] == "converted" and o["files"] and n < int(sys.argv[2]):
        print(o["input"])
        n += 1
EOF
)
[ "${#chosen[@]}" -eq "$count" ] || die "only ${#chosen[@]} of the candidates convert here"
for doc in "${chosen[@]}"; do cp -- "$corpus/$doc" "$tmp/docs/"; done

# This side: the build installed into a prefix, folivex-machines beside folivex-convert.
cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
machines=$tmp/prefix/bin/folivex-machines
verify=$tmp/prefix/bin/folivex-convert
[ -x "$machines" ] || die "cmake --install put no folivex-machines into $tmp/prefix/bin"

# Keys: a host key per machine and one key the user logs in with.
ssh-keygen -q -t ed25519 -N '' -C folivex-test -f "$tmp/user_key"
cat >"$tmp/ssh_config" <<EOF
Host *
  Port $port
  IdentityFile $tmp/user_key
  IdentitiesOnly yes
  UserKnownHostsFile $tmp/known_hosts
  GlobalKnownHostsFile /dev/null
  StrictHostKeyChecking yes
  BatchMode yes
  ConnectTimeout 10
  LogLevel ERROR
EOF
[ -d /run/sshd ] || { mkdir -m 755 /run/sshd && made_run_sshd=1; }
export PARALLEL_SSH="ssh -F $tmp/ssh_config"

# The folder the hold wrapper (below) reports into; both machines' users write there.
watch=$tmp/watch
mkdir -m 1777 "$watch"

start_sshd() { # MACHINE
  local i=$1 tries=0
  /usr/sbin/sshd -D -f "$tmp/sshd$i.conf" -E "$tmp/sshd$i.log" &
  sshd_pids[i]=$!
  disown "$!" # killed on purpose; the shell need not report it
  until ssh -F "$tmp/ssh_config" "${users[i]}@${addrs[i]}" true 2>/dev/null; do
    kill -0 "${sshd_pids[i]}" 2>/dev/null || die "sshd on ${addrs[i]} ended: $(cat "$tmp/sshd$i.log")"
    tries=$((tries + 1))
    [ $tries -lt 50 ] || die "no login on ${addrs[i]}: $(cat "$tmp/sshd$i.log")"
    sleep 0.2
  done
}

echo "== setting up ${users[*]}"
for i in 0 1; do
  u=${users[i]} addr=${addrs[i]} home=$tmp/${users[i]}
  useradd -M -d "$home" -s /bin/bash -p '*' "$u" # "*": no password, but not locked for sshd
  made_users+=("$u")
  mkdir -p "$home/.ssh"
  cmake --install "$build" --prefix "$home/.local" >/dev/null
  # The hold wrapper: the real folivex-convert, then, on the machine whose home holds
  # hold-once and only once, a word to the test and a wait for its answer, so that the test
  # can cut the machine off between the conversion's end and the copy back.
  cat >"$home/.local/bin/convert-and-hold" <<EOF
#!/bin/sh
"\$HOME/.local/bin/folivex-convert" "\$@"
status=\$?
if rm "\$HOME/hold-once" 2>/dev/null; then
  for input; do :; done
  echo "\$input" >"$watch/held.\$\$" && mv "$watch/held.\$\$" "$watch/held"
  tries=0
  until [ -e "$watch/go" ] || [ \$tries -ge 1200 ]; do sleep 0.1; tries=\$((tries + 1)); done
fi
exit \$status
EOF
  chmod 755 "$home/.local/bin/convert-and-hold"
  cp "$tmp/user_key.pub" "$home/.ssh/authorized_keys"
  chown -R "$u:" "$home"
  chmod 700 "$home"
  runuser -u "$u" -- env -i HOME="$home" PATH=/usr/bin:/bin \
    "$top/scripts/register-office.sh" "$home/.local/lib/libfolivex-office.so" >/dev/null

  ssh-keygen -q -t ed25519 -N '' -C "$addr" -f "$tmp/host_key$i"
  echo "[$addr]:$port $(cat "$tmp/host_key$i.pub")" >>"$tmp/known_hosts"
  cat >"$tmp/sshd$i.conf" <<EOF
ListenAddress $addr:$port
HostKey $tmp/host_key$i
PidFile none
AllowUsers $u
AuthenticationMethods publickey
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
X11Forwarding no
EOF
  /usr/sbin/sshd -t -f "$tmp/sshd$i.conf"
  start_sshd "$i"
done
# The machines are apart: neither user can read the other's home.
runuser -u "${users[0]}" -- test ! -r "$tmp/${users[1]}/.local/bin/folivex-convert" ||
  die "${users[0]} can read ${users[1]}'s files"

# The sshd processes below PID (the sessions it serves), one id a line.
sessions_of() { # PID
  ps -e -o pid=,ppid=,comm= | awk -v top="$1" '
    { parent[$1] = $2; name[$1] = $3 }
    END { for (p in parent) { q = p; while (q in parent && q != top) q = parent[q]
                              if (q == top && p != top && name[p] == "sshd") print p } }'
}

# Cuts a machine off: its sshd and the sessions it serves killed.
cut() { # MACHINE
  local i=$1 sessions
  [ -n "${sshd_pids[i]}" ] || return 0
  sessions=$(sessions_of "${sshd_pids[i]}")
  kill -KILL "${sshd_pids[i]}" $sessions 2>/dev/null || true
  sshd_pids[i]=
}

# Brings a cut machine back.
restore() { # MACHINE
  [ -n "${sshd_pids[$1]}" ] || start_sshd "$1"
}

# A folder of its own for a batch, with the documents and the machines file in it.
prepare() { # FOLDER
  mkdir "$1" "$1/docs"
  cp "$tmp"/docs/* "$1/docs/"
  printf '1/%s@%s\n' "${users[0]}" "${addrs[0]}" "${users[1]}" "${addrs[1]}" >"$1/machines.txt"
}

# folivex-machines in FOLDER, in the background (batch_pid); its output in FOLDER/machines.*.
start_machines() { # FOLDER [OPTIONS...]
  local folder=$1
  shift
  (
    cd "$folder"
    exec timeout -k 60 $run_limit "$machines" "$@" machines.txt out docs/*.doc*
  ) >>"$folder/machines.out" 2>>"$folder/machines.err" &
  batch_pid=$!
}

# Waits for the background batch; its exit status in batch_status.
finish_batch() {
  batch_status=0
  wait "$batch_pid" || batch_status=$?
  batch_pid=
}

# folivex-machines in FOLDER, waited for.
run_machines() { # FOLDER [OPTIONS...]
  start_machines "$@"
  finish_batch
}

# The bare command of docs/cli.md in FOLDER, in the background (batch_pid). Its list of
# inputs is made first, so that the pid is parallel's (under timeout) and not a pipeline's.
start_bare() { # FOLDER
  (
    cd "$1/docs"
    ls *.doc *.docx >../inputs.txt 2>/dev/null || true
    exec timeout -k 60 $run_limit parallel --sshloginfile ../machines.txt \
      --workdir ... --trc 'out/{/.}' --retries 2 --joblog convert.log \
      '~/.local/bin/folivex-convert' -q -o 'out/%n' {} <../inputs.txt
  ) >"$1/bare.out" 2>"$1/bare.err" &
  batch_pid=$!
}

# The documents whose folder under OUT is not what this side made: a page file missing, extra
# or of other bytes, or a folder --verify finds incomplete. One name a line.
lost_documents() { # OUT DOCS
  local doc name file
  for doc in "${chosen[@]}"; do
    name=${doc%.*}
    if [ "$(cd "$tmp/local/$name" && ls | grep -v 'index\.json$')" != \
      "$(cd "$1/$name" 2>/dev/null && ls | grep -v 'index\.json$')" ] ||
      ! "$verify" --verify -q "$1/$name=$2/$doc" >/dev/null 2>&1; then
      echo "$doc"
      continue
    fi
    for file in $(cd "$tmp/local/$name" && ls | grep -v 'index\.json$'); do
      if ! cmp -s "$tmp/local/$name/$file" "$1/$name/$file"; then
        echo "$doc"
        break
      fi
    done
  done
}

# Every document's folder came back whole, each page file as on this side.
check_folders() { # FOLDER
  local lost
  lost=$(lost_documents "$1/out" "$1/docs")
  [ -z "$lost" ] || die "lost in $1: $(echo $lost) (folivex-machines said: $(tail -n 5 "$1/machines.err"))"
  echo "every folder of the ${#chosen[@]} documents came back whole, each page as on this side"
}

# The batch ended 0 and brought everything back. Its rounds and what went again are shown.
check_batch() { # FOLDER WHAT
  grep -E '^round |goes again|no round left' "$1/machines.out" | sed 's/^/  /' || true
  [ "$batch_status" -eq 0 ] ||
    die "$2: folivex-machines ended $batch_status: $(tail -n 20 "$1/machines.err")"
  check_folders "$1"
}

# Nothing of either machine's user is left running: the processes of a killed session end
# on their own, so they get some seconds for it.
check_nothing_runs() {
  local u left tries=0
  while :; do
    left=
    for u in "${users[@]}"; do
      [ -z "$(user_processes "$u")" ] || left="$left $u: $(ps -o pid=,comm= -u "$u" | xargs)"
    done
    [ -n "$left" ] || break
    tries=$((tries + 1))
    [ $tries -lt 30 ] || die "still running on the machines:$left"
    sleep 1
  done
  echo "nothing is left running on either machine"
}

# The job log's lines from LINE on, as "host exitval receive input" (the input's file name).
job_lines() { # LOG [FIRST_LINE]
  python3 - "$1" "${2:-1}" <<'EOF'
import shlex, sys
for number, line in enumerate(open(sys.argv[1]), start=1):
    fields = line.rstrip("\n").split("\t")
    if number < int(sys.argv[2]) or len(fields) < 9 or not fields[0].isdigit():
        continue
    print(fields[1], fields[6], fields[5], shlex.split(fields[8])[-1])
EOF
}

echo "== run 1: both machines"
prepare "$tmp/run1"
started=$SECONDS
run_machines "$tmp/run1" --convert '~/.local/bin/folivex-convert'
reference_seconds=$((SECONDS - started))
echo "run 1 took $reference_seconds s"
check_batch "$tmp/run1" "run 1"
jobs=$(job_lines "$tmp/run1/out/folivex-machines.log")
for i in 0 1; do
  grep -q "^${users[i]}@${addrs[i]} 0 " <<<"$jobs" || die "${addrs[i]} converted nothing"
done
check_nothing_runs
for u in "${users[@]}"; do
  left=$(find "$tmp/$u" -name '*.doc*' -o -name '*.htm' | head -n 3)
  [ -z "$left" ] || die "parallel --cleanup left files on $u's machine: $left"
done

if [ $long -eq 0 ]; then
  echo "== run 2: ${addrs[1]} cut off while its office converts"
  prepare "$tmp/run2"
  started=$SECONDS
  start_machines "$tmp/run2" --convert '~/.local/bin/folivex-convert'
  wait_until 120 pgrep -u "${users[1]}" -x soffice.bin >/dev/null ||
    die "${addrs[1]} started no office"
  converting=$(pgrep -a -u "${users[1]}" -x folivex-convert | awk '{ print $NF }' | sort -u)
  cut 1
  echo "cut ${addrs[1]} off while it converted $converting"
  finish_batch
  echo "run 2 took $((SECONDS - started)) s"
  check_batch "$tmp/run2" "run 2"
  grep -qF "$converting: incomplete, goes again (its machine could not be reached or was lost" \
    "$tmp/run2/machines.out" || die "run 2: $converting was not sent again: $(cat "$tmp/run2/machines.out")"
  check_nothing_runs
  restore 1

  echo "== run 3: ${addrs[1]} cut off after its conversion ended, before the pages came back"
  prepare "$tmp/run3"
  rm -f "$watch/held" "$watch/go"
  touch "$tmp/${users[1]}/hold-once"
  chown "${users[1]}:" "$tmp/${users[1]}/hold-once"
  started=$SECONDS
  start_machines "$tmp/run3" --convert '~/.local/bin/convert-and-hold'
  wait_until 300 test -e "$watch/held" || die "no conversion on ${addrs[1]} ended"
  held=$(cat "$watch/held")
  sessions=$(sessions_of "${sshd_pids[1]}")
  kill -KILL "${sshd_pids[1]}" # the listener only: no new connection, the held job's goes on
  sshd_pids[1]=
  touch "$watch/go"
  wait_until 60 sh -c "! pgrep -u ${users[1]} -f convert-and-hold >/dev/null" ||
    die "the hold wrapper on ${addrs[1]} did not end"
  sleep 1 # its session hands the exit status over and closes
  kill -KILL $sessions 2>/dev/null || true
  echo "cut ${addrs[1]} off after $held was converted there"
  finish_batch
  echo "run 3 took $((SECONDS - started)) s"
  jobs=$(job_lines "$tmp/run3/out/folivex-machines.log")
  grep -qxF "${users[1]}@${addrs[1]} 0 0 $held" <<<"$jobs" ||
    die "run 3: the job log has no job of $held that ended 0 with nothing received: $(cat "$tmp/run3/out/folivex-machines.log")"
  grep -qF "$held: incomplete, goes again (nothing came back, though its job ended 0" \
    "$tmp/run3/machines.out" || die "run 3: $held was not sent again: $(cat "$tmp/run3/machines.out")"
  check_batch "$tmp/run3" "run 3"
  check_nothing_runs
  restore 1

  echo "== run 4: ${addrs[1]} cut off before any job starts"
  prepare "$tmp/run4"
  cut 1
  started=$SECONDS
  run_machines "$tmp/run4" --convert '~/.local/bin/folivex-convert'
  echo "run 4 took $((SECONDS - started)) s"
  check_batch "$tmp/run4" "run 4"
  grep -q "${addrs[1]} does not answer" "$tmp/run4/machines.err" ||
    die "run 4: ${addrs[1]} was not found gone: $(cat "$tmp/run4/machines.err")"
  jobs=$(job_lines "$tmp/run4/out/folivex-machines.log")
  ! grep -q "^${users[1]}@" <<<"$jobs" ||
    die "run 4: inputs were sent to ${addrs[1]}, which was gone"
  check_nothing_runs
  restore 1

  echo "== run 5: both machines cut off after $few inputs are done, then the same command again"
  prepare "$tmp/run5"
  started=$SECONDS
  start_machines "$tmp/run5" --convert '~/.local/bin/folivex-convert'
  wait_until 600 sh -c "[ \$(grep -c ': converted, ' '$tmp/run5/machines.out') -ge $few ]" ||
    die "run 5: $few inputs were not converted: $(cat "$tmp/run5/machines.out")"
  cut 0
  cut 1
  finish_batch
  echo "run 5 took $((SECONDS - started)) s and ended $batch_status"
  [ "$batch_status" -eq 1 ] || die "run 5 ended $batch_status, not 1: $(tail "$tmp/run5/machines.err")"
  mapfile -t left < <(lost_documents "$tmp/run5/out" "$tmp/run5/docs")
  [ "${#left[@]}" -gt 0 ] || die "run 5: nothing was left to convert"
  for doc in "${left[@]}"; do
    grep -q "left: docs/$doc: " "$tmp/run5/machines.err" ||
      die "run 5: $doc is left but not named: $(cat "$tmp/run5/machines.err")"
  done
  [ "$(grep -c 'left: ' "$tmp/run5/machines.err")" -eq "${#left[@]}" ] ||
    die "run 5 names other inputs left than ${left[*]}: $(grep 'left: ' "$tmp/run5/machines.err")"
  echo "${#left[@]} inputs left and named: ${left[*]}"
  check_nothing_runs
  restore 0
  restore 1
  first_line=$(($(wc -l <"$tmp/run5/out/folivex-machines.log") + 1))
  : >"$tmp/run5/machines.out"
  run_machines "$tmp/run5" --convert '~/.local/bin/folivex-convert'
  check_batch "$tmp/run5" "run 5, again"
  again=$(job_lines "$tmp/run5/out/folivex-machines.log" "$first_line" | awk '{ print $4 }' | sort -u)
  [ "$again" = "$(printf '%s\n' "${left[@]}" | sort -u)" ] ||
    die "run 5 again converted $(echo $again), not the inputs left: ${left[*]}"
  [ "$(grep -c ' already, ' "$tmp/run5/machines.out")" -eq $((count - ${#left[@]})) ] ||
    die "run 5 again did not take the whole folders as done: $(cat "$tmp/run5/machines.out")"
  echo "the same command again converted only the ${#left[@]} inputs left"
  check_nothing_runs

  echo "== run 6: folivex-machines stopped (SIGTERM) while the machines convert"
  prepare "$tmp/run6"
  start_machines "$tmp/run6" --convert '~/.local/bin/folivex-convert'
  wait_until 120 pgrep -u "${users[0]}" -x soffice.bin >/dev/null ||
    die "run 6: ${addrs[0]} started no office"
  command_pid=$(pgrep -P "$batch_pid" -f folivex-machines) || die "run 6: no folivex-machines"
  started=$SECONDS
  kill -TERM "$command_pid"
  finish_batch
  [ "$batch_status" -eq 143 ] || die "run 6: folivex-machines ended $batch_status after SIGTERM"
  echo "folivex-machines ended 143 after $((SECONDS - started)) s"
  check_nothing_runs
  echo "test-machines: passed in $SECONDS s"
  exit 0
fi

# --long: each round cuts one machine at a random moment of a batch, under folivex-machines
# and under the bare command; the moment is drawn within the time run 1 took.
echo "== $long_rounds rounds, each with one machine cut at a random moment"
rows=()
bare_losses=0
for round in $(seq "$long_rounds"); do
  machine=$((RANDOM % 2))
  at=$(( (RANDOM % (reference_seconds * 9)) + 5 ))    # tenths of a second, 0.5 s to 90 %
  at=$((at / 10)).$((at % 10))
  # Under folivex-machines: nothing may be lost.
  prepare "$tmp/long$round"
  started=$SECONDS
  start_machines "$tmp/long$round" --convert '~/.local/bin/folivex-convert'
  sleep "$at"
  cut "$machine"
  finish_batch
  machines_seconds=$((SECONDS - started))
  went_again=$(grep -c 'goes again' "$tmp/long$round/machines.out" || true)
  check_batch "$tmp/long$round" "round $round (${addrs[machine]} cut at $at s)"
  check_nothing_runs
  restore "$machine"
  # Under the bare command, the same cut at the same moment.
  mkdir "$tmp/bare$round" "$tmp/bare$round/docs"
  cp "$tmp"/docs/* "$tmp/bare$round/docs/"
  cp "$tmp/long$round/machines.txt" "$tmp/bare$round/"
  started=$SECONDS
  start_bare "$tmp/bare$round"
  sleep "$at"
  cut "$machine"
  finish_batch
  bare_seconds=$((SECONDS - started))
  bare_lost=$(lost_documents "$tmp/bare$round/docs/out" "$tmp/bare$round/docs" | xargs)
  check_nothing_runs
  restore "$machine"
  rows+=("$(printf '%5s  %-9s  %6s  %10s  %11s  %6s  %s' "$round" "${addrs[machine]}" "$at" \
    "$machines_seconds" "$went_again" "$bare_seconds" "${bare_lost:-none}")")
  [ -z "$bare_lost" ] || bare_losses=$((bare_losses + $(wc -w <<<"$bare_lost")))
  echo "round $round: ${addrs[machine]} cut at $at s; folivex-machines ${machines_seconds} s," \
    "went again: $went_again, nothing lost; bare parallel ${bare_seconds} s, lost: ${bare_lost:-none}"
  rm -rf "$tmp/long$round" "$tmp/bare$round"
done
echo
echo "run 1 (no cut) took $reference_seconds s"
printf '%5s  %-9s  %6s  %10s  %11s  %6s  %s\n' round cut "at s" "machines s" "went again" \
  "bare s" "bare parallel lost"
printf '%s\n' "${rows[@]}"
echo "test-machines --long: passed ($long_rounds rounds: nothing lost by folivex-machines," \
  "$bare_losses documents lost by the bare parallel command)"
exit
}
