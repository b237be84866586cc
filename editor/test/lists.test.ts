import { describe, expect, it } from 'vitest';

import { toExportHtml } from '../src/exporthtml';
import { formatNumber } from '../src/schema/lists';
import { makeEditor } from './helpers';

const li = (text: string) => `<li><p>${text}</p></li>`;

// Lists as LibreOffice's HTML export writes them (DOCX → HTML, items unclosed as it writes
// them), and what getHtml gives once the page has read them.
const CASES: Array<{ name: string; html: string; page: string }> = [
  { name: 'list starting at 12', html: '<ol start="12"><li><p>Twelve</p><li><p>Thirteen</p></ol>',
    page: `<ol start="12">${li('Twelve')}${li('Thirteen')}</ol>` },
  { name: 'upper letters restarted at B',
    html: '<ol type="A"><li value="2"><p>Bee</p><li><p>Cee</p></ol>',
    page: `<ol start="2" type="A">${li('Bee')}${li('Cee')}</ol>` },
  { name: 'list restarted at 10 and going on',
    html: '<ol><li value="10"><p>Ten</p><li><p>Eleven</p></ol><p>Between</p><ol start="12"><li><p>Twelve</p></ol>',
    page: `<ol start="10">${li('Ten')}${li('Eleven')}</ol><p>Between</p><ol start="12">${li('Twelve')}</ol>` },
  { name: 'item restarted inside a list',
    html: '<ol type="i" start="3"><li><p>three</p><li value="7"><p>seven</p><li><p>eight</p></ol>',
    page: `<ol start="3" type="i">${li('three')}</ol><ol start="7" type="i">${li('seven')}${li('eight')}</ol>` },
  { name: 'nested kinds',
    html: '<ol><li><p>One</p><ol type="i"><li><p>Roman</p><ol type="a"><li><p>Letter</p></ol></ol><li><p>Two</p></ol>',
    page: `<ol><li><p>One</p><ol type="i"><li><p>Roman</p><ol type="a">${li('Letter')}</ol></li></ol></li>${li('Two')}</ol>` },
  { name: 'upper roman and bullets',
    html: '<ol type="I"><li><p>First</p></ol><ul><li><p>Dot</p><ul><li><p>Circle</p></ul></ul>',
    page: `<ol type="I">${li('First')}</ol><ul><li><p>Dot</p><ul>${li('Circle')}</ul></li></ul>` },
  { name: 'a start that is no number', html: '<ol start="x"><li><p>a</p><li value="-2"><p>b</p></ol>',
    page: `<ol>${li('a')}${li('b')}</ol>` },
  // Word's numbered headings: the number becomes the heading's text, the list goes.
  { name: 'outline headings',
    html: '<ol><li><h1>Intro</h1></ol><p>Text</p><ol start="2"><li><h1>Scope</h1><ol><li><h2>Aim</h2><ol start="4"><li><h3>Deep</h3><ol><li><h4>Deeper</h4></ol></ol><li><h2>Next</h2></ol></ol>',
    page: '<h1>1 Intro</h1><p>Text</p><h1>2 Scope</h1><h2>2.1 Aim</h2><h3>2.1.4 Deep</h3><h4>2.1.4.1 Deeper</h4><h2>2.2 Next</h2>' },
  { name: 'heading numbers of other kinds',
    html: '<ol type="I" start="3"><li><h1>Part</h1><ol type="A"><li value="2"><h2>Section</h2></ol></ol><ul><li><h3>Dot</h3></ul>',
    page: '<h1>III Part</h1><h2>III.B Section</h2><h3>• Dot</h3>' },
  { name: 'number before the look of the heading',
    html: '<ol start="5"><li><h2 class="western">\n<font color="#c00000"><b>Red</b></font></h2></ol>',
    page: '<h2><span style="color: rgb(192, 0, 0);"><strong>5 Red</strong></span></h2>' },
  { name: 'items around a heading keep their numbers',
    html: '<ol start="3"><li><p>three</p><li><h1>Four</h1><li><p>five</p><li><p>six</p></ol>',
    page: `<ol start="3">${li('three')}</ol><h1>4 Four</h1><ol start="5">${li('five')}${li('six')}</ol>` },
  // A level with no item of its own above it, as the converter writes Word's lists that start
  // at a deeper level: no empty numbered items are made up for the levels in between.
  { name: 'a list starting two levels down',
    html: '<p>Info:</p><ol><ol><ol type="a"><li><p>where</p><li><p>who</p></ol></ol></ol><ol start="2"><li><p>Next</p></ol>',
    page: `<p>Info:</p><ol type="a">${li('where')}${li('who')}</ol><ol start="2">${li('Next')}</ol>` },
  { name: 'a nested list written after its item',
    html: '<ol><li><p>One</p></li><ol type="a"><li><p>sub</p></ol><li><p>Two</p></ol>',
    page: `<ol><li><p>One</p><ol type="a">${li('sub')}</ol></li>${li('Two')}</ol>` },
  { name: 'a nested list before the first item',
    html: '<ul><ul><li><p>deep</p></ul><li><p>top</p></ul>',
    page: `<ul>${li('deep')}</ul><ul>${li('top')}</ul>` },
];

describe('numbered lists read into the page', () => {
  it.each(CASES)('$name', (c) => {
    expect(makeEditor(c.html).getHTML()).toBe(c.page);
  });

  // Native files and autosave keep getHtml: read back, it must give the same.
  it('reads its own HTML back unchanged', () => {
    const html = makeEditor(CASES.map((c) => c.html).join('<p>-</p>')).getHTML();
    expect(makeEditor(html).getHTML()).toBe(html);
  });

  it('writes starts and kinds in the form the converter reads', () => {
    const page = makeEditor('<ol type="A"><li value="2"><p>Bee</p></ol><ol start="12"><li><p>x</p><ol type="i"><li><p>y</p></ol></ol>').getHTML();
    const out = new DOMParser().parseFromString(toExportHtml(page), 'text/html');
    const lists = Array.from(out.querySelectorAll('ol'))
      .map((ol) => [ol.getAttribute('start'), ol.getAttribute('type')]);
    expect(lists).toEqual([['2', 'A'], ['12', null], [null, 'i']]);
  });
});

describe('formatNumber', () => {
  it.each([
    [1, null, '1'], [12, '1', '12'], [2, 'A', 'B'], [27, 'a', 'aa'], [52, 'A', 'ZZ'],
    [4, 'i', 'iv'], [1994, 'I', 'MCMXCIV'], [0, null, '0'],
  ] as Array<[number, string | null, string]>)('%i as %s', (n, type, text) => {
    expect(formatNumber(n, type)).toBe(text);
  });
});
