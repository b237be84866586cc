#!/usr/bin/env python3
"""Fidelity of open and save over the shared corpus, against LibreOffice's own reading.

    bench/fidelity.py [BUILD_DIR] [CORPUS_DIR] [PATTERN]   (defaults: build/, ../shared/corpus)

PATTERN (a regular expression) keeps the files whose corpus path it matches: each file takes
about ten converter runs, so the whole corpus takes about half an hour on an idle machine.

For every DOCX, ODT, DOC and RTF file of the corpus:
  - word recall of orvel-doc's open against LibreOffice's text export of the same file;
  - word recall after saving what was opened as DOCX and as ODT and opening that again;
  - the page size orvel-doc reads against the first page of LibreOffice's PDF of the file;
  - pictures, equations (pictures with their MathML) and header/footer text, counted apart.
Prints a Markdown table with the medians and minimums. Files the program refuses on purpose
(password-protected, damaged) are listed with their message.
"""
import collections
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
CORPUS = os.path.abspath(sys.argv[2] if len(sys.argv) > 2
                         else os.path.join(ROOT, "..", "shared", "corpus"))
ORVEL_DOC = os.path.join(BUILD, "bin", "orvel-doc")
# Chinese and Japanese characters count one by one: those scripts put no space between words,
# so tags would otherwise cut "words" differently on each side.
CJK = "\u3040-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff"
WORD = re.compile(f"[{CJK}]|[^\\W{CJK}]+", re.UNICODE)


def words(text):
    return collections.Counter(w.lower() for w in WORD.findall(text))


def recall(reference, got):
    total = sum(reference.values())
    if total == 0:
        return None
    return sum(min(n, got[w]) for w, n in reference.items()) / total


def html_text(html):
    html = re.sub(r"<(style|script)\b.*?</\1>", " ", html, flags=re.S | re.I)
    html = re.sub(r"<[^>]+>", " ", html)
    for entity, char in (("&nbsp;", " "), ("&lt;", "<"), ("&gt;", ">"), ("&quot;", '"'),
                         ("&amp;", "&")):
        html = html.replace(entity, char)
    return html


def run(args, env=None, timeout=300):
    return subprocess.run(args, capture_output=True, text=True, env=env, timeout=timeout)


def libreoffice(path, target, outdir, profile):
    run(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to",
         target, "--outdir", outdir, path])
    base = os.path.splitext(os.path.basename(path))[0]
    return os.path.join(outdir, base + "." + target.split(":")[0])


def pdf_page_mm(pdf):
    out = run(["pdfinfo", "-f", "1", "-l", "1", pdf]).stdout
    m = re.search(r"Page\s+1 size:\s+([\d.]+) x ([\d.]+) pts", out) or \
        re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", out)
    if not m:
        return None
    return float(m.group(1)) * 25.4 / 72, float(m.group(2)) * 25.4 / 72


def open_doc(path, work, env, name):
    html_out = os.path.join(work, name + ".html")
    page_out = os.path.join(work, name + ".json")
    started = time.monotonic()
    r = run([ORVEL_DOC, "open", path, "--html", html_out, "--page", page_out], env=env)
    seconds = time.monotonic() - started
    if r.returncode != 0:
        return None, None, r.stderr.strip().splitlines()[-1:] or ["?"], seconds
    with open(html_out, encoding="utf-8") as f:
        html = f.read()
    with open(page_out, encoding="utf-8") as f:
        page = json.load(f)
    return html, page, None, seconds


def page_mm(page):
    w = page.get("paperWidthMm")
    h = page.get("paperHeightMm")
    if not w:
        named = {"a4": (210, 297), "a5": (148, 210), "a3": (297, 420),
                 "letter": (215.9, 279.4), "legal": (215.9, 355.6)}
        w, h = named.get(page.get("paper", "a4"), (210, 297))
    return (h, w) if page.get("orientation") == "landscape" else (w, h)


def main():
    files = []
    for folder, _, names in os.walk(CORPUS):
        for n in names:
            if n.lower().rsplit(".", 1)[-1] in ("docx", "odt", "doc", "rtf"):
                files.append(os.path.join(folder, n))
    if len(sys.argv) > 3:
        files = [f for f in files if re.search(sys.argv[3], os.path.relpath(f, CORPUS))]
    files.sort()
    rows = []
    refused = []
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, HOME=work, LOCALAPPDATA=os.path.join(work, "local"),
                   QT_QPA_PLATFORM="offscreen")
        profile = os.path.join(work, "lo-profile")
        for path in files:
            rel = os.path.relpath(path, CORPUS)
            case = os.path.join(work, str(len(rows) + len(refused)))
            os.makedirs(case)
            html, page, error, open_s = open_doc(path, case, env, "open")
            if html is None:
                refused.append((rel, error[0]))
                continue
            txt = libreoffice(path, "txt:Text (encoded):UTF8", case, profile)
            reference = words(open(txt, encoding="utf-8", errors="replace").read()) \
                if os.path.exists(txt) else collections.Counter()
            pdf = libreoffice(path, "pdf", case, profile)
            lo_size = pdf_page_mm(pdf) if os.path.exists(pdf) else None
            opened = words(html_text(html) + " " + page.get("header", "") + " "
                           + page.get("footer", ""))
            row = {"file": rel, "open": recall(reference, opened), "open_s": open_s,
                   "pictures": len(re.findall(r"<img\b", html)),
                   "equations": len(re.findall(r"data-ov-mathml=", html)),
                   "header": bool(page.get("header")), "footer": bool(page.get("footer"))
                   or bool(page.get("pageNumbers"))}
            ours = page_mm(page)
            row["size"] = None if lo_size is None else \
                max(abs(ours[0] - lo_size[0]), abs(ours[1] - lo_size[1]))
            html_in = os.path.join(case, "open.html")
            page_in = os.path.join(case, "open.json")
            for ext in ("docx", "odt"):
                saved = os.path.join(case, "saved." + ext)
                started = time.monotonic()
                r = run([ORVEL_DOC, "save", "--html", html_in, "--page", page_in, saved], env=env)
                row[ext + "_save_s"] = time.monotonic() - started
                if r.returncode != 0:
                    row[ext] = None
                    continue
                again, again_page, _, _ = open_doc(saved, case, env, "again-" + ext)
                if again is None:
                    row[ext] = None
                    continue
                row[ext] = recall(reference, words(html_text(again) + " "
                                                   + again_page.get("header", "") + " "
                                                   + again_page.get("footer", "")))
                row[ext + "_pictures"] = len(re.findall(r"<img\b", again))
                row[ext + "_hf"] = (bool(again_page.get("header")) == row["header"]
                                    and bool(again_page.get("footer")
                                             or again_page.get("pageNumbers")) == row["footer"])
            rows.append(row)
            print(f"{rel}: open {row['open']}, docx {row.get('docx')}, odt {row.get('odt')}",
                  file=sys.stderr)

    def pct(v):
        return "—" if v is None else f"{100 * v:.1f} %"

    def mm(v):
        return "—" if v is None else f"{v:.1f}"

    print("| file | open | DOCX round trip | ODT round trip | size vs LO (mm) | pictures "
          "(open/DOCX/ODT) | equations | header/footer kept | open s | DOCX save s |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for r in rows:
        hf = "yes" if r.get("docx_hf") and r.get("odt_hf") else "no"
        if not r["header"] and not r["footer"]:
            hf = "none"
        print(f"| {r['file']} | {pct(r['open'])} | {pct(r.get('docx'))} | {pct(r.get('odt'))} "
              f"| {mm(r['size'])} | {r['pictures']}/{r.get('docx_pictures', '—')}/"
              f"{r.get('odt_pictures', '—')} | {r['equations']} | {hf} | {r['open_s']:.1f} "
              f"| {r.get('docx_save_s', 0):.1f} |")
    for key, label in (("open", "open"), ("docx", "DOCX round trip"), ("odt", "ODT round trip")):
        values = [r[key] for r in rows if r.get(key) is not None]
        if values:
            print(f"\n{label}: median {pct(statistics.median(values))}, "
                  f"minimum {pct(min(values))} over {len(values)} files")
    sizes = [r["size"] for r in rows if r["size"] is not None]
    if sizes:
        print(f"page size off LibreOffice's PDF: median {statistics.median(sizes):.1f} mm, "
              f"largest {max(sizes):.1f} mm")
    for rel, why in refused:
        print(f"refused: {rel}: {why}")


if __name__ == "__main__":
    main()
