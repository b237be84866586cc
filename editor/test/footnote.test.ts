import type { Node as PMNode } from '@tiptap/pm/model';
import { NodeSelection } from '@tiptap/pm/state';
import { describe, expect, it } from 'vitest';

import { toExportHtml } from '../src/exporthtml';
import { noteLabel, noteNumberAt, plainText } from '../src/schema/footnote';
import { readableHtml } from '../src/schema/officehtml';
import { makeEditor } from './helpers';

interface Note {
  kind: string;
  json: unknown;
}

function notesOf(doc: PMNode): Note[] {
  const out: Note[] = [];
  doc.descendants((node) => {
    if (node.type.name !== 'footnote') return true;
    out.push({ kind: node.attrs.kind, json: node.toJSON().content ?? [] });
    return false;
  });
  return out;
}

function notePositions(doc: PMNode): number[] {
  const out: number[] = [];
  doc.descendants((node, pos) => {
    if (node.type.name === 'footnote') out.push(pos);
  });
  return out;
}

const ANCHOR = (kind: string, n: number, label: string) => `<a class="sd${kind}noteanc" name="sd${kind}note${n}anc" href="#sd${kind}note${n}sym"><sup>${label}</sup></a>`;
const SYMBOL = (kind: string, n: number, label: string, cls = `sd${kind}notesym`) => `<a class="${cls}" name="sd${kind}note${n}sym" href="#sd${kind}note${n}anc">${label}</a>`;

// LibreOffice's HTML (from ODT and from DOCX) and what the page makes of it.
const READING: Array<{ name: string; html: string; page: string }> = [
  { name: 'a note as LibreOffice writes one, its text broken across lines',
    html: `<p>Alpha${ANCHOR('foot', 1, '1')}\nbeta</p>\n<div id="sdfootnote1"><p class="sdfootnote" style="margin-bottom: 0.2in">\n\t${SYMBOL('foot', 1, '1')}First\n\tnote</p>\n</div>`,
    page: '<p>Alpha<span data-ov-footnote="foot">First note</span> beta</p>' },
  { name: 'a Word note: classes per script, a tab after the number, fonts inside',
    html: `<p class="western">Text<sup>(</sup>${ANCHOR('foot', 1, '1')}<sup>)</sup> more</p><div id="sdfootnote1"><p class="sdfootnote-western" align="right">${SYMBOL('foot', 1, '1', 'sdfootnotesym-western')}\t<font face="Georgia, serif">Source</font>, <i>2008</i>.</p></div>`,
    page: '<p>Text<sup>(</sup><span data-ov-footnote="foot"><span style="font-family: Georgia;">Source</span>, <em>2008</em>.</span><sup>)</sup> more</p>' },
  { name: 'notes numbered in document order, bodies in another order',
    html: `<p>a${ANCHOR('foot', 2, '2')}b${ANCHOR('foot', 1, '1')}</p><div id="sdfootnote1"><p>${SYMBOL('foot', 1, '1')}one</p></div><div id="sdfootnote2"><p>${SYMBOL('foot', 2, '2')}two</p></div>`,
    page: '<p>a<span data-ov-footnote="foot">two</span>b<span data-ov-footnote="foot">one</span></p>' },
  { name: 'a note of two paragraphs',
    html: `<p>a${ANCHOR('foot', 1, '1')}</p><div id="sdfootnote1"><p>${SYMBOL('foot', 1, '1')}one</p><p>two</p></div>`,
    page: '<p>a<span data-ov-footnote="foot">one<br>two</span></p>' },
  { name: 'an empty note',
    html: `<p>a${ANCHOR('foot', 1, '1')}</p><div id="sdfootnote1"><p>${SYMBOL('foot', 1, '1')}<br/>\n<br/>\n\n\t</p></div>`,
    page: '<p>a<span data-ov-footnote="foot"></span></p>' },
  { name: 'an endnote next to a footnote',
    html: `<p>a${ANCHOR('foot', 1, '1')}b${ANCHOR('end', 1, 'i')}</p><div id="sdfootnote1"><p>${SYMBOL('foot', 1, '1')}foot</p></div><div id="sdendnote1"><p class="sdendnote">${SYMBOL('end', 1, 'i')}end</p></div>`,
    page: '<p>a<span data-ov-footnote="foot">foot</span>b<span data-ov-footnote="end">end</span></p>' },
  { name: 'an anchor whose note is not there stays a link',
    html: `<p>x${ANCHOR('foot', 7, '7')}</p>`,
    page: '<p>x<a class="sdfootnoteanc" href="#sdfootnote7sym"><sup>7</sup></a></p>' },
  { name: 'a note in a bold run and a list item',
    html: `<ul><li><p><b>bold${ANCHOR('foot', 1, '1')}</b></p></li></ul><div id="sdfootnote1"><p>${SYMBOL('foot', 1, '1')}plain</p></div>`,
    page: '<ul><li><p><strong>bold<span data-ov-footnote="foot">plain</span></strong></p></li></ul>' },
];

// The page's own HTML: what getHtml writes must read back to the same document.
const PAGE_FORMS: string[] = [
  '<p>a<span data-ov-footnote="foot">one <strong>bold</strong> <a href="https://example.org">link</a></span> b</p>',
  '<p><strong>bold<span data-ov-footnote="foot">note</span></strong><span data-ov-footnote="end">end<br>second line</span></p>',
  '<h1>Title<span data-ov-footnote="foot">in a heading</span></h1><p>x<span data-ov-footnote="foot"></span></p>',
  '<table><tbody><tr><td><p>cell<span data-ov-footnote="foot">in a <span style="color: #C00000">cell</span></span></p></td></tr></tbody></table>',
];

describe('notes in LibreOffice\'s HTML', () => {
  for (const c of READING) {
    it(c.name, () => {
      expect(makeEditor(c.html).getHTML()).toBe(c.page);
    });
  }

  it('keeps a body whose anchor is not there as text', () => {
    const html = readableHtml(`<p>a</p><div id="sdfootnote3"><p>${SYMBOL('foot', 3, '3')}Orphan</p></div>`);
    const editor = makeEditor(html);
    expect(notesOf(editor.state.doc)).toEqual([]);
    expect(editor.state.doc.textContent).toContain('Orphan');
  });
});

describe('the page\'s note form', () => {
  it.each(PAGE_FORMS)('reads back the same: %s', (html) => {
    const first = makeEditor(html).getHTML();
    expect(notesOf(makeEditor(html).state.doc).length).toBeGreaterThan(0);
    expect(makeEditor(first).getHTML()).toBe(first);
  });

  // What LibreOffice is given is what it writes: read as its HTML, the page gets the same notes.
  it.each(PAGE_FORMS)('exports in a form read back to the same notes: %s', (html) => {
    const doc = makeEditor(html).state.doc;
    const exported = toExportHtml(makeEditor(html).getHTML(), { fontFamily: 'Carlito', fontSizePt: 11 });
    expect(exported).not.toContain('data-ov-footnote');
    expect(notesOf(makeEditor(exported).state.doc)).toEqual(notesOf(doc));
  });

  it('exports anchors numbered per kind and note bodies at the end', () => {
    const html = '<p>a<span data-ov-footnote="foot">one</span>b<span data-ov-footnote="end">e1</span>'
      + 'c<strong><span data-ov-footnote="foot">two <em>x</em></span></strong></p>';
    expect(toExportHtml(makeEditor(html).getHTML())).toBe(
      `<p>a${ANCHOR('foot', 1, '1')}b${ANCHOR('end', 1, 'i')}c<strong>${ANCHOR('foot', 2, '2')}</strong></p>`
      + `<div id="sdfootnote1"><p class="sdfootnote">${SYMBOL('foot', 1, '1')}one</p></div>`
      + `<div id="sdendnote1"><p class="sdendnote">${SYMBOL('end', 1, 'i')}e1</p></div>`
      + `<div id="sdfootnote2"><p class="sdfootnote">${SYMBOL('foot', 2, '2')}two <em>x</em></p></div>`);
  });

  // Such an anchor is left for the save pipeline, which writes its content: it must not find
  // the body of one of the page's notes.
  it('names notes apart from anchors that came without their note', () => {
    const page = makeEditor(`<p>x${ANCHOR('foot', 1, '1')}y<span data-ov-footnote="foot">real</span></p>`).getHTML();
    const body = new DOMParser().parseFromString(`<body>${toExportHtml(page)}</body>`, 'text/html').body;
    expect(Array.from(body.querySelectorAll('a.sdfootnoteanc')).map((a) => a.getAttribute('href')))
      .toEqual(['#sdfootnote1sym', '#sdfootnote2sym']);
    expect(Array.from(body.querySelectorAll('div[id]')).map((d) => d.id)).toEqual(['sdfootnote2']);
    expect(body.querySelector('#sdfootnote2')?.textContent).toBe('1real');
  });

  it('gives note paragraphs the document font, not its size', () => {
    const out = toExportHtml('<p>a<span data-ov-footnote="foot">one</span></p>', { fontFamily: 'Georgia', fontSizePt: 14 });
    expect(out).toContain('<p class="sdfootnote" style="font-family: \'Georgia\'">');
  });
});

describe('the note node', () => {
  it.each([
    ['foot', 1, '1'], ['foot', 12, '12'], ['end', 1, 'i'], ['end', 4, 'iv'], ['end', 9, 'ix'],
    ['end', 14, 'xiv'], ['end', 1999, 'mcmxcix'],
  ] as const)('labels %s note %i as %s', (kind, n, label) => {
    expect(noteLabel(kind, n)).toBe(label);
  });

  it('numbers each kind in document order', () => {
    const doc = makeEditor('<p>a<span data-ov-footnote="foot">1</span><span data-ov-footnote="end">i</span></p>'
      + '<table><tbody><tr><td><p><span data-ov-footnote="foot">2</span></p></td></tr></tbody></table>'
      + '<p><span data-ov-footnote="end">ii</span><span data-ov-footnote="foot">3</span></p>').state.doc;
    expect(notePositions(doc).map((pos) => noteNumberAt(doc, pos))).toEqual([1, 1, 2, 2, 3]);
  });

  it.each([
    ['<p>plain</p><p>text</p>', 'plain\ntext'],
    ['<p>a<span data-ov-footnote="foot">one <strong>bold</strong></span> b<span data-ov-footnote="end">end</span></p>'
      + '<p>c<span data-ov-footnote="foot">two<br>lines</span></p>',
    'a1 bi\nc2\n\n1 one bold\n2 two lines\ni end'],
  ])('writes %s as plain text with its notes at the end', (html, text) => {
    expect(plainText(makeEditor(html))).toBe(text);
  });

  it('goes with its number when the number is deleted', () => {
    const editor = makeEditor('<p>a<span data-ov-footnote="foot">note text</span>b</p>');
    const [pos] = notePositions(editor.state.doc);
    editor.view.dispatch(editor.state.tr.setSelection(NodeSelection.create(editor.state.doc, pos)));
    editor.commands.deleteSelection();
    expect(editor.getHTML()).toBe('<p>ab</p>');
    // Text selected across the number takes the note's text with it.
    const other = makeEditor('<p>ab<span data-ov-footnote="foot">note text</span>cd</p>');
    const [at] = notePositions(other.state.doc);
    other.commands.setTextSelection({ from: 2, to: at + other.state.doc.nodeAt(at)!.nodeSize + 1 });
    other.commands.deleteSelection();
    expect(notesOf(other.state.doc)).toEqual([]);
    expect(other.state.doc.textContent).toBe('ad');
  });

  it('edits the note in a box under its selected number, undone with the text', () => {
    const editor = makeEditor('<p>a<span data-ov-footnote="foot">one</span>b</p>');
    const [pos] = notePositions(editor.state.doc);
    editor.view.dispatch(editor.state.tr.setSelection(NodeSelection.create(editor.state.doc, pos)));
    const box = editor.view.dom.querySelector('.ov-footnote-box');
    expect(box?.getAttribute('data-number')).toBe('1');
    const inner = box!.querySelector('.ProseMirror') as HTMLElement;
    expect(inner.textContent).toBe('one');
    const key = (init: KeyboardEventInit) => inner.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init }));
    key({ key: 'Enter', shiftKey: true });
    expect(editor.getHTML()).toBe('<p>a<span data-ov-footnote="foot"><br>one</span>b</p>');
    key({ key: 'Escape' });
    expect(editor.view.dom.querySelector('.ov-footnote-box')).toBeNull();
    expect(editor.state.selection.from).toBe(pos + editor.state.doc.nodeAt(pos)!.nodeSize);
    editor.commands.undo();
    expect(editor.getHTML()).toBe('<p>a<span data-ov-footnote="foot">one</span>b</p>');
  });
});
