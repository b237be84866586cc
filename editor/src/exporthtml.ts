import { formatOffset, isWrapMode } from './objects/attributes';
import { PAGE_BREAK_CSS } from './schema/blockattrs';
import { sanitizeNode } from './sanitize';
import { GENERIC_FAMILIES, parseStyle } from './schema/officehtml';
import { writeOfficeNotes } from './schema/footnote';

// The HTML handed to the converter (and through it to printing): everything the editor shows
// through its own style sheet is written inline, page breaks as page-break-before, pictures as
// data URLs named "ov-wrap-<mode>-<x>-<y>-<z>" so the saved frames keep their wrapping.

export const HEADING_LOOK: Record<number, string> = {
  1: 'font-size: 17pt; font-weight: bold; color: #1E4FD8',
  2: 'font-size: 15pt; font-weight: 600; color: #2D63F0',
  3: 'font-size: 13.5pt; font-weight: 600; color: #3B5BA9',
};

export function wrapName(mode: string, x: number, y: number, z: number): string {
  return `ov-wrap-${mode}-${formatOffset(x)}-${formatOffset(y)}-${Math.trunc(z)}`;
}

function prependStyle(el: Element, css: string): void {
  const old = el.getAttribute('style');
  el.setAttribute('style', old ? `${css}; ${old}` : css);
}

function cmToPx(cm: number): number {
  return Math.round((cm * 96) / 2.54);
}

function exportImage(img: HTMLImageElement): void {
  const width = img.style.width;
  const m = /^([\d.]+)(px|%|cm|mm)$/.exec(width);
  if (m) {
    const v = parseFloat(m[1]);
    const attr = m[2] === '%' ? `${v}%` : String(m[2] === 'px' ? Math.round(v)
      : cmToPx(m[2] === 'cm' ? v : v / 10));
    img.setAttribute('width', attr);
  }
  const mode = img.getAttribute('data-ov-wrap');
  if (!mode || !isWrapMode(mode) || mode === 'inline') return;
  const num = (a: string) => {
    const n = parseFloat(img.getAttribute(a) ?? '');
    return Number.isFinite(n) ? n : 0;
  };
  img.setAttribute('name', wrapName(mode, num('data-ov-x'), num('data-ov-y'), num('data-ov-z')));
  // The frame's place comes from its name; the page's own positioning means nothing there.
  img.style.removeProperty('margin-left');
  img.style.removeProperty('margin-top');
  img.style.removeProperty('z-index');
  img.style.removeProperty('position');
  if (mode === 'squareLeft') img.style.setProperty('float', 'left');
  if (mode === 'squareRight') img.style.setProperty('float', 'right');
}

// Every family name of a font-family value in quotes. The browser writes a name back bare when
// CSS allows it (等线, 宋体), and the converter's CSS reader stops at a bare name that is not plain
// ASCII: it drops that declaration and the ones after it, so the run loses its size and colour.
export function quoteFamilies(value: string): string {
  const names: string[] = [];
  let quote = '';
  let current = '';
  for (const c of value) {
    if (quote) {
      if (c === quote) quote = '';
      else current += c;
    } else if (c === '"' || c === "'") quote = c;
    else if (c === ',') {
      names.push(current);
      current = '';
    } else current += c;
  }
  names.push(current);
  return names
    .map((n) => n.trim().replace(/\s+/g, ' ').replace(/['"\\;{}<>]/g, ''))
    .filter((n) => n)
    .map((n) => (GENERIC_FAMILIES.has(n.toLowerCase()) || /^(inherit|initial)$/i.test(n) ? n : `'${n}'`))
    .join(', ');
}

function quoteFamiliesOf(el: Element): void {
  const style = el.getAttribute('style');
  if (!style || !/font-family/i.test(style)) return;
  el.setAttribute('style', parseStyle(style)
    .map((d) => `${d.name}: ${d.name === 'font-family' ? quoteFamilies(d.value) : d.value}`)
    .join('; '));
}

export interface ExportOptions {
  fontFamily?: string;
  fontSizePt?: number;
}

export function toExportHtml(editorHtml: string, opts: ExportOptions = {}): string {
  const doc = new DOMParser().parseFromString(`<body>${editorHtml}</body>`, 'text/html');
  const body = doc.body;
  sanitizeNode(body);
  writeOfficeNotes(body);
  body.querySelectorAll('img').forEach((img) => exportImage(img as HTMLImageElement));
  for (const level of [1, 2, 3]) {
    body.querySelectorAll(`h${level}`).forEach((h) => prependStyle(h, HEADING_LOOK[level]));
  }
  body.querySelectorAll('table').forEach((t) => {
    const on = t.getAttribute('data-ov-borders') !== 'none';
    t.setAttribute('border', on ? '1' : '0');
    t.setAttribute('cellspacing', '0');
    t.setAttribute('cellpadding', '4');
    prependStyle(t, 'border-collapse: collapse; width: 100%');
    t.querySelectorAll('td, th').forEach((c) => {
      prependStyle(c, on ? 'border: 1px solid #000000; padding: 4px' : 'border: none; padding: 4px');
      // The converter reads a cell's fill from bgcolor only, not from its CSS.
      const fill = c.getAttribute('data-ov-bg');
      if (fill) c.setAttribute('bgcolor', fill);
    });
  });
  // The converter's HTML import knows the CSS 2 name of a page break.
  body.querySelectorAll<HTMLElement>('[style]').forEach((el) => {
    const style = el.getAttribute('style') ?? '';
    if (!PAGE_BREAK_CSS.test(style)) return;
    const rest = style.replace(new RegExp(PAGE_BREAK_CSS.source, 'gi'), '$1').replace(/^[\s;]+/, '').trim();
    el.setAttribute('style', rest ? `page-break-before: always; ${rest}` : 'page-break-before: always');
  });
  // Highlights as plain background spans, which every importer reads.
  body.querySelectorAll('mark').forEach((m) => {
    const span = doc.createElement('span');
    const color = m.getAttribute('data-color') || (m as HTMLElement).style.backgroundColor
      || '#FFFF00';
    span.setAttribute('style', `background-color: ${color}`);
    while (m.firstChild) span.append(m.firstChild);
    m.replaceWith(span);
  });
  body.querySelectorAll('[style]').forEach(quoteFamiliesOf);
  // An empty paragraph is a blank line for the reader; importers drop it when it holds nothing.
  body.querySelectorAll('p').forEach((p) => {
    if (!p.firstChild) p.append(doc.createElement('br'));
  });
  if (opts.fontFamily || opts.fontSizePt) {
    const parts: string[] = [];
    if (opts.fontFamily) parts.push(`font-family: '${opts.fontFamily.replace(/['\\]/g, '')}'`);
    if (opts.fontSizePt) parts.push(`font-size: ${opts.fontSizePt}pt`);
    const css = parts.join('; ');
    for (const el of Array.from(body.children)) {
      if (el.localName === 'p' || /^(ul|ol|table|blockquote)$/.test(el.localName)) prependStyle(el, css);
    }
    // Notes keep the note style's smaller size, in the document's font.
    if (opts.fontFamily) {
      body.querySelectorAll(':scope > div[id^="sdfootnote"] > p, :scope > div[id^="sdendnote"] > p')
        .forEach((p) => prependStyle(p, parts[0]));
    }
  }
  return body.innerHTML;
}
