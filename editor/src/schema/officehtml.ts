import { sanitizeNode } from '../sanitize';
import { toHexColor } from './color';

// LibreOffice's HTML export writes the look of text in HTML 3 forms: <font face color size>,
// align= on paragraphs, and a run's shading as a background on a span. The schema reads CSS and
// <mark>, so these are rewritten in place before it parses. Idempotent: the page's own HTML
// holds none of these forms.

// <font size="1"> to "7", in points, as the converter maps them.
const FONT_SIZES_PT = [8, 10, 12, 14, 18, 24, 36];
const GENERIC_FAMILIES = new Set([
  'serif', 'sans-serif', 'monospace', 'cursive', 'fantasy', 'system-ui',
]);
const ALIGNMENTS = new Set(['left', 'center', 'right', 'justify']);
const TEXT_BLOCKS = 'p, h1, h2, h3, h4, h5, h6';
// Spans with these are frames or boxes drawn by the converter, not shaded text.
const BOX_PROPERTIES = /(^|;)\s*(float|position|width|height|border[\w-]*|padding[\w-]*|display)\s*:/i;
// What a span passes on to the spans inside it.
const INHERITED = ['font-family', 'font-size', 'color'];

interface Declaration {
  name: string;
  value: string;
}

export function parseStyle(style: string | null): Declaration[] {
  const out: Declaration[] = [];
  for (const part of (style ?? '').split(';')) {
    const colon = part.indexOf(':');
    if (colon < 0) continue;
    const name = part.slice(0, colon).trim().toLowerCase();
    const value = part.slice(colon + 1).trim();
    if (name && value) out.push({ name, value });
  }
  return out;
}

function writeStyle(decls: Declaration[]): string {
  return decls.map((d) => `${d.name}: ${d.value}`).join('; ');
}

function setStyle(el: Element, decls: Declaration[]): void {
  if (decls.length) el.setAttribute('style', writeStyle(decls));
  else el.removeAttribute('style');
}

// A family name as CSS reads it: bare when it is a list of identifiers, else quoted the way
// browsers write it back (so getHtml gives the same name again).
export function cssFamily(name: string): string {
  const bare = name.trim().replace(/^(['"])(.*)\1$/, '$2').trim();
  return bare.split(/\s+/).every((w) => /^-?[A-Za-z_][\w-]*$/.test(w))
    ? bare : `"${bare.replace(/["\\]/g, '')}"`;
}

// The first named family of a face list ("Courier New, serif" → Courier New).
export function firstFace(face: string): string | null {
  for (const part of face.split(',')) {
    const name = part.trim().replace(/^(['"])(.*)\1$/, '$2').trim();
    if (name && !GENERIC_FAMILIES.has(name.toLowerCase())) return name;
  }
  return null;
}

// A background colour from a style text, as #RRGGBB; nothing for none or transparent.
export function backgroundOf(style: string | null): string | null {
  let found: string | null = null;
  for (const d of parseStyle(style)) {
    if (d.name === 'background-color') found = d.value;
    if (d.name === 'background') {
      // The shorthand's colour is its one word that is a colour.
      found = d.value.split(/\s+(?![^(]*\))/).find((w) => /^(#|rgba?\()/i.test(w)) ?? null;
    }
  }
  const hex = toHexColor(found);
  return hex && /^#[0-9A-F]{6}$/.test(hex) ? hex : null;
}

function fontToSpan(font: Element): void {
  const decls: Declaration[] = [];
  const face = firstFace(font.getAttribute('face') ?? '');
  if (face) decls.push({ name: 'font-family', value: cssFamily(face) });
  const color = toHexColor(font.getAttribute('color'));
  if (color && /^#[0-9A-F]{6}$/.test(color)) decls.push({ name: 'color', value: color });
  const own = parseStyle(font.getAttribute('style'));
  const size = /^\s*([1-7])\s*$/.exec(font.getAttribute('size') ?? '');
  if (size && !own.some((d) => d.name === 'font-size')) {
    decls.push({ name: 'font-size', value: `${FONT_SIZES_PT[+size[1] - 1]}pt` });
  }
  const span = font.ownerDocument.createElement('span');
  setStyle(span, [...decls, ...own]);
  span.append(...Array.from(font.childNodes));
  font.replaceWith(span);
}

// A span's background becomes a highlight mark inside it; the span keeps the rest.
function backgroundToMark(span: Element): void {
  const style = span.getAttribute('style');
  const colour = backgroundOf(style);
  if (!colour || BOX_PROPERTIES.test(style ?? '')) return;
  const rest = parseStyle(style).filter((d) => d.name !== 'background' && d.name !== 'background-color');
  const mark = span.ownerDocument.createElement('mark');
  mark.setAttribute('data-color', colour);
  mark.append(...Array.from(span.childNodes));
  if (!rest.length && span.attributes.length === 1) {
    span.replaceWith(mark);
    return;
  }
  setStyle(span, rest);
  span.append(mark);
}

// One family, the named one: what the ribbon shows and the converter writes as the run's font.
function singleFamily(span: Element): void {
  const decls = parseStyle(span.getAttribute('style'));
  const family = decls.find((d) => d.name === 'font-family');
  const face = family && firstFace(family.value);
  if (!family || !face) return;
  family.value = cssFamily(face);
  setStyle(span, decls);
}

// The innermost span carries everything the spans around it set: the schema keeps one text
// style per piece of text, the innermost one.
function inheritTextStyle(span: Element): void {
  const outer = span.parentElement?.closest('span[style]');
  if (!outer) return;
  const own = parseStyle(span.getAttribute('style'));
  const inherited = parseStyle(outer.getAttribute('style'))
    .filter((d) => INHERITED.includes(d.name) && !own.some((o) => o.name === d.name));
  if (inherited.length) setStyle(span, [...inherited, ...own]);
}

function alignToStyle(block: Element): void {
  const align = block.getAttribute('align')?.trim().toLowerCase();
  block.removeAttribute('align');
  if (!align || !ALIGNMENTS.has(align)) return;
  const decls = parseStyle(block.getAttribute('style'));
  if (decls.some((d) => d.name === 'text-align')) return;
  setStyle(block, [{ name: 'text-align', value: align }, ...decls]);
}

export function normalizeOfficeHtml(root: ParentNode): void {
  root.querySelectorAll('font').forEach(fontToSpan);
  root.querySelectorAll('span[style*="font-family" i]').forEach(singleFamily);
  // Document order: a span's outer spans are done before it.
  root.querySelectorAll('span[style]').forEach(inheritTextStyle);
  root.querySelectorAll('span[style]').forEach(backgroundToMark);
  root.querySelectorAll(`${TEXT_BLOCKS}`).forEach((b) => {
    if (b.hasAttribute('align')) alignToStyle(b);
  });
}

// The body of an HTML text from outside (a loaded document, pasted content), safe and in the
// forms the schema reads.
export function readableHtml(html: string): string {
  const doc = new DOMParser().parseFromString(html, 'text/html');
  sanitizeNode(doc.body);
  normalizeOfficeHtml(doc.body);
  return doc.body.innerHTML;
}
