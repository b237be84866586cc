import { Editor } from '@tiptap/core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import type { Layout, PageGeometry } from '../src/layout/paginate';
import { Paginator, createPagination } from '../src/plugins/pagination';
import { documentExtensions } from '../src/schema/extensions';
import { destroyAfterAll } from './helpers';

// jsdom has no layout: blocks get a height from their text (20 px a line of 50 characters),
// table rows 20 px each, so the plugin's measuring, caching and spacers can be checked.
const LINE = 20;
const lines = (el: Element) => Math.max(1, Math.ceil((el.textContent ?? '').length / 50));
const original = HTMLElement.prototype.getBoundingClientRect;

beforeAll(() => {
  HTMLElement.prototype.getBoundingClientRect = function rect(this: HTMLElement) {
    const r = (top: number, height: number) => ({ top, bottom: top + height, height, left: 0, right: 100, width: 100, x: 0, y: top, toJSON() {} }) as DOMRect;
    // Rows as tall as their text (one line each unless long), stacked without gaps.
    const rowHeight = (el: Element) => (el.tagName === 'TR' ? lines(el) * LINE : LINE);
    if (this.tagName === 'TR' || this.tagName === 'LI') {
      const rows = Array.from(this.parentElement!.children).filter((c) => !c.classList.contains('ov-page-gap'));
      const top = rows.slice(0, rows.indexOf(this)).reduce((t, row) => t + rowHeight(row), 0);
      return r(top, rowHeight(this));
    }
    if (this.tagName === 'UL' || this.tagName === 'OL') {
      return r(0, this.querySelectorAll(':scope > li').length * LINE);
    }
    if (this.classList.contains('tableWrapper')) {
      const rows = Array.from(this.querySelectorAll('tr:not(.ov-page-gap)'));
      return r(0, rows.reduce((t, row) => t + rowHeight(row), 0));
    }
    return r(0, lines(this) * LINE);
  };
});
afterAll(() => {
  HTMLElement.prototype.getBoundingClientRect = original;
});

// 200 px sheets with 20 px margins: 160 px (8 lines) of text; 20 px gaps.
const G: PageGeometry = { pageHeight: 200, marginTop: 20, marginBottom: 20, gap: 20 };

function setup(html: string, spacers = true) {
  const layouts: Layout[] = [];
  const host = {
    spacers,
    geometry: () => G,
    zoom: () => 1,
    showSpacers: () => host.spacers,
    onLayout: (l: Layout) => layouts.push(l),
  };
  const paginator = new Paginator(host);
  const element = document.createElement('div');
  document.body.append(element);
  const editor = destroyAfterAll(new Editor({
    element, extensions: [...documentExtensions(), createPagination(paginator)], content: html,
  }));
  const gaps = () => Array.from(element.querySelectorAll<HTMLElement>('.ov-page-gap'))
    .map((g) => `${g.tagName.toLowerCase()}:${g.style.height}`);
  const settle = async () => {
    paginator.schedule();
    await Promise.resolve();
    await Promise.resolve();
    paginator.run();
  };
  return { editor, paginator, layouts, gaps, settle, host };
}

const paras = (n: number, text = 'x') => Array.from({ length: n }, (_, i) => `<p>${text}${i}</p>`).join('');

describe('pagination plugin', () => {
  it('pushes the first block of each sheet down by the rest of the sheet and the gap', async () => {
    const t = setup(paras(20));
    await t.settle();
    expect(t.paginator.current()!.pages).toBe(3);
    // 8 lines fill 160 px exactly: the next sheet starts 20 + 20 + 20 px further.
    expect(t.gaps()).toEqual(['div:60px', 'div:60px']);
    expect(t.paginator.pageOfBlock(7)).toBe(0);
    expect(t.paginator.pageOfBlock(8)).toBe(1);
  });

  it('an edit that adds a line moves the following breaks, and only what follows is measured', async () => {
    const t = setup(paras(20));
    await t.settle();
    const measured: string[] = [];
    const spy = HTMLElement.prototype.getBoundingClientRect;
    HTMLElement.prototype.getBoundingClientRect = function rect(this: HTMLElement) {
      measured.push(this.textContent ?? '');
      return spy.call(this);
    };
    try {
      t.editor.commands.insertContentAt(3, 'y'.repeat(60));
      await t.settle();
    } finally {
      HTMLElement.prototype.getBoundingClientRect = spy;
    }
    expect(measured).toEqual([`x0${'y'.repeat(60)}`]);
    // 2 + 6 lines on the first sheet, then 8, then the last 6.
    expect(t.paginator.pageOfBlock(6)).toBe(0);
    expect(t.paginator.pageOfBlock(7)).toBe(1);
    expect(t.gaps()).toEqual(['div:60px', 'div:60px']);
    expect(t.paginator.current()!.pages).toBe(3);
  });

  it('page breaks in the document start a sheet', async () => {
    const t = setup('<p>a</p><p style="page-break-before: always">b</p><p>c</p>');
    await t.settle();
    // 1 line used: 140 px of text left + 20 + 20 + 20.
    expect(t.gaps()).toEqual(['div:200px']);
    expect(t.paginator.current()!.pages).toBe(2);
  });

  it('a long table breaks between rows with a gap row', async () => {
    const rows = Array.from({ length: 12 }, (_, i) => `<tr><td><p>r${i}</p></td></tr>`).join('');
    const t = setup(`<p>a</p><p>b</p><table><tbody>${rows}</tbody></table><p>fin</p>`);
    await t.settle();
    // Rows 0-5 fit under the two paragraphs; row 6 starts sheet 2 inside the table.
    expect(t.gaps()).toEqual(['tr:60px']);
    const table = t.editor.view.dom.querySelector('tbody')!;
    const gapRow = table.querySelector('tr.ov-page-gap')!;
    expect(gapRow.nextElementSibling!.textContent).toBe('r6');
    expect(t.paginator.current()!.pages).toBe(2);
    // The text stays whole.
    expect(t.editor.getText()).toContain('r11');
    expect(t.editor.getHTML()).not.toContain('ov-page-gap');
  });

  it('a header row comes back above the rows that start a new sheet, as a read-only copy', async () => {
    const rows = Array.from({ length: 12 }, (_, i) => `<tr><td><p>r${i}</p></td><td><p>s${i}</p></td></tr>`).join('');
    const head = '<tr><th><p>Nom</p></th><th><p>Valeur</p></th></tr>';
    const t = setup(`<p>a</p><p>b</p><table><tbody>${head}${rows}</tbody></table>`);
    await t.settle();
    // Header and r0-r4 fill sheet 1; r5 starts sheet 2 at 220, below a 20 px header copy.
    const gap = t.editor.view.dom.querySelector<HTMLElement>('tr.ov-page-gap')!;
    expect(gap.classList.contains('ov-head-repeat')).toBe(true);
    expect(gap.nextElementSibling!.textContent).toBe('r5s5');
    const cells = Array.from(gap.children) as HTMLElement[];
    expect(cells.map((c) => c.textContent)).toEqual(['Nom', 'Valeur']);
    expect(cells.map((c) => (c.firstElementChild as HTMLElement).style.height)).toEqual(['60px', '60px']);
    expect(cells.map((c) => (c.lastElementChild as HTMLElement).style.height)).toEqual(['20px', '20px']);
    expect(gap.contentEditable).toBe('false');
    // r5-r11 (140 px) fill sheet 2 under the copy: two sheets, and the document is unchanged.
    expect(t.paginator.current()!.pages).toBe(2);
    expect(t.editor.getHTML().match(/Nom/g)).toHaveLength(1);
    // Editing the header redraws its copy.
    t.editor.commands.insertContentAt(t.editor.state.doc.child(0).nodeSize * 2 + 5, 'X');
    await t.settle();
    const copy = t.editor.view.dom.querySelector('tr.ov-head-repeat')!;
    expect(copy.textContent).toBe(t.editor.view.dom.querySelector('th')!.textContent + 'Valeur');
  });

  it('a table row taller than a sheet starts a sheet, runs on, and the next row follows it', async () => {
    // Rows: r0 and r1 of one line, then 12 lines (240 px, more than the 160 px of text), then r3.
    const tall = 'z'.repeat(50 * 12);
    const rows = ['r0', 'r1', tall, 'r3'].map((t) => `<tr><td><p>${t}</p></td></tr>`).join('');
    const t = setup(`<p>a</p><table><tbody>${rows}</tbody></table><p>fin</p>`);
    await t.settle();
    // 60 px used on sheet 1: the tall row starts sheet 2 (100 px of text left + 20 + 20 + 20).
    expect(t.gaps()).toEqual(['tr:160px']);
    const gapRow = t.editor.view.dom.querySelector('tr.ov-page-gap')!;
    expect(gapRow.nextElementSibling!.textContent).toBe(tall);
    // From 220 to 460: over sheet 2's foot and the gap into sheet 3's text (440..600), where r3
    // and the paragraph after the table go on below it.
    expect(t.paginator.pageOfBlock(1, 2)).toBe(1);
    expect(t.paginator.pageOfBlock(1, 3)).toBe(2);
    expect(t.paginator.pageOfBlock(2)).toBe(2);
    expect(t.paginator.current()!.pages).toBe(3);
    expect(t.editor.getText()).toContain('r3');
  });

  it('a long list breaks between items', async () => {
    const items = Array.from({ length: 12 }, (_, i) => `<li><p>i${i}</p></li>`).join('');
    const t = setup(`<p>a</p><p>b</p><ol>${items}</ol>`);
    await t.settle();
    expect(t.gaps()).toEqual(['div:60px']);
    const gap = t.editor.view.dom.querySelector('ol > .ov-page-gap')!;
    expect(gap.nextElementSibling!.textContent).toBe('i6');
    expect(t.paginator.pageOfBlock(2)).toBe(0);
    expect(t.paginator.pageOfBlock(2, 5)).toBe(0);
    expect(t.paginator.pageOfBlock(2, 6)).toBe(1);
    expect(t.paginator.current()!.pages).toBe(2);
  });

  it('a block taller than a sheet takes its own sheets and ends the walk', async () => {
    const t = setup(`<p>a</p><p>${'z'.repeat(50 * 20)}</p><p>b</p>`);
    await t.settle();
    // 20 lines (400 px) from the top of sheet 2: over sheets 2, 3 and into 4.
    expect(t.paginator.current()!.pages).toBe(4);
    expect(t.paginator.pageOfBlock(1)).toBe(1);
    expect(t.paginator.pageOfBlock(2)).toBe(3);
  });

  it('without sheets (reading mode) the pages are still counted but no spacer is drawn', async () => {
    const t = setup(paras(20), false);
    await t.settle();
    expect(t.gaps()).toEqual([]);
    expect(t.paginator.current()!.pages).toBe(3);
  });

  it('switching the sheets off and on removes and restores the spacers', async () => {
    const t = setup(paras(20));
    await t.settle();
    t.host.spacers = false;
    t.paginator.showSpacersChanged();
    await t.settle();
    expect(t.gaps()).toEqual([]);
    t.host.spacers = true;
    t.paginator.showSpacersChanged();
    await t.settle();
    expect(t.gaps()).toEqual(['div:60px', 'div:60px']);
  });

  it('an edit that keeps the heights leaves the later spacers as they were', async () => {
    const t = setup(paras(30));
    await t.settle();
    const before = Array.from(t.editor.view.dom.querySelectorAll('.ov-page-gap'));
    t.editor.commands.insertContentAt(3, 'y');
    await t.settle();
    const after = Array.from(t.editor.view.dom.querySelectorAll('.ov-page-gap'));
    expect(after).toHaveLength(3);
    // The very same widget elements: nothing after the edit was redrawn.
    after.forEach((el, i) => expect(el).toBe(before[i]));
    // Deleting a whole sheet's worth of blocks moves every later gap.
    t.editor.commands.deleteRange({ from: 0, to: t.editor.state.doc.child(0).nodeSize * 8 });
    await t.settle();
    expect(t.gaps()).toEqual(['div:60px', 'div:60px']);
    expect(t.paginator.current()!.pages).toBe(3);
  });

  it('a picture that finishes loading is measured again', async () => {
    const t = setup(paras(3));
    await t.settle();
    const before = t.layouts.length;
    t.paginator.invalidateAt(1);
    await t.settle();
    expect(t.layouts.length).toBe(before + 1);
  });
});
