import { describe, expect, it } from 'vitest';

import { isDangerousUrl, isUnsafeStyle, sanitizeHtml, sanitizeNode } from '../src/sanitize';
import { isSafeImageSrc } from '../src/objects/image';

describe('isDangerousUrl', () => {
  it.each([
    ['javascript:alert(1)', false, true],
    [' JAVA\tSCRIPT:alert(1)', false, true],
    ['java\u0000script:x', false, true],
    ['vbscript:msgbox', false, true],
    ['data:text/html,<script>', false, true],
    ['data:image/svg+xml;base64,AAA', false, true],
    ['data:image/svg+xml;base64,AAA', true, false],
    ['data:image/png;base64,AAA', false, false],
    ['https://example.org', false, false],
    ['mailto:a@b.example', false, false],
    ['#ancre', false, false],
  ] as const)('%j (picture %s) → %s', (url, asImage, expected) => {
    expect(isDangerousUrl(url, asImage)).toBe(expected);
  });
});

describe('sanitizeHtml', () => {
  it.each([
    ['<p>a<script>x()</script></p>', '<p>a</p>'],
    ['<p onclick="x()" ONLOAD="y()" title="t">a</p>', '<p title="t">a</p>'],
    ['<a href="javascript:x()">a</a>', '<a>a</a>'],
    ['<img src="x.png" onerror="x()">', '<img src="x.png">'],
    ['<form action="https://e.example"><input formaction="javascript:x()"></form>', ''],
    ['<iframe srcdoc="<script>x()</script>"></iframe><p>b</p>', '<p>b</p>'],
    ['<p style="width: expression(alert(1))">c</p>', '<p>c</p>'],
    ['<p style="color: red">d</p>', '<p style="color: red">d</p>'],
    // Notes, in the page's form and in LibreOffice's.
    ['<p>n<span data-ov-footnote="foot">note <strong>x</strong><br>y</span></p>',
      '<p>n<span data-ov-footnote="foot">note <strong>x</strong><br>y</span></p>'],
    ['<p><a class="sdfootnoteanc" name="sdfootnote1anc" href="#sdfootnote1sym"><sup>1</sup></a></p><div id="sdfootnote1"><p class="sdfootnote"><a class="sdfootnotesym" name="sdfootnote1sym" href="#sdfootnote1anc">1</a>a</p></div>',
      '<p><a class="sdfootnoteanc" name="sdfootnote1anc" href="#sdfootnote1sym"><sup>1</sup></a></p><div id="sdfootnote1"><p class="sdfootnote"><a class="sdfootnotesym" name="sdfootnote1sym" href="#sdfootnote1anc">1</a>a</p></div>'],
    ['<html><head><meta http-equiv="refresh" content="0;url=x"><base href="https://e.example/"></head><body><p>e</p></body></html>', '<p>e</p>'],
  ])('%s', (input, output) => {
    expect(sanitizeHtml(input)).toBe(output);
  });
});

const TRACKER = 'https://t.example/p.gif';
const PNG = 'data:image/png;base64,iVBORw0KGgo=';

// Whatever runs code or loads something goes; what is left around it stays.
describe('hostile forms are gone', () => {
  it.each([
    ['<iframe src="javascript:x()"></iframe><p>i</p>', '<p>i</p>'],
    ['<object data="x.swf"><embed src="x.swf"></object><p>o</p>', '<p>o</p>'],
    ['<p>e<embed src="x.swf" type="application/x-shockwave-flash"></p>', '<p>e</p>'],
    ['<frameset><frame src="https://e.example/"></frameset>', ''],
    ['<base href="https://e.example/"><p>b</p>', '<p>b</p>'],
    ['<meta http-equiv="refresh" content="0;url=javascript:x()"><p>m</p>', '<p>m</p>'],
    ['<link rel="stylesheet" href="https://e.example/x.css"><p>l</p>', '<p>l</p>'],
    ['<p>f</p><form action="https://e.example/"><button formaction="javascript:x()">b</button></form>', '<p>f</p>b'],
    ['<p><a href="java&#x09;script:x()">t</a><a href="&#x01; JavaScript:x()">c</a><a href="java&#x0A;script:x()">n</a></p>',
      '<p><a>t</a><a>c</a><a>n</a></p>'],
    ['<p><a href="vbscript:msgbox(1)">v</a><a href="data:text/html;base64,PHNjcmlwdD4=">d</a></p>', '<p><a>v</a><a>d</a></p>'],
    ['<p srcdoc="<script>x()</script>" onmouseover="x()">s</p>', '<p>s</p>'],
    ['<svg onload="x()"><script>x()</script><a xlink:href="javascript:x()"><text>t</text></a></svg><p>s</p>', '<p>s</p>'],
    ['<math><mi xlink:href="javascript:x()">m</mi><maction actiontype="statusline">x</maction></math><p>m</p>', '<p>m</p>'],
    ['<form><math><mtext></form><form><mglyph><style></math><img src onerror=x()>', ''],
    ['<style>p { background: url(https://t.example/p.gif) }</style><p>c</p>', '<p>c</p>'],
    ['<p style="width: expression(alert(1)); color: red">c</p>', '<p>c</p>'],
    ['<p style="background: url(javascript:x())">c</p>', '<p>c</p>'],
    ['<p style="background: url( \'java\tscript:x()\' )">c</p>', '<p>c</p>'],
    // Remote pictures: trackers, whichever way CSS or HTML names them.
    [`<p><img src="${TRACKER}"><img src="//t.example/p.gif"><img src="/\\t.example/p.gif"><img src="h&#x0A;ttps://t.example/p.gif"></p>`,
      '<p><img><img><img><img></p>'],
    [`<p><img src="data:text/html,x"><img src="${PNG}" srcset="${TRACKER} 2x"></p>`, `<p><img><img src="${PNG}"></p>`],
    [`<table background="${TRACKER}"><tbody><tr><td background="http://t.example/p.gif">a</td></tr></tbody></table>`,
      '<table><tbody><tr><td>a</td></tr></tbody></table>'],
    [`<p style="background-image: url('${TRACKER}')">c</p>`, '<p>c</p>'],
    ['<p style="background: URL(//t.example/p.gif) #fff">c</p>', '<p>c</p>'],
    ['<p style="background: u\\72l(https://t.example/p.gif)">c</p>', '<p>c</p>'],
    [`<p style="background: -webkit-image-set('${TRACKER}' 1x)">c</p>`, '<p>c</p>'],
    [`<video poster="${TRACKER}" src="https://t.example/v.mp4"></video>`, '<video></video>'],
  ])('%s', (input, output) => {
    expect(sanitizeHtml(input)).toBe(output);
  });
});

// What the page reads from LibreOffice's HTML and from its own comes through untouched.
describe('kept forms are unchanged', () => {
  it.each([
    '<p><font color="#c9211e" face="Liberation Serif, serif" size="4">f</font></p>',
    '<p class="western" dir="rtl" lang="ar-SA" align="right" style="margin-bottom: 0.25cm; line-height: 115%">'
      + '<span style="font-family: Arial, serif; font-size: 12pt; color: #ff0000">s</span>'
      + '<span style="background: #ffff00">b</span></p>',
    '<table width="100%" cellpadding="4" cellspacing="0" border="1"><colgroup><col width="120"></colgroup>'
      + '<tbody><tr valign="top"><td width="50%" bgcolor="#ffff00" style="background: #ffff00; border: 1px solid #000000"'
      + ' colspan="2" rowspan="3"><p align="center">a</p></td></tr></tbody></table>',
    '<table data-ov-borders="none"><colgroup><col style="width: 120px"></colgroup><tbody><tr>'
      + '<td colwidth="120" data-ov-bg="#FFFF00" style="background-color: #FFFF00"><p>a</p></td></tr></tbody></table>',
    '<p>n<span data-ov-footnote="foot">note</span><mark data-color="#00FF00">m</mark></p>',
    '<h1 class="western" style="page-break-before: always">t</h1><div title="footer"><p>f</p></div>',
    '<p><a class="sdendnoteanc" name="sdendnote1anc" href="#sdendnote1sym"><sup>i</sup></a></p>'
      + '<div id="sdendnote1"><p class="sdendnote"><a class="sdendnotesym" name="sdendnote1sym" href="#sdendnote1anc">i</a>e</p></div>',
    '<p><a href="https://example.org/a?b=1#c">h</a><a href="http://example.org/">p</a>'
      + '<a href="mailto:a@b.example">m</a><a href="#_Toc1">t</a></p>',
    `<p><img src="${PNG}" name="Image1" align="left" width="10" height="20" border="0" alt="a"></p>`,
    '<p><img src="data:image/svg+xml;base64,PHN2Zz48L3N2Zz4="><img src="blob:orvel://editor.orvel/1">'
      + '<img src="Pictures/x.png"><img src="orvel://editor.orvel/fonts/x.png"></p>',
    `<p><img src="${PNG}" data-ov-wrap="squareRight" data-ov-x="1.5" data-ov-y="-2" data-ov-z="3" style="width: 50%"></p>`,
    `<table><tbody><tr><td style="background: url(${PNG}) no-repeat"><p>a</p></td><td background="Pictures/b.png"></td></tr></tbody></table>`,
    '<ol type="a" start="3" reversed=""><li value="5"><p>x</p></li></ol><ul type="disc"><li><p>y</p></li></ul>',
    '<p><sup>1</sup><sub>2</sub><s>s</s><strike>k</strike><u>u</u><b>b</b><i>i</i><br></p><hr><blockquote><p>q</p></blockquote>',
    '<p style="font-family: &quot;Times New Roman&quot;, serif">t</p>',
    '<p>if (a &lt;b) { x = "&lt;/p&gt;"; }</p><pre>&lt;script&gt;</pre>',
  ])('%s', (html) => {
    expect(sanitizeHtml(html)).toBe(html);
  });
});

describe('isUnsafeStyle', () => {
  it.each([
    ['color: red; font-family: "a:b"', false],
    [`background: url("${PNG}")`, false],
    ['background: url(Pictures/a.png)', false],
    ['background: url(blob:orvel://editor.orvel/1)', false],
    ['width: expr\\65ssion(alert(1))', true],
    ['background: url(\\68ttps://t.example/p.gif)', true],
    ['background: url(data:text/html,x)', true],
    ['cursor: url(https://t.example/c.cur), auto', true],
    ['background: image-set("a.png" 1x)', true],
  ] as const)('%s → %s', (css, unsafe) => {
    expect(isUnsafeStyle(css)).toBe(unsafe);
  });
});

describe('sanitizeNode', () => {
  it('cleans the children of the node it is given, in place', () => {
    const doc = new DOMParser().parseFromString(
      '<body onload="x()"><p id="k" onclick="x()">a<script>y()</script></p></body>', 'text/html');
    const body = doc.body;
    const p = doc.getElementById('k');
    sanitizeNode(body);
    expect(doc.body).toBe(body);
    expect(body.firstChild).toBe(p);
    expect(body.outerHTML).toBe('<body><p id="k">a</p></body>');
  });

  it('works on the page\'s own document as on parsed ones', () => {
    const div = document.createElement('div');
    div.innerHTML = `<p>a<img src="${TRACKER}" onerror="x()"></p>`;
    document.body.append(div);
    sanitizeNode(div);
    expect(div.innerHTML).toBe('<p>a<img></p>');
    div.remove();
  });
});

describe('isSafeImageSrc', () => {
  it.each([
    ['data:image/png;base64,AAA', true], ['data:image/svg+xml;base64,AAA', true],
    ['fonts/x.png', true], ['blob:orvel://editor.orvel/1', true],
    ['https://tracker.example/p.gif', false], ['javascript:x', false], ['data:text/html,x', false],
    ['//tracker.example/p.gif', false], ['\\\\tracker\\p.gif', false], ['h\nttps://tracker.example/p.gif', false],
    ['', false], [null, false],
  ] as const)('%j → %s', (src, ok) => {
    expect(isSafeImageSrc(src)).toBe(ok);
  });
});
