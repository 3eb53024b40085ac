#!/usr/bin/env bash
# Makes the real files the standards benchmarks run one job each over (bench_pdfx and
# bench_pdfa --real FOLDER): manual pages typeset by groff and written as PDF by several
# producers on this machine (groff's own PDF writer, ghostscript with several settings and
# PDF versions, also as PDF/A-2 and with fonts not embedded, cairo through pdftocairo, qpdf
# with object streams and linearized), pages taken out and put together by poppler's tools,
# and the PDF documents found under /usr/share/doc. What a tool cannot make is left out;
# files that `qpdf --check` does not pass are dropped.
#
#   bench/make-real-files.sh FOLDER
set -u
out=${1:?usage: make-real-files.sh FOLDER}
mkdir -p "$out"
out=$(cd "$out" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$out" || exit 1
have() { command -v "$1" >/dev/null 2>&1; }
mans=(ls cp tar grep sed awk find bash gcc make ssh curl git python3 perl xargs sort uniq diff patch rsync date gzip
      openssl qpdf gs man apt dpkg systemctl mount chmod chown ps top tail head wc cut)
i=0
for m in "${mans[@]}"; do
  src=$(man -w "$m" 2>/dev/null) || continue
  zcat -f "$src" > "$tmp/$m.man" 2>/dev/null || continue
  have groff || continue
  i=$((i+1))
  groff -Tpdf -man "$tmp/$m.man" > "gropdf-$m.pdf" 2>/dev/null || rm -f "gropdf-$m.pdf"
  [ -s "gropdf-$m.pdf" ] || rm -f "gropdf-$m.pdf"
  groff -Tps -man "$tmp/$m.man" > "$tmp/$m.ps" 2>/dev/null || continue
  have gs || continue
  case $((i % 4)) in
    0) set=/default; level=1.4;; 1) set=/prepress; level=1.7;; 2) set=/screen; level=1.5;; *) set=/ebook; level=1.6;;
  esac
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dPDFSETTINGS=$set -dCompatibilityLevel=$level \
     -sOutputFile="gs-$m.pdf" "$tmp/$m.ps" 2>/dev/null || rm -f "gs-$m.pdf"
  if [ $((i % 2)) = 0 ] && have pdftocairo && [ -f "gs-$m.pdf" ]; then
    pdftocairo -pdf "gs-$m.pdf" "cairo-$m.pdf" 2>/dev/null || rm -f "cairo-$m.pdf"
  fi
  if [ $((i % 3)) = 0 ] && have qpdf && [ -f "gs-$m.pdf" ]; then
    qpdf --object-streams=generate "gs-$m.pdf" "qpdf-objstm-$m.pdf" 2>/dev/null
  fi
  if [ $((i % 5)) = 0 ] && have qpdf && [ -f "gropdf-$m.pdf" ]; then
    qpdf --linearize "gropdf-$m.pdf" "qpdf-linear-$m.pdf" 2>/dev/null
  fi
  if [ $((i % 4)) = 1 ]; then
    gs -q -dNOPAUSE -dBATCH -dSAFER -dPDFA=2 -dPDFACompatibilityPolicy=1 -sColorConversionStrategy=RGB \
       -sDEVICE=pdfwrite -sOutputFile="gs-pdfa2-$m.pdf" "$tmp/$m.ps" 2>/dev/null || rm -f "gs-pdfa2-$m.pdf"
  fi
  if [ $((i % 6)) = 2 ]; then
    gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -dEmbedAllFonts=false \
       -sOutputFile="gs-noembed-$m.pdf" "$tmp/$m.ps" 2>/dev/null || rm -f "gs-noembed-$m.pdf"
  fi
done
# Documents found on the system, and pages of them through poppler's tools and cairo.
find /usr/share/doc -name '*.pdf' -size -4M 2>/dev/null | sort | head -8 | while read -r d; do
  b=$(basename "$d" .pdf)
  cp "$d" "doc-$b.pdf"
  if have pdfseparate; then
    pdfseparate -f 1 -l 3 "$d" "$tmp/$b-%d.pdf" 2>/dev/null
    for p in "$tmp/$b"-*.pdf; do [ -f "$p" ] && cp "$p" "poppler-page-$(basename "$p")"; done
  fi
  have pdftocairo && pdftocairo -pdf -f 1 -l 4 "$d" "cairo-doc-$b.pdf" 2>/dev/null
done
if have pdfunite; then
  set -- $(ls gs-*.pdf gropdf-*.pdf 2>/dev/null | head -6)
  [ $# -ge 3 ] && pdfunite "$1" "$2" "$3" poppler-unite-1.pdf 2>/dev/null
  [ $# -ge 6 ] && pdfunite "$4" "$5" "$6" poppler-unite-2.pdf 2>/dev/null
fi
for f in *.pdf; do
  qpdf --check "$f" >/dev/null 2>&1 || { echo "left out (qpdf --check does not pass): $f"; rm -f "$f"; }
done
echo "$(ls *.pdf 2>/dev/null | wc -l) files in $out"
