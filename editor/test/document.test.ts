import { describe, expect, it } from 'vitest';

import { makeEditor } from './helpers';

// What getHtml gives must load back to the same document: native files store it unchanged.
const RICH = [
  '<h1 style="text-align: center">Titre</h1>',
  '<h2>Sous-titre</h2>',
  '<p style="line-height: 1.5; margin-left: 2.5cm">Texte <strong>gras</strong> <em>italique</em> <u>souligné</u> <s>barré</s> H<sub>2</sub>O x<sup>2</sup></p>',
  '<p><span style="font-family: Caveat; font-size: 14pt; color: #E11D48">couleur</span> <mark data-color="#FFFF00" style="background-color: #FFFF00; color: inherit">surligné</mark></p>',
  '<p data-ov-border="" data-ov-shading="#EFF6FF" style="border: 1px solid #000000; padding: 4px 6px; background-color: #EFF6FF">bordure</p>',
  '<ul><li><p>un</p></li><li><p>deux</p><ul><li><p>deux.un</p></li></ul></li></ul>',
  '<ol><li><p>premier</p></li></ol>',
  '<p style="page-break-before: always">après le saut</p>',
  '<p><a href="https://example.org/a?b=1">lien</a></p>',
  '<hr>',
  '<table data-ov-borders="none"><tbody><tr><th colspan="2"><p>en-tête</p></th></tr>',
  '<tr><td data-ov-bg="#FEF3C7" style="background-color: #FEF3C7"><p>a</p></td><td><p>b</p></td></tr></tbody></table>',
  '<p>image <img src="data:image/png;base64,iVBORw0KGgo=" data-ov-wrap="squareRight" data-ov-x="0" data-ov-y="0" data-ov-z="2" style="width: 40%"> et ',
  '<img src="data:image/png;base64,iVBORw0KGgo=" data-ov-wrap="behind" data-ov-x="100" data-ov-y="50.5" data-ov-z="3"> fin</p>',
].join('');

describe('getHtml / setHtml', () => {
  it('reloads to the same document', () => {
    const a = makeEditor(RICH);
    const html = a.getHTML();
    const b = makeEditor(html);
    expect(b.getJSON()).toEqual(a.getJSON());
    expect(b.getHTML()).toBe(html);
  });

  it('keeps what the rich fixture carries', () => {
    const e = makeEditor(RICH);
    const json = JSON.stringify(e.getJSON());
    for (const piece of [
      '"textAlign":"center"', '"lineHeight":1.5', '"indent":2', '"border":true', '"shading":"#EFF6FF"',
      '"pageBreakBefore":true', '"fontFamily":"Caveat"', '"color":"#E11D48"', '"fontSize":"14pt"', '"borders":false',
      '"background":"#FEF3C7"', '"wrap":"squareRight"', '"width":"40%"', '"wrap":"behind"', '"x":100',
      '"y":50.5', '"z":3', '"colspan":2', '"href":"https://example.org/a?b=1"',
    ]) {
      expect(json, piece).toContain(piece);
    }
  });

  it('loads the page breaks other writers produce', () => {
    for (const style of ['page-break-before: always', 'break-before: page', 'PAGE-BREAK-BEFORE:always;color:red']) {
      const e = makeEditor(`<p>a</p><p style="${style}">b</p>`);
      expect(e.state.doc.child(1).attrs.pageBreakBefore, style).toBe(true);
    }
    expect(makeEditor('<p style="page-break-after: always">a</p>').state.doc.child(0).attrs.pageBreakBefore).toBe(false);
  });
});

describe('content never runs code', () => {
  const hostile = [
    '<p>a<script>window.pwned = 1</script></p>',
    '<p onclick="window.pwned = 1" onmouseover="x()">b</p>',
    '<p><a href="javascript:window.pwned=1">c</a> <a href=" JaVaScRiPt:alert(1)">d</a></p>',
    '<p><img src="x" onerror="window.pwned = 1"></p>',
    '<p><img src="javascript:alert(1)"></p>',
    '<iframe src="https://evil.example"></iframe><object data="x.swf"></object>',
    '<p><a href="data:text/html;base64,PHNjcmlwdD4=">e</a></p>',
    '<svg><script>alert(1)</script></svg><p style="background: url(javascript:alert(1))">f</p>',
  ].join('');

  it('drops scripts, handlers and script addresses', () => {
    const html = makeEditor(hostile).getHTML();
    expect(html).not.toMatch(/script|onclick|onerror|onmouseover|iframe|object|javascript:|data:text/i);
    // The text itself stays.
    for (const t of ['a', 'b', 'c', 'd', 'e', 'f']) expect(html).toContain(t);
    expect((window as unknown as { pwned?: number }).pwned).toBeUndefined();
  });
});
