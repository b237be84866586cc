import type { Node as PMNode } from '@tiptap/pm/model';
import { describe, expect, it } from 'vitest';

import { toExportHtml } from '../src/exporthtml';
import {
  backgroundOf, cssFamily, firstFace, parseStyle, readableHtml, styleRules,
} from '../src/schema/officehtml';
import { makeEditor } from './helpers';

// What the page made of the text "x": its marks with their set attributes, the block holding it
// and the table cell around it.
interface Look {
  marks: Record<string, Record<string, unknown>>;
  block: Record<string, unknown>;
  cell?: unknown;
}

function setAttrs(attrs: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(Object.entries(attrs).filter(([, v]) => v !== null && v !== undefined));
}

function lookOf(html: string): Look {
  const doc = makeEditor(html).state.doc;
  let look: Look | undefined;
  doc.descendants((node: PMNode, pos: number) => {
    if (look || !node.isText || !node.text!.includes('x')) return;
    const $pos = doc.resolve(pos);
    const parent = $pos.parent;
    look = {
      marks: Object.fromEntries(node.marks.map((m) => [m.type.name, setAttrs(m.attrs)])),
      block: { type: parent.type.name, ...parent.attrs },
    };
    for (let d = $pos.depth; d > 0; d--) {
      if (/^table(Cell|Header)$/.test($pos.node(d).type.name)) look.cell = $pos.node(d).attrs.background;
    }
  });
  if (!look) throw new Error(`no x in ${html}`);
  return look;
}

// Snippets as LibreOffice's HTML export writes them (DOCX → HTML), with what the page must read.
const CASES: Array<{ name: string; html: string; marks?: Look['marks']; block?: Look['block']; cell?: unknown; none?: string[] }> = [
  // Fonts, colours and sizes: <font>, nested one per property.
  { name: 'font face with its fallback', html: '<p><font face="Courier New, serif">x</font></p>',
    marks: { textStyle: { fontFamily: 'Courier New' } } },
  { name: 'font face that needs quotes', html: '<p><font face="Wingdings 3, serif">x</font></p>',
    marks: { textStyle: { fontFamily: '"Wingdings 3"' } } },
  { name: 'font colour', html: '<p><font color="#c00000">x</font></p>',
    marks: { textStyle: { color: '#C00000' } } },
  { name: 'font size with its CSS', html: '<p><font size="5" style="font-size: 18pt">x</font></p>',
    marks: { textStyle: { fontSize: '18pt' } } },
  { name: 'font size number only', html: '<p><font size="2">x</font></p>',
    marks: { textStyle: { fontSize: '10pt' } } },
  { name: 'nested fonts of a title banner',
    html: '<p><font color="#ffffff"><font face="Georgia, serif"><font size="5" style="font-size: 18pt"><b>NAVY\nx</b></font></font></font></p>',
    marks: { bold: {}, textStyle: { color: '#FFFFFF', fontFamily: 'Georgia', fontSize: '18pt' } } },
  { name: 'outer colour, inner face and more text',
    html: '<p><font color="#2e74b5">a <font face="Verdana, serif">x</font> b</font></p>',
    marks: { textStyle: { color: '#2E74B5', fontFamily: 'Verdana' } } },
  { name: 'font-family on a span', html: '<p><span style="font-family: \'Times New Roman\', serif">x</span></p>',
    marks: { textStyle: { fontFamily: 'Times New Roman' } } },
  { name: 'language spans between fonts',
    html: '<p><font color="#00b050"><span lang="en-GB"><font face="Arial, serif">x</font></span></font></p>',
    marks: { textStyle: { color: '#00B050', fontFamily: 'Arial' } } },
  // Shading of runs: a background on a span (highlights arrive as shading too).
  { name: 'shaded run', html: '<p>a <span style="background: #ffe599">x</span></p>',
    marks: { highlight: { color: '#FFE599' } }, none: ['textStyle'] },
  { name: 'shaded run inside a colour', html: '<p><font color="#ff0000"><span style="background: #ffff00">x</span></font></p>',
    marks: { highlight: { color: '#FFFF00' }, textStyle: { color: '#FF0000' } } },
  { name: 'shaded run with background-color', html: '<p><span style="background-color: rgb(0, 255, 255)">x</span></p>',
    marks: { highlight: { color: '#00FFFF' } } },
  { name: 'transparent background', html: '<p><span style="background: transparent">x</span></p>',
    none: ['highlight'] },
  { name: 'a frame is not shading',
    html: '<p><span style="float: left; width: 2in; border: 1px solid #000000; padding: 0.05in; background: #ccffcc">x</span></p>',
    none: ['highlight'] },
  // Underline and links.
  { name: 'underline', html: '<p><u>x</u></p>', marks: { underline: {} } },
  { name: 'link with its look', html: '<p><a href="https://example.org/page?a=1&amp;b=2"><font color="#0563c1"><u>x</u></font></a></p>',
    marks: { link: { href: 'https://example.org/page?a=1&b=2' }, textStyle: { color: '#0563C1' }, underline: {} } },
  { name: 'mail link', html: '<p><a href="mailto:a@example.org">x</a></p>', marks: { link: { href: 'mailto:a@example.org' } } },
  { name: 'footnote anchor', html: '<p>a<a class="sdfootnoteanc" name="sdfootnote1anc" href="#sdfootnote1sym"><sup>x</sup></a></p>',
    marks: { link: { href: '#sdfootnote1sym' }, superscript: {} } },
  // Paragraphs: align= and a background.
  { name: 'centred shaded paragraph',
    html: '<p align="center" style="line-height: 100%; margin-bottom: 0in; background: #1f3864">x</p>',
    block: { type: 'paragraph', textAlign: 'center', shading: '#1F3864' } },
  { name: 'justified paragraph', html: '<p align="justify" style="margin-bottom: 0in">x</p>',
    block: { type: 'paragraph', textAlign: 'justify' } },
  { name: 'CSS alignment wins over align=', html: '<p align="right" style="text-align: center">x</p>',
    block: { textAlign: 'center' } },
  { name: 'transparent paragraph', html: '<p style="background: transparent">x</p>',
    block: { type: 'paragraph', shading: null } },
  { name: 'heading with a class and align=', html: '<h2 class="western" align="right">x</h2>',
    block: { type: 'heading', level: 2, textAlign: 'right' } },
  // Table cells: bgcolor and a CSS background, both written by the converter.
  { name: 'cell fill', html: '<table><tr><td bgcolor="#d9e2f3" style="background: #d9e2f3; border: none; padding: 0in"><p>x</p></td></tr></table>',
    cell: '#D9E2F3' },
  { name: 'cell bgcolor only', html: '<table><tr><td bgcolor="#BFBFBF"><p>x</p></td></tr></table>', cell: '#BFBFBF' },
  { name: 'transparent cell', html: '<table><tr><td style="background: transparent; border: 1px solid #000000"><p>x</p></td></tr></table>',
    cell: null },
  // What styles give, from the class rules of the head's <style> block.
  { name: 'default font of paragraphs',
    html: '<style>p { line-height: 115%; background: transparent } p.western { font-family: "Arial", serif; font-size: 12pt }</style><p class="western">x</p>',
    marks: { textStyle: { fontFamily: 'Arial', fontSize: '12pt' } }, block: { shading: null, textAlign: null } },
  { name: 'look of a heading style',
    html: '<style>h1 { color: #2f5496; background: transparent } h1.western { font-family: "Calibri Light", serif; font-size: 16pt } h1.cjk { font-size: 16pt }</style><h1 class="western">x</h1>',
    marks: { textStyle: { color: '#2F5496', fontFamily: 'Calibri Light', fontSize: '16pt' } }, block: { type: 'heading', level: 1 } },
  { name: 'direct formatting wins over the class',
    html: '<style>p.western { font-family: "Arial", serif; color: #ff0000 }</style><p class="western">a <font face="Verdana, serif">x</font></p>',
    marks: { textStyle: { fontFamily: 'Verdana', color: '#FF0000' } } },
  { name: 'alignment and shading of a class',
    html: '<style>p { text-align: justify } p.box { background: #ccffcc }</style><p class="box">x</p>',
    block: { textAlign: 'justify', shading: '#CCFFCC' } },
  { name: 'align= wins over the class', html: '<style>p { text-align: justify }</style><p align="center">x</p>',
    block: { textAlign: 'center' } },
  { name: 'rules of other elements and selectors do nothing',
    html: '<style>@page { size: 8.27in 11.69in } td p, p b { color: #ff0000 } a.sdfootnoteanc { font-size: 57% } p.other { color: #00ff00 }</style><p class="western">x</p>',
    none: ['textStyle'] },
];

describe('LibreOffice HTML read into the page', () => {
  it.each(CASES)('$name', (c) => {
    const look = lookOf(c.html);
    if (c.marks) expect(look.marks).toMatchObject(c.marks);
    if (c.block) expect(look.block).toMatchObject(c.block);
    if (c.cell !== undefined) expect(look.cell).toBe(c.cell);
    for (const name of c.none ?? []) expect(Object.keys(look.marks)).not.toContain(name);
  });

  it('keeps everything it read through getHtml', () => {
    const html = CASES.map((c) => c.html).join('');
    const a = makeEditor(html);
    const b = makeEditor(a.getHTML());
    expect(b.getJSON()).toEqual(a.getJSON());
  });
});

describe('the look written for LibreOffice', () => {
  const exported = () => {
    const html = toExportHtml(makeEditor(CASES.map((c) => c.html).join('')).getHTML());
    return new DOMParser().parseFromString(`<body>${html}</body>`, 'text/html').body;
  };

  it('writes text looks as span CSS, shading as a background and cell fills as bgcolor', () => {
    const body = exported();
    const styles = Array.from(body.querySelectorAll('span[style]')).map((s) => s.getAttribute('style'));
    for (const css of [/font-family: 'Courier New'/, /font-size: 18pt/, /color: rgb\(192, 0, 0\)/,
      /background-color: #FFE599/]) {
      expect(styles.some((s) => css.test(s!)), String(css)).toBe(true);
    }
    expect(body.querySelector('mark')).toBeNull();
    expect(body.querySelector('font')).toBeNull();
    const banner = Array.from(body.querySelectorAll('p')).find((p) => p.textContent === 'x'
      && /background-color/.test(p.getAttribute('style') ?? ''));
    expect(banner?.getAttribute('style')).toMatch(/text-align: center.*background-color: rgb\(31, 56, 100\)/);
    expect(Array.from(body.querySelectorAll('td')).map((td) => td.getAttribute('bgcolor')))
      .toEqual(['#D9E2F3', '#BFBFBF', null]);
    expect(Array.from(body.querySelectorAll('a')).map((a) => a.getAttribute('href')))
      .toEqual(['https://example.org/page?a=1&b=2', 'mailto:a@example.org', '#sdfootnote1sym']);
    expect(body.querySelectorAll('u').length).toBe(2);
  });
});

describe('reading style values', () => {
  it.each([
    ['Courier New, serif', 'Courier New'], ['"Times New Roman", serif', 'Times New Roman'],
    ['serif', null], ['', null], [" 'Arial' ", 'Arial'],
  ])('first face of %j is %j', (face, name) => expect(firstFace(face)).toBe(name));

  it.each([
    ['Georgia', 'Georgia'], ['Times New Roman', 'Times New Roman'], ['Wingdings 3', '"Wingdings 3"'],
    ["'Caveat'", 'Caveat'], ['Fancy "Quoted"', 'Fancy Quoted'], ['a;b}{<c>', 'abc'], ['Wingdings 3;x', '"Wingdings 3x"'],
  ])('CSS family of %j is %j', (name, css) => expect(cssFamily(name)).toBe(css));

  it.each([
    ['background: #1f3864', '#1F3864'], ['background-color: rgb(1, 2, 3)', '#010203'],
    ['background: transparent', null], ['color: red', null], [null, null],
    ['background: #fff url(x.png) no-repeat', '#FFFFFF'], ['background: rgb(0, 0, 255) none', '#0000FF'],
    ['background: #ff0000; background: transparent', null],
  ])('background of %j is %j', (style, colour) => expect(backgroundOf(style)).toBe(colour));
});

describe('class rules', () => {
  it('reads simple selectors only', () => {
    const rules = styleRules('@page { size: 8.27in } /* x { color: red } */ p { line-height: 115% }'
      + ' p.western, h2.western { font-family: "Calibri", serif } td p { color: red } @page:first { }');
    expect(rules.map((r) => `${r.tag}.${r.cls}`)).toEqual(['p.null', 'p.western', 'h2.western']);
    expect(rules[1].decls).toEqual([{ name: 'font-family', value: '"Calibri", serif' }]);
  });

  it('brings nothing but checked fonts, sizes, colours, alignment and fills', () => {
    const out = readableHtml('<style>p { font-family: "a;b{<x>", serif; color: expression(alert(1));'
      + ' font-size: 1e9em; background: url(javascript:alert(1)); text-align: -webkit-center;'
      + ' position: fixed } p { behavior: url(x.htc); color: #12345 }</style><p>x</p>');
    expect(out).not.toMatch(/expression|javascript|url|1e9|webkit|fixed|behavior|#12345|<x>/);
    expect(out).toContain('>x</');
  });

  it('splits style text at semicolons outside quotes and parentheses', () => {
    expect(parseStyle('background: url(data:image/png;base64,AA==); font-family: "a;b"; x; color:red'))
      .toEqual([
        { name: 'background', value: 'url(data:image/png;base64,AA==)' },
        { name: 'font-family', value: '"a;b"' },
        { name: 'color', value: 'red' },
      ]);
  });
});
