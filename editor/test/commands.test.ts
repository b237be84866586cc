import { describe, expect, it } from 'vitest';

import { changeCase } from '../src/commands/changecase';
import { ArgumentError } from '../src/commands/registry';
import { editorState } from '../src/editorstate';
import { exec, makeEditor, select } from './helpers';

const FONT = { family: 'Carlito', sizePt: 11 };

describe('character formatting reaches the state', () => {
  it.each([
    ['bold', {}, { bold: true }],
    ['italic', {}, { italic: true }],
    ['underline', {}, { underline: true }],
    ['strike', {}, { strike: true }],
    ['subscript', {}, { subscript: true }],
    ['superscript', {}, { superscript: true }],
    ['fontFamily', { value: 'Dancing Script' }, { fontFamily: 'Dancing Script' }],
    // Half points, as the size box rounds.
    ['fontSize', { pt: 10.3 }, { fontSize: 10.5 }],
    ['color', { value: '#e11d48' }, { color: '#E11D48' }],
    ['highlight', { value: '#FFFF00' }, { highlight: '#FFFF00' }],
    ['align', { value: 'justify' }, { align: 'justify' }],
    ['lineHeight', { value: 1.15 }, { lineHeight: 1.15 }],
    ['paragraphBorder', { on: true }, { paragraphBorder: true }],
    ['heading', { level: 2 }, { heading: 2 }],
    ['bulletList', {}, { bulletList: true }],
    ['orderedList', {}, { orderedList: true }],
  ] as const)('%s %j', (name, args, expected) => {
    const e = makeEditor('<p>un deux trois</p>');
    select(e, 'deux');
    exec(e, name, args);
    expect(editorState(e, FONT)).toMatchObject(expected);
  });

  it('reports the default font where the text has none, and no colour', () => {
    const s = editorState(makeEditor('<p>x</p>'), FONT);
    expect(s).toMatchObject({ fontFamily: 'Carlito', fontSize: 11, align: 'left', heading: 0 });
    expect(s).not.toHaveProperty('color');
    expect(s).not.toHaveProperty('lineHeight');
  });

  it.each([
    ['color', { value: 'red; background: url(x)' }],
    ['highlight', { value: 12 }],
    ['fontSize', { pt: 'big' }],
    ['align', { value: 'middle' }],
    ['heading', {}],
    ['changeCase', { mode: 'shout' }],
    ['insertLink', { href: 'javascript:alert(1)' }],
    ['insertImage', { src: 'https://example.org/a.png' }],
    ['insertImage', { src: 'data:text/html;base64,PHNjcmlwdD4=' }],
    ['imageWidth', { percent: 50 }], // no picture selected
  ] as const)('%s %j is refused', (name, args) => {
    const e = makeEditor('<p>un deux</p>');
    select(e, 'deux');
    const before = e.getHTML();
    expect(() => exec(e, name, args as never)).toThrow(ArgumentError);
    expect(e.getHTML()).toBe(before);
  });

  it('a null colour removes it', () => {
    const e = makeEditor('<p><span style="color: #E11D48">rouge</span></p>');
    select(e, 'rouge');
    exec(e, 'color', { value: null });
    expect(e.getHTML()).not.toContain('color');
  });

  it('clear formatting keeps links and page breaks, drops the rest', () => {
    const e = makeEditor('<h1 style="page-break-before: always; text-align: center"><strong><a href="https://a.example">lien</a> gras</strong></h1>');
    e.commands.selectAll();
    exec(e, 'clearFormat');
    expect(e.getHTML()).toBe('<p style="page-break-before: always;"><a href="https://a.example">lien</a> gras</p>');
  });
});

describe('paragraph commands', () => {
  it('indent and outdent step by 1.25 cm and stop at zero', () => {
    const e = makeEditor('<p>a</p>');
    exec(e, 'indent');
    exec(e, 'indent');
    expect(e.getHTML()).toContain('margin-left: 2.5cm');
    for (let i = 0; i < 4; i++) exec(e, 'outdent');
    expect(e.getHTML()).toBe('<p>a</p>');
  });

  it('indent inside a list nests the item', () => {
    const e = makeEditor('<ul><li><p>un</p></li><li><p>deux</p></li></ul>');
    select(e, 'deux');
    exec(e, 'indent');
    expect(e.getHTML()).toBe('<ul><li><p>un</p><ul><li><p>deux</p></li></ul></li></ul>');
  });

  it('heading 0 turns a heading back into a paragraph and keeps its alignment', () => {
    const e = makeEditor('<h2 style="text-align: right">t</h2>');
    exec(e, 'heading', { level: 0 });
    expect(e.getHTML()).toBe('<p style="text-align: right;">t</p>');
  });

  it('shading sets and clears the paragraph background', () => {
    const e = makeEditor('<p>a</p>');
    exec(e, 'paragraphShading', { value: '#eff6ff' });
    expect(e.state.doc.child(0).attrs.shading).toBe('#EFF6FF');
    exec(e, 'paragraphShading', { value: null });
    expect(e.getHTML()).toBe('<p>a</p>');
  });
});

describe('changeCase', () => {
  it.each([
    ['sentence', 'bONJOUR le MONDE. eT toi ?', '', 'Bonjour le monde. Et toi ?'],
    ['lower', 'ÉCOLE Été', '', 'école été'],
    ['upper', 'été à l’école', '', 'ÉTÉ À L’ÉCOLE'],
    ['title', "l'arbre du jardin-public", '', "L'arbre Du Jardin-Public"],
    // A run inside a word does not start a word; a run after a full stop starts a sentence.
    ['title', 'ISON', 'MA', 'ison'],
    ['sentence', 'SUITE', 'Fin. ', 'Suite'],
  ] as const)('%s of %s', (mode, text, before, expected) => {
    expect(changeCase(text, mode, before)).toBe(expected);
  });

  it('applies to the selection across formatted runs and keeps the marks', () => {
    const e = makeEditor('<p>le <strong>GRAND</strong> chat</p>');
    e.commands.selectAll();
    exec(e, 'changeCase', { mode: 'title' });
    expect(e.getHTML()).toBe('<p>Le <strong>Grand</strong> Chat</p>');
  });

  it('without a selection changes the word at the caret', () => {
    const e = makeEditor('<p>un deux trois</p>');
    select(e, 'eu');
    e.commands.setTextSelection(e.state.selection.from);
    exec(e, 'changeCase', { mode: 'upper' });
    expect(e.getText()).toBe('un DEUX trois');
  });
});

describe('insertion', () => {
  it('insertPageBreak cuts the paragraph at the caret', () => {
    const e = makeEditor('<p>avant après</p>');
    select(e, ' après');
    e.commands.setTextSelection(e.state.selection.from);
    exec(e, 'insertPageBreak');
    expect(e.getHTML()).toBe('<p>avant</p><p style="page-break-before: always;"> après</p>');
  });

  it('insertPageBreak in a list adds a new paragraph after the list', () => {
    const e = makeEditor('<ul><li><p>un</p></li></ul>');
    select(e, 'un');
    e.commands.setTextSelection(e.state.selection.to);
    exec(e, 'insertPageBreak');
    expect(e.getHTML()).toBe('<ul><li><p>un</p></li></ul><p style="page-break-before: always;"></p>');
  });

  it('insertText inserts text literally, never markup', () => {
    const e = makeEditor('<p>a</p>');
    e.commands.setTextSelection(2);
    exec(e, 'insertText', { text: '<b>x</b> & 15/12/2026' });
    expect(e.getText()).toBe('a<b>x</b> & 15/12/2026');
    expect(e.getHTML()).not.toContain('<b>');
  });

  it('insertLink with a text inserts a linked text; without a selection or text the address', () => {
    const e = makeEditor('<p>a</p>');
    e.commands.setTextSelection(2);
    exec(e, 'insertLink', { href: 'https://orvel.example/x', text: 'site' });
    expect(e.getHTML()).toBe('<p>a<a href="https://orvel.example/x">site</a></p>');
    // Typing after the link does not extend it.
    exec(e, 'insertText', { text: '!' });
    expect(e.getHTML()).toBe('<p>a<a href="https://orvel.example/x">site</a>!</p>');
    exec(e, 'insertLink', { href: 'mailto:a@b.example' });
    expect(e.getHTML()).toContain('<a href="mailto:a@b.example">mailto:a@b.example</a>');
  });

  it('insertLink on a selection links it; removeLink unlinks the whole link', () => {
    const e = makeEditor('<p>un deux</p>');
    select(e, 'deux');
    exec(e, 'insertLink', { href: 'https://x.example' });
    expect(editorState(e, FONT).link).toBe('https://x.example');
    select(e, 'eu');
    e.commands.setTextSelection(e.state.selection.from);
    exec(e, 'removeLink');
    expect(e.getHTML()).toBe('<p>un deux</p>');
  });

  it('insertHorizontalRule', () => {
    const e = makeEditor('<p>a</p>');
    exec(e, 'insertHorizontalRule');
    expect(e.getHTML()).toContain('<hr>');
  });
});

describe('tables', () => {
  function table(e: ReturnType<typeof makeEditor>) {
    let t: { rows: number; cols: number; attrs: Record<string, unknown> } | null = null;
    e.state.doc.descendants((n) => {
      if (n.type.name === 'table' && !t) {
        t = { rows: n.childCount, cols: n.child(0).childCount, attrs: n.attrs };
      }
    });
    return t!;
  }

  it('insert, rows, columns, header, borders, delete', () => {
    const e = makeEditor('<p>a</p>');
    exec(e, 'insertTable', { rows: 3, cols: 5 });
    expect(table(e)).toMatchObject({ rows: 3, cols: 5 });
    exec(e, 'addRowAfter');
    exec(e, 'addColumnBefore');
    expect(table(e)).toMatchObject({ rows: 4, cols: 6 });
    exec(e, 'deleteRow');
    exec(e, 'deleteColumn');
    expect(table(e)).toMatchObject({ rows: 3, cols: 5 });
    exec(e, 'toggleHeaderRow');
    expect(e.getHTML()).toContain('<th');
    exec(e, 'tableBorders', { on: false });
    expect(table(e).attrs.borders).toBe(false);
    exec(e, 'cellColor', { value: '#FEF3C7' });
    expect(e.getHTML()).toContain('data-ov-bg="#FEF3C7"');
    expect(editorState(e, FONT).inTable).toBe(true);
    exec(e, 'deleteTable');
    expect(e.getHTML()).not.toContain('<table');
  });

  it('merge and split cells', () => {
    const e = makeEditor('<table><tbody><tr><td><p>a</p></td><td><p>b</p></td></tr></tbody></table>');
    const cells: number[] = [];
    e.state.doc.descendants((n, pos) => {
      if (n.type.name === 'tableCell') cells.push(pos);
    });
    e.commands.setCellSelection({ anchorCell: cells[0], headCell: cells[1] });
    exec(e, 'mergeCells');
    expect(e.getHTML()).toContain('colspan="2"');
    exec(e, 'splitCell');
    expect(e.getHTML()).not.toContain('colspan');
  });

  it('sizes are bounded', () => {
    const e = makeEditor('<p>a</p>');
    exec(e, 'insertTable', { rows: 0, cols: 500 });
    expect(table(e)).toMatchObject({ rows: 1, cols: 63 });
  });
});

describe('undo and redo', () => {
  it('undo reverts the last command; the state says what can be undone', () => {
    const e = makeEditor('<p>a</p>');
    e.commands.selectAll();
    exec(e, 'bold');
    expect(editorState(e, FONT).canUndo).toBe(true);
    exec(e, 'undo');
    expect(e.getHTML()).toBe('<p>a</p>');
    expect(editorState(e, FONT).canRedo).toBe(true);
    exec(e, 'redo');
    expect(e.getHTML()).toBe('<p><strong>a</strong></p>');
  });
});
