import DOMPurify, { type Config, type DOMPurify as Purifier } from 'dompurify';

// Document content never runs code nor fetches anything: whatever HTML arrives (loaded
// documents, pasted content, the page's own HTML on its way to the converter) goes through
// DOMPurify before the editor parses it or the converter reads it. The editor's schema drops
// everything it does not know anyway; this is the first line, and also what keeps getHtml clean
// when it passes unknown content through.

// HTML only (no SVG or MathML). Forms and their buttons submit; a <style> element's rules are
// read before this runs (officehtml), and past it they would reach the converter as they are.
// srcset is a list of addresses the page never writes. Tables keep the column widths Tiptap writes on their cells.
// data-* attributes are allowed by default: the schema keeps its own there.
const CONFIG: Config = {
  USE_PROFILES: { html: true },
  FORBID_TAGS: ['style', 'form', 'input', 'button'],
  FORBID_ATTR: ['srcset'],
  ADD_ATTR: ['colwidth'],
  // DOMPurify's own list, plus the page's own addresses (blob: pictures, its orvel: files).
  ALLOWED_URI_REGEXP:
    /^(?:(?:(?:f|ht)tps?|mailto|tel|callto|sms|cid|xmpp|matrix|blob|orvel):|[^a-z]|[a-z+.-]+(?:[^a-z+.\-:]|$))/i,
};

// Attributes whose address the engine loads by itself (a picture, a background).
const LOADED = new Set(['src', 'background', 'poster']);

// What browsers drop from an address before reading it: control characters and white space.
function compact(value: string): string {
  return value.replace(/[\u0000-\u0020\u007f-\u009f]/g, '').toLowerCase();
}

// Addresses that run code or load a document in place.
// SVG is accepted as a picture source only: shown through <img> it cannot run scripts.
export function isDangerousUrl(value: string, asImage = false): boolean {
  const v = compact(value);
  if (/^(javascript|vbscript|livescript|mocha):/.test(v)) return true;
  if (v.startsWith('data:')) {
    return !(asImage ? /^data:image\/(png|jpe?g|gif|bmp|webp|svg\+xml)[;,]/
      : /^data:image\/(png|jpe?g|gif|bmp|webp)[;,]/).test(v);
  }
  return false;
}

// A picture the page can show without the network: embedded data, a blob, one of its own files.
// "//host/x" and "\\host\x" name another machine.
export function isLocalPicture(src: string | null | undefined): boolean {
  if (!src) return false;
  const s = compact(src);
  if (s.startsWith('data:')) return !isDangerousUrl(s, true);
  if (/^[\\/]{2}/.test(s)) return false;
  return s.startsWith('blob:') || s.startsWith('orvel:') || !/^[a-z][a-z0-9+.-]*:/.test(s);
}

// CSS with its escapes decoded and its comments dropped, so that neither hides a "url(":
// "u\72l(" is one.
function plainCss(css: string): string {
  return css.replace(/\/\*[\s\S]*?(\*\/|$)/g, '')
    .replace(/\\([0-9a-f]{1,6})[ \t\n\r\f]?|\\(.)/gi, (_, hex: string | undefined, ch: string | undefined) => {
      if (!hex) return ch ?? '';
      const code = parseInt(hex, 16);
      return code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff)
        ? String.fromCodePoint(code) : '\ufffd';
    });
}

// A style attribute that runs script (expression()) or fetches anything but the document's own
// pictures (url(), image-set()'s bare addresses).
export function isUnsafeStyle(css: string): boolean {
  const text = plainCss(css);
  if (/expression\s*\(|image-set\s*\(/i.test(text)) return true;
  for (const m of text.matchAll(/url\s*\(\s*(?:"([^"]*)"|'([^']*)'|([^)]*))/gi)) {
    if (!isLocalPicture(m[1] ?? m[2] ?? m[3])) return true;
  }
  return false;
}

// One purifier per window (jsdom's in the tests, the page's own in the web view), set up once.
const purifiers = new WeakMap<object, Purifier>();

function purifierFor(view: Window & typeof globalThis): Purifier {
  let purify = purifiers.get(view);
  if (purify) return purify;
  purify = DOMPurify(view);
  // Per attribute, which no option expresses: loaded addresses must be local, style must be CSS
  // that neither runs nor fetches.
  purify.addHook('uponSanitizeAttribute', (_node, data) => {
    if ((LOADED.has(data.attrName) && !isLocalPicture(data.attrValue))
      || (data.attrName === 'style' && isUnsafeStyle(data.attrValue))) {
      data.keepAttr = false;
    }
  });
  purifiers.set(view, purify);
  return purify;
}

// Cleans an element's content (and its own attributes) where it stands. A document made by
// DOMParser has no window of its own: the page's is used.
export function sanitizeNode(root: Element): void {
  // A frameset document's "body": frames only, no content.
  if (root.localName === 'frameset') {
    root.replaceChildren();
    for (const name of root.getAttributeNames()) root.removeAttribute(name);
    return;
  }
  const view = root.ownerDocument.defaultView ?? window;
  purifierFor(view).sanitize(root, { ...CONFIG, IN_PLACE: true });
}

// The body of an HTML text (a whole document or a fragment), without anything that runs code.
export function sanitizeHtml(html: string): string {
  const doc = new DOMParser().parseFromString(html, 'text/html');
  sanitizeNode(doc.body);
  return doc.body.innerHTML;
}
