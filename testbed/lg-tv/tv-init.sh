#!/usr/bin/env bash
# Inside the TV's network namespace (ip netns exec gives it a mount namespace of its own):
# builds the TV's private view of the system, then opens its ports (ports.js).
set -euo pipefail
state=$1 ip=$2 here=$3
mount --make-rprivate /
for f in passwd group shadow; do cp "/etc/$f" "$state/etc/$f"; done
echo "prisoner:x:10077:10077:webOS developer:/media/developer:/usr/bin/lg-tv-shell" >> "$state/etc/passwd"
echo "prisoner:x:10077:" >> "$state/etc/group"
echo "prisoner:*:20000:0:99999:7:::" >> "$state/etc/shadow"
for f in passwd group shadow; do mount --bind "$state/etc/$f" "/etc/$f"; done
mount --bind "$state/media" /media
mount -t overlay overlay -o "lowerdir=/usr/bin,upperdir=$state/overlay/upper,workdir=$state/overlay/work" /usr/bin
mount -t tmpfs -o mode=755 tmpfs /run && mkdir /run/sshd
node "$here/ports.js" "$state" "$ip" &
echo $! > "$state/ports.pid"
wait
