#!/usr/bin/env bash
# PDF import against Poppler's own tools on the same 100-page text PDF, in one run:
#   editable import  vs  pdftotext -bbox-layout
#   faithful import  vs  pdftoppm -r 150 -png
#   bench/pdf_import.sh [BUILD_DIR]     (default build/; makes the PDF with LibreOffice first)
# Whole processes are timed with /usr/bin/time (elapsed seconds, peak resident memory).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
built="$(cd "${1:-$root/build}" && pwd)/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 100 A4 pages of headings, lists and paragraphs, made by the real converter.
python3 - "$work/long.html" <<'PY'
import sys
words = ("The committee reviewed the quarterly figures and agreed that the regional teams "
         "should publish their results before the end of the month, with notes on every ")
parts = ['<!DOCTYPE html><html><head><meta charset="utf-8"><title>Long</title></head><body>']
for chapter in range(1, 101):
    parts.append(f"<h1>Chapter {chapter}</h1>")
    parts.append(f"<p>{words * 6}change.</p>")
    parts.append("<ul><li>First point of the list</li><li>Second point of the list</li></ul>")
    parts.append(f"<h2>Details of chapter {chapter}</h2>")
    parts.append(f"<p>{words * 9}exception.</p>")
    parts.append('<p style="page-break-after:always">End of the chapter.</p>')
parts.append("</body></html>")
open(sys.argv[1], "w").write("\n".join(parts))
PY
soffice -env:UserInstallation="file://$work/lo" --headless --infilter="HTML (StarWriter)" \
  --convert-to pdf:writer_pdf_Export --outdir "$work" "$work/long.html" >/dev/null 2>&1
pdf="$work/long.pdf"
pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')

# orvel-doc in a folder of its own, so its portable data folder lands there.
mkdir -p "$work/program"
cp "$built/orvel-doc" "$work/program/"
ln -s "$built/data" "$work/program/data"
export HOME="$work/home" QT_QPA_PLATFORM=offscreen

measure() { # label, command…
  local label=$1; shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1
  read -r secs kib < "$work/time"
  printf '%-36s %7.2f s %8d MiB\n' "$label" "$secs" $((kib / 1024))
  echo "$secs" > "$work/last"
}

echo "PDF: $pages pages, $(($(stat -c %s "$pdf") / 1024)) KiB"
measure "pdftotext -bbox-layout" pdftotext -bbox-layout "$pdf" "$work/bbox.html"
t_bbox=$(cat "$work/last")
measure "orvel-doc open --pdf-mode editable" "$work/program/orvel-doc" open "$pdf" \
  --pdf-mode editable --html "$work/editable.html"
t_edit=$(cat "$work/last")
measure "pdftoppm -r 150 -png" pdftoppm -r 150 -png "$pdf" "$work/ppm"
t_ppm=$(cat "$work/last")
measure "orvel-doc open --pdf-mode faithful" "$work/program/orvel-doc" open "$pdf" \
  --pdf-mode faithful --html "$work/faithful.html"
t_faith=$(cat "$work/last")

echo "editable / pdftotext -bbox-layout: $(echo "scale=2; $t_edit / $t_bbox" | bc) (goal < 1.5)"
echo "faithful / pdftoppm -r 150 -png:   $(echo "scale=2; $t_faith / $t_ppm" | bc) (goal < 0.4)"
echo "faithful HTML: $(($(stat -c %s "$work/faithful.html") / 1024 / 1024)) MiB;" \
     "pdftoppm PNGs: $(($(du -sk "$work"/ppm-*.png | awk '{s+=$1} END {print s}') / 1024)) MiB"
