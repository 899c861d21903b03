#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The limits that keep a run bounded, timed as whole processes: a crafted
# progressive 2048 x 2048 file of 20000 scans of end-of-band runs (info reads its headers; --check and
# every writer refuse it past the scan limit) and an 8 KB photo whose Exif
# thumbnail declares 20000 x 20000 pixels (never decoded). Each command runs
# under /usr/bin/time; the lines give wall seconds and peak memory.
#   bench/limits.sh CLI [DIR]      (DIR: where the crafted files go, default a fresh one in /tmp)
set -euo pipefail
cli=$(realpath "$1")
dir=${2:-$(mktemp -d)}
mkdir -p "$dir"
python3 - "$dir" <<'PY'
import struct, sys
d = sys.argv[1]
def seg(code, body): return bytes([0xFF, code]) + struct.pack(">H", len(body) + 2) + body
def bits_to_bytes(bits):
    bits += "1" * (-len(bits) % 8)
    out = bytearray()
    for i in range(0, len(bits), 8):
        out.append(int(bits[i:i + 8], 2))
        if out[-1] == 0xFF: out.append(0)
    return bytes(out)
# A grey 2048 x 2048 image (65536 blocks): a DC scan (one 0 bit a block),
# then AC scans of band 1, each all end-of-band runs (EOB14 of 32767 blocks
# twice, EOB1 of 2): 5 bytes a scan, but every scan visits every block.
size = 2048
blocks = (size // 8) ** 2
head = b"\xFF\xD8" + seg(0xDB, b"\x00" + bytes([1] * 64))
head += seg(0xC2, struct.pack(">BHHB", 8, size, size, 1) + b"\x01\x11\x00")
head += seg(0xC4, b"\x00" + bytes([1] + [0] * 15) + b"\x00")                  # DC table 0: category 0 ('0')
head += seg(0xC4, b"\x10" + bytes([1, 1] + [0] * 14) + b"\xE0\x10")           # AC table 0: EOB14 ('0'), EOB1 ('10')
scans = seg(0xDA, b"\x01\x01\x00\x00\x00\x00") + bits_to_bytes("0" * blocks)
run = bits_to_bytes("0" + "1" * 14 + "0" + "1" * 14 + "10" + "0")
scans += (seg(0xDA, b"\x01\x01\x00\x01\x01\x00") + run) * 19999
open(d + "/scans-20000.jpg", "wb").write(head + scans + b"\xFF\xD9")
# A thumbnail whose frame header claims 20000 x 20000 pixels, in an Exif
# segment (little-endian TIFF, IFD0 with the orientation 6, IFD1 with the
# thumbnail), padded to 8 KB, before a small baseline photo of the same kind.
thumb = b"\xFF\xD8" + seg(0xDB, b"\x00" + bytes([1] * 64))
thumb += seg(0xC0, struct.pack(">BHHB", 8, 20000, 20000, 1) + b"\x01\x11\x00")
thumb += seg(0xC4, b"\x00" + bytes([1] + [0] * 15) + b"\x00") + seg(0xC4, b"\x10" + bytes([1] + [0] * 15) + b"\x00")
thumb += seg(0xDA, b"\x01\x01\x00\x00\x3F\x00") + b"\x3F" * 7600 + b"\xFF\xD9"
ifd0 = 8
ifd1 = ifd0 + 2 + 12 + 4
data = ifd1 + 2 + 2 * 12 + 4
tiff = b"II*\x00" + struct.pack("<I", ifd0)
tiff += struct.pack("<H", 1) + struct.pack("<HHIHH", 0x0112, 3, 1, 6, 0) + struct.pack("<I", ifd1)
tiff += struct.pack("<H", 2) + struct.pack("<HHII", 0x0201, 4, 1, data) + struct.pack("<HHII", 0x0202, 4, 1, len(thumb))
tiff += struct.pack("<I", 0) + thumb
photo = b"\xFF\xD8" + seg(0xE1, b"Exif\x00\x00" + tiff) + seg(0xDB, b"\x00" + bytes([1] * 64))
photo += seg(0xC0, struct.pack(">BHHB", 8, 8, 8, 1) + b"\x01\x11\x00")
photo += seg(0xC4, b"\x00" + bytes([1] + [0] * 15) + b"\x00") + seg(0xC4, b"\x10" + bytes([1] + [0] * 15) + b"\x00")
photo += seg(0xDA, b"\x01\x01\x00\x00\x3F\x00") + b"\x3F" + b"\xFF\xD9"
open(d + "/thumbnail-20000.jpg", "wb").write(photo)
PY
run() {
  local label=$1; shift
  /usr/bin/time -f "%e s wall, %M KB peak, exit %x" -o "$dir/time.txt" "$@" >/dev/null 2>"$dir/err.txt" || true
  printf '%-44s %s   %s\n' "$label" "$(cat "$dir/time.txt" | tail -1)" "$(head -c 100 "$dir/err.txt" | head -1)"
}
run "info (20000 scans)" "$cli" info "$dir/scans-20000.jpg"
run "info --check (20000 scans)" "$cli" info "$dir/scans-20000.jpg" --check
run "transcode (20000 scans)" "$cli" transcode "$dir/scans-20000.jpg" "$dir/out.jpg" --force
run "info (thumbnail of 20000x20000, $(stat -c %s "$dir/thumbnail-20000.jpg") bytes)" "$cli" info "$dir/thumbnail-20000.jpg"
run "orient (thumbnail of 20000x20000)" "$cli" orient "$dir/thumbnail-20000.jpg" "$dir/out.jpg" --force
rm -f "$dir/out.jpg" "$dir/time.txt" "$dir/err.txt"
