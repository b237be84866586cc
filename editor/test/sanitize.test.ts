import { describe, expect, it } from 'vitest';

import { isDangerousUrl, sanitizeHtml } from '../src/sanitize';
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

describe('isSafeImageSrc', () => {
  it.each([
    ['data:image/png;base64,AAA', true], ['data:image/svg+xml;base64,AAA', true],
    ['fonts/x.png', true], ['blob:orvel://editor.orvel/1', true],
    ['https://tracker.example/p.gif', false], ['javascript:x', false], ['data:text/html,x', false],
    ['', false], [null, false],
  ] as const)('%j → %s', (src, ok) => {
    expect(isSafeImageSrc(src)).toBe(ok);
  });
});
