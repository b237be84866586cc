// Document content never runs code: whatever HTML arrives (loaded documents, pasted content)
// loses its scripts, event handlers and script addresses before the editor parses it. The
// editor's schema drops everything it does not know anyway; this is the first line, and also
// what keeps getHtml clean when it passes unknown content through.

const DROP_ELEMENTS = new Set([
  'script', 'noscript', 'iframe', 'frame', 'frameset', 'object', 'embed', 'applet', 'base',
  'link', 'meta', 'form', 'template', 'portal', 'svg', 'math', 'style',
]);
const SCRIPT_IN_CSS = /expression\s*\(|javascript:|url\s*\(\s*['"]?\s*(javascript|vbscript):/i;
const URL_ATTRS = new Set(['href', 'src', 'action', 'formaction', 'xlink:href', 'background',
  'poster', 'srcset', 'data', 'codebase', 'cite', 'ping']);

// Addresses that run code or load a document in place.
// SVG is accepted as a picture source only: shown through <img> it cannot run scripts.
export function isDangerousUrl(value: string, asImage = false): boolean {
  // Browsers ignore control characters and white space inside the scheme.
  const v = value.replace(/[\u0000-\u0020\u007f-\u009f]/g, '').toLowerCase();
  if (/^(javascript|vbscript|livescript|mocha):/.test(v)) return true;
  if (v.startsWith('data:')) {
    return !(asImage ? /^data:image\/(png|jpe?g|gif|bmp|webp|svg\+xml)[;,]/
      : /^data:image\/(png|jpe?g|gif|bmp|webp)[;,]/).test(v);
  }
  return false;
}

export function sanitizeNode(root: ParentNode): void {
  const doomed: Element[] = [];
  const walker = (root as Node).ownerDocument!.createTreeWalker(root as Node, 1 /* elements */);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const el = n as Element;
    if (DROP_ELEMENTS.has(el.localName)) {
      doomed.push(el);
      continue;
    }
    for (const attr of Array.from(el.attributes)) {
      const name = attr.name.toLowerCase();
      if (name.startsWith('on') || name === 'srcdoc' || name === 'formaction'
        || (URL_ATTRS.has(name)
          && isDangerousUrl(attr.value, name === 'src' && el.localName === 'img'))
        || (name === 'style' && SCRIPT_IN_CSS.test(attr.value))) {
        el.removeAttribute(attr.name);
      }
    }
  }
  for (const el of doomed) el.remove();
}

// The body of an HTML text (a whole document or a fragment), without anything that runs code.
export function sanitizeHtml(html: string): string {
  const doc = new DOMParser().parseFromString(html, 'text/html');
  sanitizeNode(doc.body);
  return doc.body.innerHTML;
}
