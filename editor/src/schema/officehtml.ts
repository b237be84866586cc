import { sanitizeNode } from '../sanitize';
import { toHexColor } from './color';
import { readOfficeNotes } from './footnote';
import { normalizeLists } from './lists';

// LibreOffice's HTML export writes the look of text in HTML 3 forms: <font face color size>,
// align= on paragraphs, and a run's shading as a background on a span. The schema reads CSS and
// <mark>, so these are rewritten in place before it parses. Idempotent: the page's own HTML
// holds none of these forms.

// <font size="1"> to "7", in points, as the converter maps them.
const FONT_SIZES_PT = [8, 10, 12, 14, 18, 24, 36];
export const GENERIC_FAMILIES = new Set([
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

// Declarations of a style text; semicolons inside quotes or parentheses (data URLs) do not
// end one.
export function parseStyle(style: string | null): Declaration[] {
  const parts: string[] = [];
  let depth = 0;
  let quote = '';
  let start = 0;
  const text = style ?? '';
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quote) {
      if (c === quote) quote = '';
    } else if (c === '"' || c === "'") quote = c;
    else if (c === '(') depth++;
    else if (c === ')') depth = Math.max(0, depth - 1);
    else if (c === ';' && depth === 0) {
      parts.push(text.slice(start, i));
      start = i + 1;
    }
  }
  parts.push(text.slice(start));
  const out: Declaration[] = [];
  for (const part of parts) {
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
  const bare = name.trim().replace(/^(['"])(.*)\1$/, '$2').replace(/[;{}<>"\\]/g, '').trim();
  if (!bare) return '';
  return bare.split(/\s+/).every((w) => /^-?[A-Za-z_][\w-]*$/.test(w))
    ? bare : `"${bare}"`;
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
  const face = cssFamily(firstFace(font.getAttribute('face') ?? '') ?? '');
  if (face) decls.push({ name: 'font-family', value: face });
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
  const face = family && cssFamily(firstFace(family.value) ?? '');
  if (!family || !face) return;
  family.value = face;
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

// --- class rules -----------------------------------------------------------------------------
// What comes from styles (the default font of paragraphs, the look of headings) the converter
// writes as rules in a <style> block: "p.western { font-family: "Arial", serif; font-size: 12pt }",
// "h1 { color: #2f5496 }". Only these simple selectors and a few properties are read, each value
// checked, so nothing else of a style sheet reaches the document.

export interface StyleRule {
  tag: string;
  cls: string | null;
  decls: Declaration[];
}

const RULE_SELECTOR = /^([a-z][a-z0-9]*)(?:\.([\w-]+))?$/i;

export function styleRules(css: string): StyleRule[] {
  const rules: StyleRule[] = [];
  const text = css.replace(/\/\*[\s\S]*?\*\//g, '');
  for (const m of text.matchAll(/([^{}]+)\{([^{}]*)\}/g)) {
    const decls = parseStyle(m[2]);
    for (const selector of m[1].split(',')) {
      const sel = RULE_SELECTOR.exec(selector.trim());
      if (sel) rules.push({ tag: sel[1].toLowerCase(), cls: sel[2] ?? null, decls });
    }
  }
  return rules;
}

// The rules of every <style> element of a parsed document (read before the sanitizer drops them).
export function documentRules(doc: Document): StyleRule[] {
  return Array.from(doc.querySelectorAll('style')).flatMap((s) => styleRules(s.textContent ?? ''));
}

// A declaration a rule may give, with its value checked; nothing for anything else.
function ruleDeclaration(d: Declaration): Declaration | null {
  switch (d.name) {
    case 'font-family': {
      const family = cssFamily(firstFace(d.value) ?? '');
      return family ? { name: d.name, value: family } : null;
    }
    case 'font-size':
      return /^\d+(\.\d+)?(pt|px)$/.test(d.value) ? d : null;
    case 'color': {
      const hex = toHexColor(d.value);
      return hex && /^#[0-9A-F]{6}$/.test(hex) ? { name: d.name, value: hex } : null;
    }
    case 'text-align': {
      // Left is the page's own default: not worth an attribute on every paragraph.
      const align = d.value.toLowerCase();
      return ALIGNMENTS.has(align) && align !== 'left' ? { name: d.name, value: align } : null;
    }
    case 'background':
    case 'background-color': {
      const hex = backgroundOf(`background-color: ${d.value}`);
      return hex ? { name: 'background-color', value: hex } : null;
    }
    default:
      return null;
  }
}

// A block's share of the rules, in cascade order: its tag, then its tag with each of its classes.
function blockRules(block: Element, rules: StyleRule[]): Declaration[] {
  const tag = block.localName;
  const classes = Array.from(block.classList);
  const out = new Map<string, Declaration>();
  for (const pass of [false, true]) {
    for (const r of rules) {
      if (r.tag !== tag || (pass ? !r.cls || !classes.includes(r.cls) : r.cls)) continue;
      for (const d of r.decls) {
        const checked = ruleDeclaration(d);
        if (checked) out.set(checked.name, checked);
      }
    }
  }
  return Array.from(out.values());
}

// Text properties go on a span around the block's content (its own spans still win inside);
// block properties on the block where its own style does not set them.
function applyRules(block: Element, rules: StyleRule[]): void {
  const decls = blockRules(block, rules);
  if (!decls.length) return;
  const text = decls.filter((d) => INHERITED.includes(d.name));
  if (text.length && block.firstChild) {
    const span = block.ownerDocument.createElement('span');
    setStyle(span, text);
    span.append(...Array.from(block.childNodes));
    block.append(span);
  }
  const own = parseStyle(block.getAttribute('style'));
  const blockDecls = decls.filter((d) => !INHERITED.includes(d.name)
    && !own.some((o) => o.name === d.name || (d.name === 'background-color' && o.name === 'background'))
    && !(d.name === 'text-align' && block.hasAttribute('align')));
  if (blockDecls.length) setStyle(block, [...blockDecls, ...own]);
}

export function normalizeOfficeHtml(root: ParentNode, rules: StyleRule[] = []): void {
  // First: a numbered heading's number must take the look that the rules give its text.
  normalizeLists(root);
  if (rules.length) root.querySelectorAll(TEXT_BLOCKS).forEach((b) => applyRules(b, rules));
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
  readableDocument(doc);
  return doc.body.innerHTML;
}

export function readableDocument(doc: Document): void {
  const rules = documentRules(doc);
  sanitizeNode(doc.body);
  normalizeOfficeHtml(doc.body, rules);
  readOfficeNotes(doc.body);
}

// readableDocument without the sanitiser, for a document loaded in parts: the rewriting only
// moves and re-reads nodes of the inert parsed document, and each part goes through the
// sanitiser (see takeReadablePart) before the schema reads it.
export function preparedDocument(doc: Document): void {
  const rules = documentRules(doc);
  normalizeOfficeHtml(doc.body, rules);
  readOfficeNotes(doc.body);
}

// The first top-level nodes of a prepared body holding about `chars` of text (at least one
// node), moved into a container of their own and sanitised there.
export function takeReadablePart(body: HTMLElement, chars: number): HTMLElement {
  const part = body.ownerDocument.createElement('div');
  let total = 0;
  while (body.firstChild && (!part.firstChild || total < chars)) {
    const next = body.firstChild;
    const length = next.textContent?.length ?? 0;
    // The converter may put the whole text in one section <div>: parts are taken inside it.
    if (length > chars && isPlainWrapper(next)) {
      next.replaceWith(...Array.from(next.childNodes));
      continue;
    }
    total += length;
    part.append(next);
  }
  sanitizeNode(part);
  return part;
}

// A grouping element the schema reads through, whose children mean the same without it: no
// style (a mark's rule may read one from any element) and no alignment.
function isPlainWrapper(node: Node): boolean {
  if (!(node instanceof Element) || !['div', 'section', 'article', 'main'].includes(node.localName)) {
    return false;
  }
  return !node.getAttribute('style')?.trim() && !node.hasAttribute('align');
}
