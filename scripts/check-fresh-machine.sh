#!/usr/bin/env bash
# Runs the README's two commands as a new user would: in a minimal Debian
# bookworm root made with debootstrap (--variant=minbase, plus git and sudo),
# on a fresh clone of the committed HEAD, as a user without privileges who
# may use sudo (install-deps.sh installs the packages through it).
# Uncommitted changes are not part of the check. It takes long (the packages
# of MinGW-w64, Wine, clang and Mono, then every build and test), so CI does
# not run it. Needs root on the host (it re-runs itself with sudo) and the
# Debian mirror that this machine's own apt sources name for bookworm and
# bookworm-security (VELQUOR_DEBIAN_MIRROR and VELQUOR_DEBIAN_SECURITY_MIRROR
# choose others). The new user's output goes to ROOT_DIR.log as well.
# Usage: scripts/check-fresh-machine.sh [ROOT_DIR]   (default build/fresh-machine/root)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=VELQUOR_DEBIAN_MIRROR,VELQUOR_DEBIAN_SECURITY_MIRROR,VELQUOR_FUZZ_SECONDS,NODE_EXTRA_CA_CERTS "$0" "$@"
fi

root=${1:-$repo/build/fresh-machine/root}
mkdir -p "$root"
root=$(cd "$root" && pwd -P)
# The first URI of this machine's apt sources (one-line .list files and
# deb822 .sources files alike) whose suites hold SUITE.
apt_source_uri() {
  local suite=$1 lists=() sources=()
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && lists+=("$f"); done
  for f in /etc/apt/sources.list.d/*.sources; do [ -f "$f" ] && sources+=("$f"); done
  {
    [ ${#lists[@]} -eq 0 ] || awk -v suite="$suite" '$1 == "deb" {
        i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
        if ($(i + 1) == suite) print $i }' "${lists[@]}"
    [ ${#sources[@]} -eq 0 ] || awk -v suite="$suite" 'BEGIN { RS = ""; FS = "\n" } {
        deb = 0; uri = ""; found = 0
        for (n = 1; n <= NF; n++) {
          if ($n ~ /^Types:/ && $n ~ /[ \t]deb([ \t]|$)/) deb = 1
          if ($n ~ /^URIs:/) { split($n, u, /[ \t]+/); uri = u[2] }
          if ($n ~ /^Suites:/) { m = split($n, s, /[ \t]+/); for (k = 2; k <= m; k++) if (s[k] == suite) found = 1 }
        }
        if (deb && found && uri != "") print uri }' "${sources[@]}"
  } | head -n 1
}
mirror=${VELQUOR_DEBIAN_MIRROR:-$(apt_source_uri bookworm)}
security_mirror=${VELQUOR_DEBIAN_SECURITY_MIRROR:-$(apt_source_uri bookworm-security)}
if [ -z "$mirror" ] || [ -z "$security_mirror" ]; then
  echo "check-fresh-machine: this machine's apt sources name no bookworm and bookworm-security mirror;" \
       "set VELQUOR_DEBIAN_MIRROR and VELQUOR_DEBIAN_SECURITY_MIRROR" >&2
  exit 2
fi
user=newuser
home=/home/$user
marker=$root/.velquor-fresh-machine
started=$(date +%s)
stage="setting up"
mounted=()
sections=()
section_starts=()
log=$root.log

elapsed() {
  local s=$(( $(date +%s) - started ))
  duration "$s"
}
section() {
  stage=$1
  sections+=("$1")
  section_starts+=("$(date +%s)")
  printf '\n==== [%s] %s\n' "$(elapsed)" "$1"
}
duration() {
  printf '%dm%02ds' $(($1 / 60)) $(($1 % 60))
}
# Each section's time, and from the new user's log every ctest total and
# fuzzer line: the figures of the run, in one place at the end.
summary() {
  local i end
  printf '\n==== summary\n'
  for ((i = 0; i < ${#sections[@]}; i++)); do
    end=${section_starts[i + 1]:-$(date +%s)}
    printf '  %8s  %s\n' "$(duration $((end - section_starts[i])))" "${sections[i]}"
  done
  if [ -f "$log" ]; then
    grep -a -E '^== |tests passed|tests failed|The following tests FAILED|^\s+[0-9]+ - |executions in|FAILED \(exit' "$log" | sed 's/^/  /' || true
    echo "  the new user's whole output: $log"
  fi
}

# Processes still running inside the root (Wine's server, a test that hung)
# hold its mounts: end them by their id, then unmount in reverse order.
end_processes_in_root() {
  local pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -TERM "$pid" 2>/dev/null || true
  done
  sleep 1
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -KILL "$pid" 2>/dev/null || true
  done
}
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
  mounted=()
}
finish() {
  local rc=$?
  trap - EXIT INT TERM
  if [ ${#mounted[@]} -gt 0 ]; then
    chroot "$root" /usr/sbin/runuser -u "$user" -- env WINEPREFIX="$home/libVelquor/build/windows/wineprefix" \
      wineserver -k >/dev/null 2>&1 || true
    end_processes_in_root
    unmount_all
  fi
  summary
  echo
  if [ $rc -eq 0 ]; then
    echo "check-fresh-machine: PASSED: run-on-wine.sh and test-all.sh on a fresh Debian bookworm root ($root), as user $user with sudo, commit $commit, in $(elapsed)"
  else
    echo "check-fresh-machine: FAILED in \"$stage\" (exit $rc) after $(elapsed); the root stays in $root"
  fi
  exit $rc
}
commit=$(git -C "$repo" rev-parse --short HEAD)
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mount_in_root() {  # mount_in_root TARGET mount-arguments...
  local target=$root$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
  # A bind mount would share what is mounted below it with the host's tree.
  mount --make-private "$target"
}

section "host: debootstrap"
if ! command -v debootstrap >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
fi
if grep -q " $root[/ ]" /proc/mounts; then
  echo "check-fresh-machine: something is still mounted in $root; unmount it first" >&2
  exit 1
fi
if [ -n "$(ls -A "$root")" ]; then
  [ -f "$marker" ] || { echo "check-fresh-machine: $root is not empty and was not made by this script" >&2; exit 1; }
  echo "removing the previous root $root"
  rm -rf --one-file-system "$root"
  mkdir -p "$root"
fi
touch "$marker"
git -C "$repo" diff --quiet HEAD -- || echo "note: uncommitted changes in $repo are not part of this check"

section "debootstrap --variant=minbase bookworm (plus git and sudo) from $mirror"
debootstrap --variant=minbase --include=git,sudo bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
  { tail -20 "$root.debootstrap.log"; exit 1; }
echo "done; log in $root.debootstrap.log"

section "the new machine: sources, name, user $user with sudo, a clone of commit $commit"
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security_mirror bookworm-security main
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The certificates this machine trusts beyond the usual roots (a network that
# inspects TLS, say), as node takes them: the npm registry is reached through
# the same network from inside the root.
extra_ca=""
if [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -r "$NODE_EXTRA_CA_CERTS" ]; then
  mkdir -p "$root/etc/ssl/certs"
  cp "$NODE_EXTRA_CA_CERTS" "$root/etc/ssl/certs/host-extra-ca.pem"
  extra_ca=/etc/ssl/certs/host-extra-ca.pem
fi
hostname >"$root/etc/hostname"
printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n' "$(hostname)" >"$root/etc/hosts"
chroot "$root" /usr/sbin/useradd --create-home --shell /bin/bash "$user"
echo "$user ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
chmod 0440 "$root/etc/sudoers.d/$user"
# The new user clones, with the root's own git, a bundle of the committed
# HEAD: what a clone from the project's server would give.
branch=$(git -C "$repo" symbolic-ref --quiet --short HEAD) ||
  { echo "check-fresh-machine: check out a branch first (HEAD is detached)" >&2; exit 1; }
git -C "$repo" bundle create "$root/tmp/libVelquor.bundle" HEAD "$branch" 2>/dev/null
chmod 0644 "$root/tmp/libVelquor.bundle"
chroot "$root" /usr/sbin/runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin \
  git clone --quiet --branch "$branch" /tmp/libVelquor.bundle "$home/libVelquor"
rm -f "$root/tmp/libVelquor.bundle"
chroot "$root" /usr/sbin/runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin \
  git -C "$home/libVelquor" log -1 --format='cloned %h %s'

section "mounts: /proc /sys /dev /dev/pts /dev/shm"
mount_in_root /proc -t proc proc
mount_in_root /sys --bind /sys
mount_in_root /dev --bind /dev
mount_in_root /dev/pts --bind /dev/pts
mount_in_root /dev/shm -t tmpfs -o mode=1777,nosuid,nodev shm

# A login of the new user: its own HOME and PATH, nothing of this session.
as_new_user() {
  chroot "$root" /usr/sbin/runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" \
    SHELL=/bin/bash PATH=/usr/local/bin:/usr/bin:/bin TERM=dumb ${VELQUOR_FUZZ_SECONDS:+VELQUOR_FUZZ_SECONDS=$VELQUOR_FUZZ_SECONDS} \
    ${extra_ca:+NODE_EXTRA_CA_CERTS=$extra_ca} \
    bash -c "cd ~/libVelquor && $1"
}

rm -f "$log"
section "README, first command: scripts/run-on-wine.sh"
as_new_user scripts/run-on-wine.sh 2>&1 | tee -a "$log"

section "README, second command: scripts/test-all.sh"
as_new_user scripts/test-all.sh 2>&1 | tee -a "$log"
stage="done"
