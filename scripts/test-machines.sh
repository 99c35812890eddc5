#!/usr/bin/env bash
# Spreads a batch over two machines with GNU parallel, the way docs/cli.md shows it, and
# checks that every page comes back. The two machines are two ssh servers of the test's own on
# 127.0.0.2 and 127.0.0.3, each letting in one user of its own (fvmachine1, fvmachine2) with
# folivex-convert installed in that user's ~/.local and the office server registered for it;
# nothing passes between them and this side but what parallel copies.
#
#   scripts/test-machines.sh [CORPUS]   (as root; takes minutes)
#
# It converts 20 documents of CORPUS (default ../shared/corpus beside the project) that
# convert here, the smallest first, and compares each one's page files with a conversion on
# this side. Then once more, with the second machine cut off (its sshd and the sessions it
# serves killed) while it converts: its inputs must be converted on the first, and no process
# of either machine's user may stay behind. Everything it made is removed at the end.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
corpus=$(cd "${1:-$top/../shared/corpus}" && pwd)
build=$top/build
users=(fvmachine1 fvmachine2)
addrs=(127.0.0.2 127.0.0.3)
port=2222 # not 22, so that an ssh service of the machine's own is no obstacle
count=20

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
sshd_pids=()
made_users=()
made_run_sshd=

# The processes of a machine's user, one id a line.
user_processes() { pgrep -u "$1" || true; }

cleanup() {
  local pid u
  for pid in "${sshd_pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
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

# The documents: the smallest ones that convert here, and how many page files each makes.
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

echo "== setting up ${users[*]}"
for i in 0 1; do
  u=${users[i]} addr=${addrs[i]} home=$tmp/${users[i]}
  useradd -M -d "$home" -s /bin/bash -p '*' "$u" # "*": no password, but not locked for sshd
  made_users+=("$u")
  mkdir -p "$home/.ssh"
  cmake --install "$build" --prefix "$home/.local" >/dev/null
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
  /usr/sbin/sshd -D -f "$tmp/sshd$i.conf" -E "$tmp/sshd$i.log" &
  sshd_pids[i]=$!
  disown "$!" # killed on purpose; the shell need not report it
done
for i in 0 1; do
  tries=0
  until ssh -F "$tmp/ssh_config" "${users[i]}@${addrs[i]}" true 2>/dev/null; do
    kill -0 "${sshd_pids[i]}" 2>/dev/null || die "sshd on ${addrs[i]} ended: $(cat "$tmp/sshd$i.log")"
    tries=$((tries + 1))
    [ $tries -lt 50 ] || die "no login on ${addrs[i]}: $(cat "$tmp/sshd$i.log")"
    sleep 0.2
  done
done
# The machines are apart: neither user can read the other's home.
runuser -u "${users[0]}" -- test ! -r "$tmp/${users[1]}/.local/bin/folivex-convert" ||
  die "${users[0]} can read ${users[1]}'s files"

# Runs the command of docs/cli.md in a folder of its own with the documents in it. The test's
# ssh settings come to parallel through PARALLEL_SSH, so the command is the documented one.
start_run() { # FOLDER
  mkdir "$1"
  cp "$tmp"/docs/* "$1/"
  printf '1/%s@%s\n' "${users[0]}" "${addrs[0]}" "${users[1]}" "${addrs[1]}" >"$1/machines.txt"
  (
    cd "$1"
    export PARALLEL_SSH="ssh -F $tmp/ssh_config"
    ls *.doc *.docx | parallel --sshloginfile machines.txt --workdir ... --trc 'out/{/.}' \
      --retries 2 --joblog convert.log '~/.local/bin/folivex-convert' -q -o 'out/%n' {}
  ) >"$1/parallel.out" 2>"$1/parallel.err"
}

# Every document's page files came back, the same names as on this side.
check_pages() { # FOLDER
  local doc name failed=0
  for doc in "${chosen[@]}"; do
    name=${doc%.*}
    if [ "$(cd "$tmp/local/$name" && ls)" != "$(cd "$1/out/$name" 2>/dev/null && ls)" ]; then
      echo "test-machines: $doc: came back with $(ls "$1/out/$name" 2>/dev/null | wc -l) page" \
        "files, $(ls "$tmp/local/$name" | wc -l) on this side" >&2
      failed=1
    fi
  done
  [ $failed -eq 0 ] || die "pages missing in $1 (parallel said: $(tail -n 5 "$1/parallel.err"))"
  echo "every page file of the ${#chosen[@]} documents came back"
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

# The sshd processes below PID (the sessions it serves), one id a line.
sessions_of() { # PID
  ps -e -o pid=,ppid=,comm= | awk -v top="$1" '
    { parent[$1] = $2; name[$1] = $3 }
    END { for (p in parent) { q = p; while (q in parent && q != top) q = parent[q]
                              if (q == top && p != top && name[p] == "sshd") print p } }'
}

echo "== run 1: both machines"
SECONDS=0
start_run "$tmp/run1" || die "parallel failed: $(tail -n 20 "$tmp/run1/parallel.err")"
echo "run 1 took $SECONDS s"
[ "$(awk 'NR > 1 && $7 == 0' "$tmp/run1/convert.log" | wc -l)" -eq "$count" ] ||
  die "the job log does not list $count inputs that converted: $(cat "$tmp/run1/convert.log")"
for i in 0 1; do
  grep -q "${addrs[i]}" "$tmp/run1/convert.log" || die "${addrs[i]} converted nothing"
done
check_pages "$tmp/run1"
check_nothing_runs
for u in "${users[@]}"; do
  left=$(find "$tmp/$u" -name '*.doc*' -o -name '*.htm' | head -n 3)
  [ -z "$left" ] || die "parallel --cleanup left files on $u's machine: $left"
done

echo "== run 2: ${addrs[1]} cut off while it converts"
SECONDS=0
start_run "$tmp/run2" &
run=$!
tries=0
until pgrep -u "${users[1]}" -x soffice.bin >/dev/null; do
  kill -0 $run 2>/dev/null || die "run 2 ended before ${addrs[1]} started an office"
  tries=$((tries + 1))
  [ $tries -lt 600 ] || die "${addrs[1]} started no office"
  sleep 0.1
done
sessions=$(sessions_of "${sshd_pids[1]}")
[ -n "$sessions" ] || die "${addrs[1]} converts without an ssh session"
cut=$(pgrep -a -u "${users[1]}" -x folivex-convert | awk '{ print $NF }' | sort -u)
kill -KILL "${sshd_pids[1]}" $sessions
echo "killed sshd ${sshd_pids[1]} and its sessions $(echo $sessions) while ${users[1]} converted $cut"
wait $run || die "parallel failed: $(tail -n 20 "$tmp/run2/parallel.err")"
echo "run 2 took $SECONDS s"
# The job log has the last try of each input: the one cut off was done again on the other.
awk -F'\t' -v doc="$cut" -v host="${addrs[0]}" '$NF ~ " " doc "$" && $2 ~ host && $7 == 0 { ok = 1 }
  END { exit !ok }' "$tmp/run2/convert.log" || die "$cut was not converted again on ${addrs[0]}"
check_pages "$tmp/run2"
check_nothing_runs
echo "test-machines: passed"
