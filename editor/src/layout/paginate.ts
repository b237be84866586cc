// Pure page arithmetic: where each top-level block lands, given its measured height.
// Coordinates are CSS pixels from the top of the first sheet's text area; sheet i's text area
// runs from i * pitch to i * pitch + contentHeight.

export const PX_PER_MM = 96 / 25.4;

export interface PageGeometry {
  pageHeight: number;
  marginTop: number;
  marginBottom: number;
  gap: number;
}

export interface BlockInput {
  height: number;
  breakBefore: boolean;
  // A heading stays on the sheet of what follows it.
  keepWithNext?: boolean;
  // Room above the block when it starts a sheet: a table's header row repeated above a row.
  repeat?: number;
}

// Where the walk stands before a block: the next free y and whether that sheet has text yet.
export interface FlowPoint {
  y: number;
  pageHasContent: boolean;
}

export interface Layout {
  // Indexed by block: the flow point before the block, the space added before it, its sheet.
  before: FlowPoint[];
  spacer: number[];
  page: number[];
  pages: number;
}

export function contentHeight(g: PageGeometry): number {
  const c = g.pageHeight - g.marginTop - g.marginBottom;
  // Absurd margins still leave one pixel of text area, so the walk always moves forward.
  return Number.isFinite(c) && c >= 1 ? c : 1;
}

export function pitch(g: PageGeometry): number {
  return Math.max(1, g.pageHeight) + Math.max(0, g.gap);
}

export function pageOf(y: number, g: PageGeometry): number {
  return Math.max(0, Math.floor(y / pitch(g)));
}

function sane(h: number): number {
  return Number.isFinite(h) && h > 0 ? h : 0;
}

// The blocks at the end that are the same as at the end of the previous layout: from `start` on,
// block k is the previous layout's block k - delta.
export interface UnchangedTail {
  start: number;
  delta: number;
}

// Lays blocks out from index `from` on, reusing the earlier entries of `prev` unchanged. Within
// `tail`, as soon as a block starts where it started before, the rest is the previous layout's.
// A block that does not fit moves to the next sheet unless it already starts a sheet; a block
// taller than a sheet starts a sheet and runs over the following ones, so nothing is lost and
// the walk ends after blocks.length steps whatever the heights.
export function layoutBlocks(
  blocks: readonly BlockInput[], g: PageGeometry, prev?: Layout, from = 0, tail?: UnchangedTail,
): Layout {
  const start = prev && from > 0 && from <= prev.before.length ? from : 0;
  const out: Layout = {
    before: prev && start ? prev.before.slice(0, start) : [],
    spacer: prev && start ? prev.spacer.slice(0, start) : [],
    page: prev && start ? prev.page.slice(0, start) : [],
    pages: 1,
  };
  const c = contentHeight(g);
  const p = pitch(g);
  let pt: FlowPoint = { y: 0, pageHasContent: false };
  if (start) {
    // The point after block start-1, from its stored entry and its (unchanged) height.
    const k = start - 1;
    pt = { y: out.before[k].y + out.spacer[k] + sane(blocks[k].height), pageHasContent: true };
  }
  for (let k = start; k < blocks.length; k++) {
    const j = tail && prev && k >= tail.start ? k - tail.delta : -1;
    if (j >= 0 && j < prev!.before.length && Math.abs(prev!.before[j].y - pt.y) < 1e-6
      && prev!.before[j].pageHasContent === pt.pageHasContent) {
      for (let m = j; m < prev!.before.length; m++) {
        out.before.push(prev!.before[m]);
        out.spacer.push(prev!.spacer[m]);
        out.page.push(prev!.page[m]);
      }
      out.pages = prev!.pages;
      return out;
    }
    const h = sane(blocks[k].height);
    let page = pageOf(pt.y, g);
    let top = pt.y;
    let hasContent = pt.pageHasContent;
    const pageTop = page * p;
    const pageBottom = pageTop + c;
    const nextTop = () => (page + 1) * p;
    if (top >= pageBottom - 1e-6 && top > pageTop) {
      // In a bottom margin or a gap after an overflowing block.
      top = nextTop();
      page += 1;
      hasContent = false;
    } else if (blocks[k].breakBefore && k > 0 && hasContent) {
      top = nextTop();
      page += 1;
      hasContent = false;
    } else if (hasContent && top + h > pageBottom + 0.5) {
      top = nextTop();
      page += 1;
      hasContent = false;
    } else if (hasContent && blocks[k].keepWithNext && k + 1 < blocks.length
      && !blocks[k + 1].breakBefore && top + h + sane(blocks[k + 1].height) > pageBottom + 0.5
      && h + sane(blocks[k + 1].height) <= c) {
      top = nextTop();
      page += 1;
      hasContent = false;
    }
    if (top !== pt.y) top += sane(blocks[k].repeat ?? 0);
    out.before.push({ y: pt.y, pageHasContent: pt.pageHasContent });
    out.spacer.push(top - pt.y);
    out.page.push(page);
    pt = { y: top + h, pageHasContent: true };
  }
  const end = pt.y;
  out.pages = blocks.length ? pageOf(Math.max(0, end - 1e-6), g) + 1 : 1;
  return out;
}
