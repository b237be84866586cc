// Numbered lists as LibreOffice's HTML export writes them, in the forms the schema keeps: an
// ordered list holds its first number (`start`) and its kind (`type`: 1, a, A, i, I), which
// getHtml writes back and the converter's HTML import reads. Two forms have no place in the
// schema and are rewritten before it parses:
// - a number set on an item (`<li value="2">`, what a Word list restarted at B gives): the list
//   starts there, or is split so that a new list starts there;
// - a heading inside a list item (Word's numbered headings, `<ol start="2"><li><h1>`): a list
//   item begins with a paragraph, so such a heading would lose its number and leave an empty
//   item. It takes its number as text ("2", "2.1", "2.1.3") and leaves the list.

const HEADING = /^h[1-6]$/;
const LIST = /^(ol|ul)$/;

function isList(el: Element | null): el is Element {
  return !!el && LIST.test(el.localName);
}

// Word lists may start at 0; anything else that is no whole number is not a list number.
function listNumber(value: string | null): number | null {
  return value !== null && /^\s*\d{1,6}\s*$/.test(value) ? parseInt(value, 10) : null;
}

function items(list: Element): Element[] {
  return Array.from(list.children).filter((c) => c.localName === 'li');
}

function setStart(list: Element, start: number): void {
  if (start === 1) list.removeAttribute('start');
  else list.setAttribute('start', String(start));
}

// --- item numbers ----------------------------------------------------------------------------

// An item's value becomes the start of its list; an item with a value after the first begins a
// new list of the same kind. Starts that are no number are dropped (the list counts from 1).
export function itemValuesAsStarts(root: ParentNode): void {
  for (const list of Array.from(root.querySelectorAll('ol'))) {
    if (list.hasAttribute('start') && listNumber(list.getAttribute('start')) === null) {
      list.removeAttribute('start');
    }
    let current: Element = list;
    for (const [i, li] of items(list).entries()) {
      const value = listNumber(li.getAttribute('value'));
      li.removeAttribute('value');
      if (value === null) {
        if (current !== list) current.append(li);
        continue;
      }
      if (i > 0) {
        const next = list.cloneNode(false) as Element;
        current.after(next);
        current = next;
        current.append(li);
      }
      setStart(current, value);
    }
  }
}

// --- numbered headings -----------------------------------------------------------------------

const ROMAN: Array<[number, string]> = [
  [1000, 'm'], [900, 'cm'], [500, 'd'], [400, 'cd'], [100, 'c'], [90, 'xc'],
  [50, 'l'], [40, 'xl'], [10, 'x'], [9, 'ix'], [5, 'v'], [4, 'iv'], [1, 'i'],
];

function roman(n: number): string {
  let out = '';
  let rest = n;
  for (const [value, letters] of ROMAN) {
    for (; rest >= value; rest -= value) out += letters;
  }
  return out;
}

// a … z, aa … zz: the way lists count past z.
function alpha(n: number): string {
  const letter = String.fromCharCode(97 + ((n - 1) % 26));
  return letter.repeat(Math.floor((n - 1) / 26) + 1);
}

// A number as an ordered list of that type shows it.
export function formatNumber(n: number, type: string | null): string {
  switch (type) {
    case 'a': return alpha(n);
    case 'A': return alpha(n).toUpperCase();
    case 'i': return roman(n);
    case 'I': return roman(n).toUpperCase();
    default: return String(n);
  }
}

function itemNumber(li: Element): number {
  const list = li.parentElement!;
  return (listNumber(list.getAttribute('start')) ?? 1) + items(list).indexOf(li);
}

// The outline number of an item: its number after those of the items it is nested in, the way
// Word numbers headings ("2.1.3").
export function itemLabel(li: Element): string {
  const list = li.parentElement!;
  if (list.localName === 'ul') return '\u2022';
  const own = formatNumber(itemNumber(li), list.getAttribute('type'));
  const outer = list.parentElement;
  if (outer?.localName === 'li' && isList(outer.parentElement) && outer.parentElement.localName === 'ol') {
    return `${itemLabel(outer)}.${own}`;
  }
  return own;
}

function headingOf(li: Element): Element | null {
  const first = li.firstElementChild;
  if (!first || !HEADING.test(first.localName)) return null;
  for (let n = li.firstChild; n && n !== first; n = n.nextSibling) {
    if (n.nodeType === 3 && n.textContent!.trim()) return null;
  }
  return first;
}

// The label goes in front of the heading's first text, so that it takes that text's look.
function prependLabel(heading: Element, label: string): void {
  const walker = heading.ownerDocument.createTreeWalker(heading, 4 /* text */);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    const text = n as Text;
    if (!text.data.trim()) continue;
    text.data = `${label} ${text.data.replace(/^\s+/, '')}`;
    return;
  }
  heading.prepend(heading.ownerDocument.createTextNode(label));
}

// A list without its heading items: those give their content in their place, the other items
// stay in lists of the same kind, each numbered on from where it was.
function flatten(list: Element): void {
  const out: Node[] = [];
  let segment: Element | null = null;
  const all = items(list);
  const numbers = all.map(itemNumber);
  for (const [i, li] of all.entries()) {
    if (headingOf(li)) {
      segment = null;
      for (const inner of Array.from(li.children)) {
        if (isList(inner)) flatten(inner);
      }
      out.push(...Array.from(li.childNodes));
      continue;
    }
    if (!segment) {
      segment = list.cloneNode(false) as Element;
      if (list.localName === 'ol') setStart(segment, numbers[i]);
      out.push(segment);
    }
    segment.append(li);
  }
  list.replaceWith(...out);
}

export function numberedHeadingsAsText(root: ParentNode): void {
  const headingItems = Array.from(root.querySelectorAll('li')).filter((li) => headingOf(li));
  if (!headingItems.length) return;
  // Every label is worked out on the lists as they came, before any of them is taken apart.
  const labels = headingItems.map((li) => itemLabel(li));
  headingItems.forEach((li, i) => prependLabel(headingOf(li)!, labels[i]));
  const outermost = new Set<Element>();
  for (const li of headingItems) {
    let list = li.parentElement!;
    for (let up = list.parentElement; up?.localName === 'li' && isList(up.parentElement);
      up = list.parentElement) {
      list = up.parentElement;
    }
    outermost.add(list);
  }
  outermost.forEach(flatten);
}

// --- lists right inside lists ----------------------------------------------------------------

// A list right inside a list, the way the converter writes a level that has no item of its own
// above it (`<ol><ol type="a"><li>`): the schema would give it an item of its own, an empty
// numbered line. It joins the item before it, or, with none before it, stands before its list,
// which goes when nothing is left in it.
export function listsInLists(root: ParentNode): void {
  for (const inner of Array.from(root.querySelectorAll('ol, ul'))) {
    const outer = inner.parentElement;
    if (!isList(outer)) continue;
    let before = inner.previousElementSibling;
    while (before && before.localName !== 'li' && !LIST.test(before.localName)) {
      before = before.previousElementSibling;
    }
    if (before?.localName === 'li') {
      before.append(inner);
      continue;
    }
    outer.before(inner);
    if (!outer.children.length && !outer.textContent!.trim()) outer.remove();
  }
}

export function normalizeLists(root: ParentNode): void {
  listsInLists(root);
  itemValuesAsStarts(root);
  numberedHeadingsAsText(root);
}
