#!/bin/sh
# SPDX-License-Identifier: MIT
# One timed form of the batch benchmark, for timing tools that run a command
# as a whole process (/usr/bin/time -v, or several runs of it):
#   bench/batch_forms.sh CLI DIR loop|jobs N
# DIR holds master.jpg (a 12-megapixel 4:2:0 photo with the Exif
# orientation 6, as bench_batch makes it); each run first copies it to
# DIR/photos/photo01.jpg..photo40.jpg, then turns them upright in place:
# "loop" with one quiltkit-cli process a file, "jobs N" as one batch of N jobs.
set -eu
cli=$1 dir=$2 form=$3
files=40
rm -rf "$dir/photos"
mkdir "$dir/photos"
for i in $(seq -w 1 "$files"); do cp "$dir/master.jpg" "$dir/photos/photo$i.jpg"; done
case $form in
  loop) for f in "$dir"/photos/*.jpg; do "$cli" orient --quiet "$f" "$f"; done ;;
  jobs) "$cli" orient --in-place --quiet --jobs "$4" "$dir"/photos/*.jpg ;;
  *) echo "usage: $0 CLI DIR loop|jobs N" >&2; exit 2 ;;
esac
