import { describe, expect, it } from 'vitest';

import { contentHeight, layoutBlocks, type BlockInput, type PageGeometry } from '../src/layout/paginate';
import { geometryOf, normalizePage } from '../src/view/pageview';

// A small page: 100 px sheets, 10 px margins (80 px of text), 20 px gaps: pitch 120.
const G: PageGeometry = { pageHeight: 100, marginTop: 10, marginBottom: 10, gap: 20 };
const b = (height: number, breakBefore = false): BlockInput => ({ height, breakBefore });

describe('layoutBlocks', () => {
  const cases: Array<{ name: string; blocks: BlockInput[]; spacer: number[]; page: number[]; pages: number }> = [
    { name: 'empty document', blocks: [], spacer: [], page: [], pages: 1 },
    { name: 'everything fits', blocks: [b(30), b(30), b(20)], spacer: [0, 0, 0], page: [0, 0, 0], pages: 1 },
    // 30 + 30 = 60; the next 30 would end at 90 > 80: it starts the second sheet at 120.
    { name: 'overflow moves the block', blocks: [b(30), b(30), b(30)], spacer: [0, 0, 60], page: [0, 0, 1], pages: 2 },
    { name: 'explicit break', blocks: [b(10), b(10, true), b(10)], spacer: [0, 110, 0], page: [0, 1, 1], pages: 2 },
    { name: 'break on the first block adds no empty sheet', blocks: [b(10, true), b(10)], spacer: [0, 0], page: [0, 0], pages: 1 },
    { name: 'break right after a break', blocks: [b(10), b(0, true), b(10, true)], spacer: [0, 110, 120], page: [0, 1, 2], pages: 3 },
    // 250 px block: starts sheet 2 (y 120), ends at 370 inside sheet 4's text (360..440).
    { name: 'block taller than a sheet', blocks: [b(30), b(250), b(10)], spacer: [0, 90, 0], page: [0, 1, 3], pages: 4 },
    // Ends at 120+90=210, inside sheet 2's bottom margin/gap: the next block starts sheet 3.
    { name: 'overflow into the gap', blocks: [b(10), b(90), b(10)], spacer: [0, 110, 30], page: [0, 1, 2], pages: 3 },
    // Ends at 200, exactly the end of sheet 2's text area: the next block starts sheet 3.
    { name: 'tall first block stays on the first sheet', blocks: [b(200), b(5)], spacer: [0, 40], page: [0, 2], pages: 3 },
    // A row that starts sheet 2 gets its table's 10 px header above it: 120 + 10 - 60.
    { name: 'a repeated header above a row that starts a sheet', blocks: [b(30), b(30), { ...b(30), repeat: 10 }], spacer: [0, 0, 70], page: [0, 0, 1], pages: 2 },
    { name: 'no repeated header on a row that fits', blocks: [b(30), { ...b(30), repeat: 10 }], spacer: [0, 0], page: [0, 0], pages: 1 },
    { name: 'zero and broken heights take no room', blocks: [b(0), b(NaN), b(-5), b(10)], spacer: [0, 0, 0, 0], page: [0, 0, 0, 0], pages: 1 },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const l = layoutBlocks(c.blocks, G);
      expect(l.spacer).toEqual(c.spacer);
      expect(l.page).toEqual(c.page);
      expect(l.pages).toBe(c.pages);
    });
  }

  it('a heading moves with the block that follows it', () => {
    const heading = (h: number): BlockInput => ({ height: h, breakBefore: false, keepWithNext: true });
    // 60 px used; heading 10 fits (70) but the 30 px paragraph after it would not (100 > 80).
    expect(layoutBlocks([b(60), heading(10), b(30)], G).page).toEqual([0, 1, 1]);
    // Room for both: nothing moves.
    expect(layoutBlocks([b(40), heading(10), b(30)], G).page).toEqual([0, 0, 0]);
    // Heading and paragraph together taller than a sheet: the heading stays, the walk goes on.
    expect(layoutBlocks([b(60), heading(10), b(500)], G).page).toEqual([0, 0, 1]);
  });

  it('ends on any heights, however large, with every block placed', () => {
    const blocks = [b(1e9), b(1e7, true), b(Infinity), b(5), b(1e6)];
    const l = layoutBlocks(blocks, G);
    expect(l.page).toHaveLength(blocks.length);
    expect(l.page.every((p, i) => i === 0 || p >= l.page[i - 1])).toBe(true);
    expect(Number.isFinite(l.pages)).toBe(true);
  });

  it('a page without room for text still moves forward', () => {
    const bad: PageGeometry = { pageHeight: 100, marginTop: 80, marginBottom: 80, gap: 0 };
    expect(contentHeight(bad)).toBe(1);
    const l = layoutBlocks([b(10), b(10), b(10)], bad);
    expect(l.page).toEqual([0, 1, 2]);
  });

  it('relaying out from a changed block gives the same result as from the start', () => {
    let seed = 7;
    const rnd = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    const blocks = Array.from({ length: 400 }, () => b(Math.floor(rnd() * 70), rnd() < 0.03));
    const g = geometryOf(normalizePage({}));
    const before = layoutBlocks(blocks, { ...g, pageHeight: 400, marginTop: 40, marginBottom: 40 });
    for (const k of [0, 1, 57, 200, 399]) {
      const edited = blocks.slice();
      edited[k] = b(edited[k].height + 45, edited[k].breakBefore);
      const geo = { ...g, pageHeight: 400, marginTop: 40, marginBottom: 40 };
      const full = layoutBlocks(edited, geo);
      const partial = layoutBlocks(edited, geo, before, k);
      expect(partial).toEqual(full);
    }
    // Edits that insert, remove or resize blocks, laid out again from the edit with the untouched
    // blocks after it named as the tail: the walk stops once it meets the previous one.
    const geo0 = { ...g, pageHeight: 400, marginTop: 40, marginBottom: 40 };
    const edits: Array<[string, number, number, BlockInput[]]> = [
      ['one block grows a little', 120, 1, [b(blocks[120].height + 3)]],
      ['one block grows by a sheet', 120, 1, [b(blocks[120].height + 330)]],
      ['one block shrinks', 57, 1, [b(0)]],
      ['blocks inserted', 10, 0, [b(30), b(30, true), b(5)]],
      ['blocks removed', 200, 7, []],
      ['the last block changes', 399, 1, [b(60)]],
    ];
    for (const [name, at, removed, inserted] of edits) {
      const edited = [...blocks.slice(0, at), ...inserted, ...blocks.slice(at + removed)];
      const tail = { start: at + inserted.length, delta: inserted.length - removed };
      expect(layoutBlocks(edited, geo0, before, at, tail), name).toEqual(layoutBlocks(edited, geo0));
    }
    // Blocks removed at the end: the stored entries past the end are dropped.
    const shorter = blocks.slice(0, 300);
    const geo = { ...g, pageHeight: 400, marginTop: 40, marginBottom: 40 };
    expect(layoutBlocks(shorter, geo, before, 300)).toEqual(layoutBlocks(shorter, geo));
  });
});

describe('normalizePage', () => {
  it.each([
    ['defaults for a missing record', {}, { widthMm: 210, heightMm: 297, marginTopMm: 25, marginBottomMm: 25 }],
    ['A5 landscape as sent', { widthMm: 210, heightMm: 148, marginTopMm: 20, marginRightMm: 20, marginBottomMm: 20, marginLeftMm: 20 },
      { widthMm: 210, heightMm: 148, marginTopMm: 20, marginBottomMm: 20 }],
    ['text values fall back', { widthMm: '210', heightMm: null }, { widthMm: 210, heightMm: 297 }],
    ['margins larger than the page leave 10 mm of text', { heightMm: 100, marginTopMm: 90, marginBottomMm: 90 },
      { heightMm: 100, marginTopMm: 45, marginBottomMm: 45 }],
  ] as const)('%s', (_name, input, expected) => {
    expect(normalizePage(input as never)).toMatchObject(expected);
  });
});
