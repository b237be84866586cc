import type { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { describe, expect, it } from 'vitest';

import { LineSize, lineSizeKey, lineSizes } from '../src/plugins/linesize';
import { readableHtml } from '../src/schema/officehtml';
import { makeEditor } from './helpers';

const editorWith = (html: string): Editor => makeEditor(html, [LineSize]);

// The font size each paragraph of the view is drawn at ('' for the page's own).
const drawn = (e: Editor) =>
  [...e.view.dom.querySelectorAll('p')].map((p) => (p as HTMLElement).style.fontSize);

const decorations = (set: ReturnType<typeof lineSizes>) =>
  set.find().map((d) => `${d.from}-${d.to}:${JSON.stringify((d as unknown as { type: { attrs: unknown } }).type.attrs)}`).sort();

const small = (t: string, size = '8pt') => `<span style="font-size: ${size}">${t}</span>`;

describe('paragraphs drawn at the size of their text', () => {
  it('takes the one size of all the text, and leaves mixed, unsized and headings alone', () => {
    const e = editorWith(
      `<p>${small('petit texte')}</p>`
      + `<p>${small('petit')} normal</p>`
      + '<p>normal</p>'
      + `<p>${small('a', '8pt')}${small('b', '9pt')}</p>`
      + `<ul><li><p>${small('item', '7pt')}</p></li></ul>`
      + '<p></p>'
      + `<h2>${small('titre')}</h2>`,
    );
    expect(drawn(e)).toEqual(['8pt', '', '', '', '7pt', '']);
    expect((e.view.dom.querySelector('h2') as HTMLElement).style.fontSize).toBe('');
    // The document is unchanged: the HTML gives no size to the paragraphs.
    expect(e.getHTML()).not.toMatch(/<p style/);
  });

  it('gives an empty cell of a sized row the row\'s largest size, never a row with unsized text', () => {
    const e = editorWith(
      '<table><tbody>'
      + `<tr><td><p>${small('1', '8pt')}</p></td><td><p></p></td><td><p>${small('22', '9pt')}</p></td></tr>`
      + `<tr><td><p>plain</p></td><td><p></p></td><td><p>${small('3')}</p></td></tr>`
      + '<tr><td><table><tbody>'
      + `<tr><td><p>${small('4', '7pt')}</p></td><td><p></p></td></tr>`
      + '</tbody></table></td><td><p></p></td></tr>'
      + '</tbody></table>',
    );
    // The second row's unsized text sets its height; the last row's own size comes from the
    // table in its first cell, whose row is sized on its own.
    expect(drawn(e)).toEqual(['8pt', '9pt', '9pt', '', '', '8pt', '7pt', '7pt', '']);
  });

  it('follows edits as a full count would', () => {
    const e = editorWith(
      `<p>${small('un')}</p>`
      + '<table><tbody>'
      + `<tr><td><p>${small('1')}</p></td><td><p></p></td></tr>`
      + '</tbody></table>'
      + `<p>${small('deux')}</p><p>trois</p>`,
    );
    const same = () => expect(decorations(lineSizeKey.getState(e.state)!))
      .toEqual(decorations(lineSizes(e.state.doc)));
    same();
    const at = (text: string) => {
      let pos = -1;
      e.state.doc.descendants((n, p) => {
        if (pos < 0 && n.isText && n.text!.includes(text)) pos = p + n.text!.indexOf(text);
      });
      return pos;
    };
    // Unsized text typed into a sized paragraph.
    e.view.dispatch(e.state.tr.insert(at('un') + 1, e.schema.text('x')));
    same();
    expect(drawn(e)[0]).toBe('');
    // The cell's only text removed: the row has nothing sized left.
    e.view.dispatch(e.state.tr.delete(at('1'), at('1') + 1));
    same();
    expect(drawn(e).slice(1, 3)).toEqual(['', '']);
    // A size given to a whole paragraph, then the paragraph split and joined again.
    e.commands.setTextSelection({ from: at('trois'), to: at('trois') + 5 });
    e.commands.setFontSize('10pt');
    same();
    expect(drawn(e)[4]).toBe('10pt');
    e.view.dispatch(e.state.tr.setSelection(TextSelection.create(e.state.doc, at('trois') + 2)));
    e.commands.splitBlock();
    same();
    expect(drawn(e).slice(4)).toEqual(['10pt', '10pt']);
    e.commands.joinBackward();
    same();
    // The whole document replaced, as a load does.
    e.commands.setContent(readableHtml(`<p>${small('neuf', '6pt')}</p>`));
    same();
    expect(drawn(e)).toEqual(['6pt']);
  });
});
