import { Extension } from '@tiptap/core';
import { DOMSerializer, type Node as PMNode } from '@tiptap/pm/model';
import { Plugin, PluginKey, type EditorState } from '@tiptap/pm/state';
import { Decoration, DecorationSet, type EditorView } from '@tiptap/pm/view';

import {
  layoutBlocks, type BlockInput, type Layout, type PageGeometry, type UnchangedTail,
} from '../layout/paginate';

// Page flow: after each change, measure the top-level blocks from the first changed one on,
// lay them out on sheets and push a block to the next sheet with a spacer widget before it.
// Heights are cached per node (unchanged nodes are shared between document versions), the
// spacers live in plugin state and are mapped through edits, and only the spacers from the
// first changed block on are replaced.

export interface PaginationHost {
  geometry(): PageGeometry;
  zoom(): number;
  showSpacers(): boolean;
  onLayout(layout: Layout, view: EditorView): void;
}

interface PagState {
  deco: DecorationSet;
}

export const paginationKey = new PluginKey<PagState>('ovPagination');

// How many top-level blocks at the end of `b` are the very nodes that end `a`.
export function unchangedTail(a: PMNode, b: PMNode): number {
  let n = 0;
  while (n < a.childCount && n < b.childCount
    && a.child(a.childCount - 1 - n) === b.child(b.childCount - 1 - n)) n++;
  return n;
}

export function firstChangedBlock(a: PMNode, b: PMNode): number {
  const pos = a.content.findDiffStart(b.content);
  if (pos == null) return Infinity;
  if (pos >= b.content.size) return b.childCount;
  return b.resolve(pos).index(0);
}

type UnitKind = 'block' | 'row' | 'item' | 'line';

// A gap widget and the key it was made with: equal keys draw the same gap.
interface Gap {
  widget: Decoration;
  key: string;
}

function spacerWidget(pos: number, height: number, page: number, kind: UnitKind): Gap {
  const key = `ovgap:${kind}:${page}:${height.toFixed(2)}`;
  const widget = Decoration.widget(pos, () => {
    // Between table rows only a row may stand: a cell-less gap row cuts the table in two. Inside
    // a paragraph a block-level span starts the next sheet at a line start.
    const tag = kind === 'row' ? 'tr' : kind === 'line' ? 'span' : 'div';
    const d = document.createElement(tag);
    d.className = kind === 'line' ? 'ov-page-gap ov-line-gap' : 'ov-page-gap';
    d.contentEditable = 'false';
    d.style.height = `${height}px`;
    return d;
  }, { side: -1, key, ignoreSelection: true });
  return { widget, key };
}

// Stable ids of header rows: a gap that repeats a header is redrawn when the header changes.
const headerIds = new WeakMap<PMNode, number>();
let nextHeaderId = 1;

function headerId(row: PMNode): number {
  let id = headerIds.get(row);
  if (id === undefined) headerIds.set(row, id = nextHeaderId++);
  return id;
}

// A table's first row when every cell of it is a header cell: it is repeated on each sheet the
// table runs onto.
export function headerRowOf(table: PMNode): PMNode | null {
  if (table.type.name !== 'table' || table.childCount < 2) return null;
  const row = table.child(0);
  let all = row.childCount > 0;
  row.forEach((cell) => {
    if (cell.type.name !== 'tableHeader') all = false;
  });
  return all ? row : null;
}

// The gap row before the first row of a table on a new sheet: the rest of the sheet and the gap
// above, a read-only copy of the header row below, each cell in its own column.
function headerGapWidget(
  pos: number, height: number, page: number, header: PMNode, repeat: number,
): Gap {
  const key = `ovgap:head:${page}:${height.toFixed(2)}:${repeat.toFixed(2)}:${headerId(header)}`;
  const widget = Decoration.widget(pos, (view) => {
    const serializer = DOMSerializer.fromSchema(view.state.schema);
    const tr = document.createElement('tr');
    tr.className = 'ov-page-gap ov-head-repeat';
    tr.contentEditable = 'false';
    header.forEach((cell) => {
      const th = document.createElement('th');
      const span = Number(cell.attrs.colspan) || 1;
      if (span > 1) th.colSpan = span;
      const fill = document.createElement('div');
      fill.style.height = `${Math.max(0, height - repeat)}px`;
      const copy = document.createElement('div');
      copy.className = 'ov-head-copy';
      copy.style.height = `${repeat}px`;
      if (typeof cell.attrs.background === 'string') copy.style.backgroundColor = cell.attrs.background;
      copy.append(serializer.serializeFragment(cell.content));
      th.append(fill, copy);
      tr.append(th);
    });
    return tr;
  }, { side: -1, key, ignoreSelection: true });
  return { widget, key };
}

// Tables break between rows, lists between items, quotes between paragraphs: each child of such
// a block is a unit of the layout; any other block is one unit.
const SPLIT_BLOCKS = new Set(['table', 'bulletList', 'orderedList', 'blockquote']);

// The DOM elements of a split block's children, in order, without gap widgets.
function childElements(el: HTMLElement, node: PMNode): Element[] {
  const parent = node.type.name === 'table' ? el.querySelector('tbody') : el;
  if (!parent) return [];
  return Array.from(parent.children).filter((c) => !c.classList.contains('ov-page-gap')
    && !c.classList.contains('ProseMirror-widget') && c.tagName !== 'COLGROUP');
}

interface Units {
  inputs: BlockInput[];
  // Widget position of the unit; for a line, the position of its paragraph.
  pos: number[];
  kind: UnitKind[];
  line: number[];
  firstOfBlock: number[];
}

interface BlockUnits {
  // The heights these units were made from.
  hs: number[];
  inputs: BlockInput[];
  // Widget position of each unit from the block's own position.
  offs: number[];
  kind: UnitKind[];
  line: number[];
}

interface LineBox {
  top: number;
  bottom: number;
}

// Paragraphs shorter than this move whole to the next sheet, as a word processor keeps two
// lines together at the foot of a page.
const MIN_SPLIT_HEIGHT = 48;

// The line boxes of a text block from its text and in-flow pictures, top to bottom; a floated
// picture merges the lines beside it into one. Gap widgets hold no text and are not lines.
// The text of a note's open box stands over the flow: none of its lines are the block's.
function overlayText(el: HTMLElement): (n: Node) => boolean {
  const boxes = Array.from(el.querySelectorAll('.ov-footnote-box'));
  return (n) => boxes.some((b) => b.contains(n));
}

export function lineBoxes(el: HTMLElement): LineBox[] {
  const rects: DOMRect[] = [];
  const range = document.createRange();
  // Environments without layout (tests) have no line boxes.
  if (typeof range.getClientRects !== 'function') return [];
  const inOverlay = overlayText(el);
  const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    if (n.nodeType === Node.TEXT_NODE) {
      if (!n.nodeValue || inOverlay(n)) continue;
      range.selectNodeContents(n);
      rects.push(...Array.from(range.getClientRects()));
    } else if ((n as Element).tagName === 'IMG') {
      const wrap = (n as Element).getAttribute('data-ov-wrap');
      if (wrap !== 'front' && wrap !== 'behind') rects.push((n as Element).getBoundingClientRect());
    }
  }
  rects.sort((a, b) => a.top - b.top);
  const lines: LineBox[] = [];
  for (const r of rects) {
    if (r.height <= 0) continue;
    const last = lines[lines.length - 1];
    if (!last || r.top >= last.bottom - 1) lines.push({ top: r.top, bottom: r.bottom });
    else last.bottom = Math.max(last.bottom, r.bottom);
  }
  return lines;
}

// The document position where line `line` of the text block at `blockPos` starts (works off
// screen, unlike hit testing). Plain text is searched in the DOM: the text node that reaches the
// line, then the offset by bisection on its characters' boxes. With pictures among the text,
// positions are bisected through the view instead.
export function lineStart(view: EditorView, blockPos: number, line: number): number | null {
  const node = view.state.doc.nodeAt(blockPos);
  const el = view.nodeDOM(blockPos);
  if (!node || !(el instanceof HTMLElement)) return null;
  const lines = lineBoxes(el);
  const target = lines[line];
  if (!target) return null;
  const inside = (pos: number | null) => (pos !== null && pos > blockPos + 1
    && pos < blockPos + node.nodeSize - 1 ? pos : null);
  if (!el.querySelector('img')) {
    const range = document.createRange();
    const topOf = (t: Text, offset: number) => {
      range.setStart(t, offset);
      range.setEnd(t, offset + 1);
      const rects = range.getClientRects();
      return rects.length ? rects[rects.length - 1].top : -Infinity;
    };
    const inOverlay = overlayText(el);
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      const t = n as Text;
      const len = t.data.length;
      if (!len || inOverlay(t) || topOf(t, len - 1) < target.top - 1) continue;
      let lo = 0;
      let hi = len - 1;
      while (lo < hi) {
        const mid = (lo + hi) >> 1;
        if (topOf(t, mid) >= target.top - 1) hi = mid;
        else lo = mid + 1;
      }
      try {
        return inside(view.posAtDOM(t, lo));
      } catch {
        return null;
      }
    }
    return null;
  }
  let lo = blockPos + 1;
  let hi = blockPos + node.nodeSize - 1;
  const topAt = (pos: number) => {
    try {
      return view.coordsAtPos(pos, 1).top;
    } catch {
      return -Infinity;
    }
  };
  // First position whose character sits on the target line or below it.
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (topAt(mid) >= target.top - 1) hi = mid;
    else lo = mid + 1;
  }
  return inside(lo);
}

// The first unit from which the new layout repeats the previous one over untouched blocks at the
// end of the document (same spacers, same sheets); their mapped spacers can stay.
export function unchangedUnitsFrom(
  prevUnits: Units, prev: Layout, units: Units, next: Layout, tailBlocks: number, from: number,
): number {
  const n = units.inputs.length;
  const delta = n - prevUnits.inputs.length;
  const blocks = units.firstOfBlock.length;
  if (tailBlocks <= 0 || tailBlocks === Infinity && delta !== 0) return n;
  const firstTailBlock = Math.max(0, blocks - Math.min(tailBlocks, blocks));
  const tailStart = firstTailBlock < blocks ? units.firstOfBlock[firstTailBlock] : n;
  let k = n;
  while (k > Math.max(from, tailStart)) {
    const i = k - 1;
    const j = i - delta;
    if (j < 0 || Math.abs(next.spacer[i] - prev.spacer[j]) > 0.01 || next.page[i] !== prev.page[j]) break;
    k = i;
  }
  // Whole blocks only: a paragraph's line gaps are replaced together.
  while (k < n && units.kind[k] !== 'block') k++;
  return k;
}

// Where the untouched blocks at the end start among the units, and how far they moved.
function tailOf(prevUnits: Units, units: Units, tailBlocks: number): UnchangedTail | undefined {
  const blocks = units.firstOfBlock.length;
  const delta = units.inputs.length - prevUnits.inputs.length;
  // Nothing changed at all only when the block count is the same.
  if (tailBlocks <= 0 || tailBlocks === Infinity && blocks !== prevUnits.firstOfBlock.length) return undefined;
  const first = blocks - Math.min(tailBlocks, blocks);
  return { start: first < blocks ? units.firstOfBlock[first] : units.inputs.length, delta };
}

export class Paginator {
  private heights = new WeakMap<PMNode, number[]>();
  private blockUnits = new WeakMap<PMNode, BlockUnits>();
  private layout: Layout | null = null;
  private dirtyFrom = 0;
  // Blocks at the end untouched since the last layout: their spacers may be kept as mapped.
  private tailSame = 0;
  private scheduled = false;
  private view: EditorView | null = null;

  constructor(private readonly host: PaginationHost) {}

  current(): Layout | null {
    return this.layout;
  }

  attach(view: EditorView): void {
    this.view = view;
    this.schedule();
  }

  detach(): void {
    this.view = null;
  }

  docChanged(prev: PMNode, next: PMNode): void {
    this.dirtyFrom = Math.min(this.dirtyFrom, firstChangedBlock(prev, next));
    this.tailSame = Math.min(this.tailSame, unchangedTail(prev, next));
    this.schedule();
  }

  // Everything measured again: page width, fonts or default font changed.
  invalidateAll(): void {
    this.heights = new WeakMap();
    this.dirtyFrom = 0;
    this.tailSame = 0;
    this.schedule();
  }

  // One block grew or shrank without a document change (a picture finished loading).
  invalidateAt(pos: number): void {
    const view = this.view;
    if (!view) return;
    const doc = view.state.doc;
    const index = doc.resolve(Math.min(Math.max(0, pos), doc.content.size)).index(0);
    const node = index < doc.childCount ? doc.child(index) : null;
    if (node) this.heights.delete(node);
    this.dirtyFrom = Math.min(this.dirtyFrom, index);
    this.tailSame = Math.min(this.tailSame, Math.max(0, doc.childCount - index - 1));
    this.schedule();
  }

  // Runs before the next frame, after ProseMirror has drawn the change.
  schedule(): void {
    if (this.scheduled) return;
    this.scheduled = true;
    queueMicrotask(() => {
      this.scheduled = false;
      this.run();
    });
  }

  // Lays out now if anything is pending; answers whether something was done.
  run(): boolean {
    const view = this.view;
    if (!view || this.dirtyFrom === Infinity) return false;
    const doc = view.state.doc;
    const from = Math.min(this.dirtyFrom, doc.childCount);
    const tailSame = this.tailSame;
    this.dirtyFrom = Infinity;
    this.tailSame = Infinity;
    const positions = new Array<number>(doc.childCount);
    let missing = 0;
    doc.forEach((node, offset, i) => {
      positions[i] = offset;
      if (i >= from && !this.heights.has(node)) missing++;
    });
    if (missing) this.measure(view, doc, positions, from, missing);
    const prevUnits = this.units;
    const units = this.unitsOf(doc, positions, prevUnits, from);
    this.units = units;
    let fromUnit = from < doc.childCount ? units.firstOfBlock[from] : units.inputs.length;
    // A heading's place depends on the block after it.
    while (fromUnit > 0 && units.inputs[fromUnit - 1].keepWithNext) fromUnit--;
    const prev = this.layout;
    const tail = prev && prevUnits ? tailOf(prevUnits, units, tailSame) : undefined;
    const next = layoutBlocks(units.inputs, this.host.geometry(), prev ?? undefined, fromUnit, tail);
    this.layout = next;
    const keepFrom = prev && prevUnits
      ? unchangedUnitsFrom(prevUnits, prev, units, next, tailSame, fromUnit) : units.inputs.length;
    this.applySpacers(view, units, prev, next, fromUnit, keepFrom);
    this.host.onLayout(next, view);
    return true;
  }

  // The sheet (0-based) of a top-level block, or of its child `child` when it is split.
  pageOfBlock(index: number, child = 0): number {
    const units = this.units;
    const first = units?.firstOfBlock[index];
    if (!units || first === undefined) return 0;
    const end = index + 1 < units.firstOfBlock.length ? units.firstOfBlock[index + 1] : units.inputs.length;
    const u = Math.min(first + Math.max(0, child), end - 1);
    return this.layout?.page[u] ?? 0;
  }

  private units: Units | null = null;

  // A block's units, rebuilt only when its node or its measured heights change.
  private blockUnitsOf(node: PMNode): BlockUnits {
    const hs = this.heights.get(node) ?? [0];
    const hit = this.blockUnits.get(node);
    if (hit && hit.hs === hs) return hit;
    const bu: BlockUnits = { hs, inputs: [], offs: [], kind: [], line: [] };
    const breakBefore = !!node.attrs.pageBreakBefore;
    if (SPLIT_BLOCKS.has(node.type.name) && hs.length === node.childCount && node.childCount > 1) {
      const kind: UnitKind = node.type.name === 'table' ? 'row' : 'item';
      // A header row stays with the row after it and comes back above rows on later sheets.
      const header = headerRowOf(node) ? hs[0] : 0;
      node.forEach((_child, childOffset, r) => {
        bu.inputs.push(r === 0
          ? { height: hs[r], breakBefore, keepWithNext: header > 0 }
          : { height: hs[r], breakBefore: false, repeat: header || undefined });
        bu.offs.push(r === 0 ? 0 : 1 + childOffset);
        bu.kind.push(r === 0 ? 'block' : kind);
        bu.line.push(0);
      });
    } else if (node.isTextblock && hs.length > 1) {
      const heading = node.type.name === 'heading';
      hs.forEach((h, k) => {
        // No first line alone at the foot of a sheet, no last line alone at the top of one.
        const keepWithNext = heading || k === 0 || k === hs.length - 2;
        bu.inputs.push({ height: h, breakBefore: k === 0 && breakBefore, keepWithNext });
        bu.offs.push(0);
        bu.kind.push(k === 0 ? 'block' : 'line');
        bu.line.push(k);
      });
    } else {
      const keepWithNext = node.type.name === 'heading';
      bu.inputs.push({ height: hs.reduce((x, y) => x + y, 0), breakBefore, keepWithNext });
      bu.offs.push(0);
      bu.kind.push('block');
      bu.line.push(0);
    }
    this.blockUnits.set(node, bu);
    return bu;
  }

  // The units of the whole document: those of the blocks before `from` are the previous run's
  // (same nodes, same positions), the rest come from the per-block cache.
  private unitsOf(doc: PMNode, positions: number[], prev: Units | null, from: number): Units {
    const keep = prev && from > 0 && from <= prev.firstOfBlock.length
      ? (from < prev.firstOfBlock.length ? prev.firstOfBlock[from] : prev.inputs.length) : 0;
    const units: Units = {
      inputs: prev && keep ? prev.inputs.slice(0, keep) : [],
      pos: prev && keep ? prev.pos.slice(0, keep) : [],
      kind: prev && keep ? prev.kind.slice(0, keep) : [],
      line: prev && keep ? prev.line.slice(0, keep) : [],
      firstOfBlock: prev && keep ? prev.firstOfBlock.slice(0, from) : [],
    };
    for (let i = keep ? from : 0; i < doc.childCount; i++) {
      units.firstOfBlock.push(units.inputs.length);
      const bu = this.blockUnitsOf(doc.child(i));
      for (let r = 0; r < bu.inputs.length; r++) {
        units.inputs.push(bu.inputs[r]);
        units.pos.push(positions[i] + bu.offs[r]);
        units.kind.push(bu.kind[r]);
        units.line.push(bu.line[r]);
      }
    }
    return units;
  }

  private measure(
    view: EditorView, doc: PMNode, positions: number[], from: number, missing: number,
  ): void {
    const zoom = this.host.zoom() || 1;
    // A text block as its lines, measured without the gaps an earlier layout put inside it.
    const textHeights = (el: HTMLElement, box: DOMRect): number[] => {
      const gaps = Array.from(el.querySelectorAll('.ov-line-gap')).map((g) => g.getBoundingClientRect());
      const gapTotal = gaps.reduce((t, g) => t + g.height, 0);
      if (box.height - gapTotal < MIN_SPLIT_HEIGHT * zoom) return [(box.height - gapTotal) / zoom];
      const shift = (y: number) => y - gaps.filter((g) => g.top < y).reduce((t, g) => t + g.height, 0);
      const tops = lineBoxes(el).map((l) => shift(l.top));
      if (tops.length < 2) return [(box.height - gapTotal) / zoom];
      const bottom = box.bottom - gapTotal;
      return tops.map((t, k) => ((k + 1 < tops.length ? tops[k + 1] : bottom) - (k ? t : box.top)) / zoom);
    };
    const heightsOf = (el: Node | null, node: PMNode): number[] => {
      if (!(el instanceof HTMLElement)) return [0];
      const box = el.getBoundingClientRect();
      if (node.isTextblock) return textHeights(el, box);
      if (!SPLIT_BLOCKS.has(node.type.name) || node.childCount < 2) return [box.height / zoom];
      const rows = childElements(el, node);
      if (rows.length !== node.childCount) return [box.height / zoom];
      // Each child from its top to its bottom; the first also takes the space above it, the last
      // the space below (borders, padding). Gap widgets are left out.
      const rects = rows.map((tr) => tr.getBoundingClientRect());
      return rects.map((r, k) => {
        let h = r.height;
        if (k === 0) h += r.top - box.top;
        if (k === rects.length - 1) h += box.bottom - r.bottom;
        return h / zoom;
      });
    };
    if (missing <= 8) {
      for (let i = from; i < doc.childCount; i++) {
        const node = doc.child(i);
        if (!this.heights.has(node)) this.heights.set(node, heightsOf(view.nodeDOM(positions[i]), node));
      }
      return;
    }
    // Many blocks (a load): walk the flow's children once instead of one lookup per block.
    const els: Element[] = [];
    for (const c of Array.from(view.dom.children)) {
      if (c.classList.contains('ov-page-gap') || c.classList.contains('ProseMirror-gapcursor')
        || c.classList.contains('ProseMirror-widget')) continue;
      els.push(c);
    }
    const aligned = els.length === doc.childCount;
    // All reads after all writes: one layout for the whole batch.
    for (let i = from; i < doc.childCount; i++) {
      const node = doc.child(i);
      if (this.heights.has(node)) continue;
      this.heights.set(node, heightsOf(aligned ? els[i] : view.nodeDOM(positions[i]), node));
    }
  }

  // Replaces the spacers of units [from, keepFrom); those after keepFrom are unchanged.
  private applySpacers(
    view: EditorView, units: Units, prev: Layout | null, next: Layout, from: number,
    keepFrom: number,
  ): void {
    const state = paginationKey.getState(view.state);
    if (!state) return;
    const show = this.host.showSpacers();
    const doc = view.state.doc;
    const startPos = from < units.pos.length ? units.pos[from] : doc.content.size;
    const endPos = keepFrom < units.pos.length ? units.pos[keepFrom] : doc.content.size + 1;
    let deco = state.deco;
    // Widgets sit at the start of their unit with side -1: the one of unit keepFrom is kept.
    // find() asks the filter about each decoration in the order it returns them, so the keys
    // collected there line up with the decorations found.
    const foundKeys: string[] = [];
    const found = deco.find(startPos, endPos, (attrs) => {
      const gap = typeof attrs.key === 'string' && attrs.key.startsWith('ovgap:');
      if (gap) foundKeys.push(attrs.key);
      return gap;
    });
    const old = found.filter((d) => d.from < endPos);
    const oldKeys = foundKeys.filter((_, i) => found[i].from < endPos);
    const fresh: Decoration[] = [];
    const freshKeys: string[] = [];
    const add = (gap: Gap) => {
      fresh.push(gap.widget);
      freshKeys.push(gap.key);
    };
    if (show) {
      // The first unit never gets a spacer: it starts at the top of the first sheet.
      for (let i = Math.max(from, 1); i < keepFrom; i++) {
        const h = next.spacer[i];
        if (h <= 0.01) continue;
        const repeat = units.inputs[i].repeat ?? 0;
        const header = units.kind[i] === 'row' && repeat > 0
          ? headerRowOf(doc.resolve(units.pos[i]).parent) : null;
        if (header) {
          add(headerGapWidget(units.pos[i], h, next.page[i], header, repeat));
          continue;
        }
        if (units.kind[i] !== 'line') {
          add(spacerWidget(units.pos[i], h, next.page[i], units.kind[i]));
          continue;
        }
        const at = lineStart(view, units.pos[i], units.line[i]);
        // A line that cannot be found gets its gap before the paragraph: what follows still
        // lands where the layout put it.
        add(at === null ? spacerWidget(units.pos[i], h, next.page[i], 'block')
          : spacerWidget(at, h, next.page[i], 'line'));
      }
    }
    const same = old.length === fresh.length
      && old.every((d, i) => d.from === fresh[i].from && oldKeys[i] === freshKeys[i]);
    if (same && prev) return;
    deco = deco.remove(old).add(doc, fresh);
    view.dispatch(view.state.tr.setMeta(paginationKey, { deco }).setMeta('addToHistory', false));
  }

  showSpacersChanged(): void {
    this.dirtyFrom = 0;
    this.tailSame = 0;
    this.schedule();
  }
}

export function createPagination(paginator: Paginator) {
  return Extension.create({
    name: 'ovPagination',
    addProseMirrorPlugins() {
      return [
        new Plugin<PagState>({
          key: paginationKey,
          state: {
            init: () => ({ deco: DecorationSet.empty }),
            apply(tr, value: PagState, _old: EditorState, _new: EditorState) {
              const meta = tr.getMeta(paginationKey) as PagState | undefined;
              if (meta) return meta;
              return tr.docChanged ? { deco: value.deco.map(tr.mapping, tr.doc) } : value;
            },
          },
          props: {
            decorations(state) {
              return paginationKey.getState(state)?.deco ?? DecorationSet.empty;
            },
          },
          view(view) {
            paginator.attach(view);
            // Pictures decode one after another: their blocks are measured again together.
            const loaded = new Set<HTMLElement>();
            let frame = 0;
            const flush = () => {
              frame = 0;
              for (const img of loaded) {
                if (!img.isConnected) continue;
                try {
                  paginator.invalidateAt(view.posAtDOM(img, 0));
                } catch {
                  paginator.invalidateAll();
                }
              }
              loaded.clear();
            };
            const onLoad = (e: Event) => {
              const t = e.target as HTMLElement;
              if (t.tagName !== 'IMG') return;
              loaded.add(t);
              frame ||= requestAnimationFrame(flush);
            };
            view.dom.addEventListener('load', onLoad, true);
            return {
              update(v, prevState) {
                if (v.state.doc !== prevState.doc) paginator.docChanged(prevState.doc, v.state.doc);
              },
              destroy() {
                cancelAnimationFrame(frame);
                view.dom.removeEventListener('load', onLoad, true);
                paginator.detach();
              },
            };
          },
        }),
      ];
    },
  });
}

