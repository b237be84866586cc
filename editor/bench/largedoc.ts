import { sanitizeNode } from '../src/sanitize';

// As LibreOffice writes a long document: styled paragraphs of spans and fonts, links and note
// anchors, a table now and then.
export function largeDocument(bytes: number): string {
  const parts: string[] = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    let part = `<p class="western" align="justify" style="margin-bottom: 0.25cm; line-height: 115%">`
      + `<span style="font-family: Arial, serif; font-size: 12pt">Paragraphe ${i} : le texte `
      + `<font color="#c9211e">courant</font> d'un long document, </span>`
      + `<span lang="en-GB"><b>with</b> <i>runs</i> of <u>several</u> looks</span>`
      + `<a class="sdfootnoteanc" name="sdfootnote${i}anc" href="#sdfootnote${i}sym"><sup>${i}</sup></a> `
      + `<a href="https://example.org/${i}">un lien</a>.</p>\n`;
    if (i % 50 === 0) {
      part += `<table width="100%" cellpadding="4" cellspacing="0"><tr valign="top">`
        + `<td width="50%" bgcolor="#ffff00" style="border: 1px solid #000000"><p>a</p></td>`
        + `<td colspan="2"><p align="center">b</p></td></tr></table>\n`;
    }
    parts.push(part);
    size += part.length;
  }
  return parts.join('');
}

// Each round parses the document afresh; only sanitizeNode is timed.
export function timeSanitizer(bytes: number, rounds: number): string {
  const html = largeDocument(bytes);
  const times: number[] = [];
  let elements = 0;
  for (let r = 0; r < rounds; r++) {
    const body = new DOMParser().parseFromString(html, 'text/html').body;
    elements = body.getElementsByTagName('*').length;
    const start = performance.now();
    sanitizeNode(body);
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return `${(html.length / 1e6).toFixed(2)} MB, ${elements} elements, ${rounds} rounds:`
    + ` min ${times[0].toFixed(0)} ms, median ${times[rounds >> 1].toFixed(0)} ms,`
    + ` max ${times[rounds - 1].toFixed(0)} ms`;
}
