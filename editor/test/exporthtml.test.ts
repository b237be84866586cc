import { describe, expect, it } from 'vitest';

import { quoteFamilies, toExportHtml, wrapName } from '../src/exporthtml';
import { formatOffset } from '../src/objects/attributes';
import { makeEditor } from './helpers';

const PNG = 'data:image/png;base64,iVBORw0KGgo=';

function exportOf(html: string, opts = {}): Document {
  const out = toExportHtml(makeEditor(html).getHTML(), opts);
  return new DOMParser().parseFromString(`<body>${out}</body>`, 'text/html');
}

describe('wrap names', () => {
  it.each([
    [12.25, '12.3'], [12, '12'], [-3.5, '-3.5'], [0.04, '0'], [-0.05, '-0.1'], [NaN, '0'],
  ])('offset %s is written %s', (v, text) => {
    expect(formatOffset(v)).toBe(text);
  });

  it('follows the pattern the package rewriter reads', () => {
    const name = wrapName('front', 100, 50.25, 3);
    expect(name).toBe('ov-wrap-front-100-50.3-3');
    expect(name).toMatch(/^ov-wrap-(inline|squareLeft|squareRight|front|behind)-(-?[\d.]+)-(-?[\d.]+)-(-?\d+)/);
  });
});

describe('toExportHtml', () => {
  it('names wrapped pictures, floats square ones and leaves inline ones alone', () => {
    const doc = exportOf(`<p><img src="${PNG}">`
      + `<img src="${PNG}" data-ov-wrap="squareRight" data-ov-x="0" data-ov-y="0" data-ov-z="2" style="width: 50%">`
      + `<img src="${PNG}" data-ov-wrap="behind" data-ov-x="100" data-ov-y="50" data-ov-z="3" style="width: 2.54cm"></p>`);
    const [inline, square, behind] = Array.from(doc.querySelectorAll('img'));
    expect(inline.hasAttribute('name')).toBe(false);
    expect(square.getAttribute('name')).toBe('ov-wrap-squareRight-0-0-2');
    expect(square.getAttribute('style')).toContain('float: right');
    expect(square.getAttribute('width')).toBe('50%');
    expect(behind.getAttribute('name')).toBe('ov-wrap-behind-100-50-3');
    expect(behind.getAttribute('width')).toBe('96');
    expect(behind.getAttribute('style')).not.toMatch(/margin|z-index/);
    for (const img of [inline, square, behind]) expect(img.getAttribute('src')).toBe(PNG);
  });

  it('writes page breaks in the form the converter reads', () => {
    const doc = exportOf('<p>a</p><p style="page-break-before: always; text-align: center">b</p><h2 style="break-before: page">c</h2>');
    const [, p, h] = Array.from(doc.body.children);
    expect(p.getAttribute('style')).toMatch(/^page-break-before: always; .*text-align: center/);
    expect(h.getAttribute('style')).toContain('page-break-before: always');
    expect(doc.body.innerHTML).not.toContain('break-before: page');
  });

  it('gives tables explicit borders, or none', () => {
    const doc = exportOf('<table><tbody><tr><td><p>a</p></td></tr></tbody></table>'
      + '<table data-ov-borders="none"><tbody><tr><td><p>b</p></td></tr></tbody></table>');
    const [on, off] = Array.from(doc.querySelectorAll('table'));
    expect(on.getAttribute('border')).toBe('1');
    expect(on.querySelector('td')!.getAttribute('style')).toContain('border: 1px solid #000000');
    expect(off.getAttribute('border')).toBe('0');
    expect(off.querySelector('td')!.getAttribute('style')).toContain('border: none');
  });

  it('writes the look of headings, highlights and blank lines inline', () => {
    const doc = exportOf('<h1>T</h1><p><mark data-color="#00FF00">m</mark></p><p></p>',
      { fontFamily: 'Liberation Serif', fontSizePt: 12 });
    expect(doc.querySelector('h1')!.getAttribute('style')).toContain('font-size: 17pt');
    expect(doc.querySelector('mark')).toBeNull();
    expect(doc.querySelector('span')!.getAttribute('style')).toBe('background-color: #00FF00');
    const blank = doc.querySelectorAll('p')[1];
    expect(blank.innerHTML).toBe('<br>');
    expect(blank.getAttribute('style')).toContain("font-family: 'Liberation Serif'; font-size: 12pt");
  });

  it.each([
    ['等线', "'等线'"],
    ['"宋体", serif', "'宋体', serif"],
    ["Times New Roman, 'Liberation Serif',sans-serif", "'Times New Roman', 'Liberation Serif', sans-serif"],
    ["'a,b', Arial", "'a,b', 'Arial'"],
    ["x';}<b>", "'xb'"],
  ])('quotes the family names of %s for the converter', (value, quoted) => {
    expect(quoteFamilies(value)).toBe(quoted);
  });

  it('keeps the rest of a run\'s style once its family is quoted', () => {
    // As the browser writes it back: a CJK name bare, then the size and colour.
    const out = toExportHtml('<p><span style="font-family: 等线; font-size: 18pt; color: rgb(192, 0, 0)">x</span></p>');
    expect(out).toBe('<p><span style="font-family: \'等线\'; font-size: 18pt; color: rgb(192, 0, 0)">x</span></p>');
  });

  it('never passes code through', () => {
    const out = toExportHtml('<p onclick="x()">a<script>y()</script></p><a href="javascript:z()">b</a>');
    expect(out).toBe('<p>a</p><a>b</a>');
  });
});
