import { Extension } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';
import { Plugin, PluginKey, type Transaction } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';

// A paragraph whose text is all of one size is drawn at that size. Its runs carry the size, but
// the paragraph itself stays at the page's default, and a line is never shorter than its
// paragraph's own font: rows of a table in 8 pt text would stand as far apart as 11 pt lines,
// and a document would take more sheets than in the program it comes from. An empty paragraph
// in a table row whose text is all sized takes the row's largest size, so an empty cell does
// not heighten the row. Only the view changes: the document and its HTML stay as they are.

export const lineSizeKey = new PluginKey<DecorationSet>('ovLineSize');

// The one size of all the text of a text block; undefined when it has no text, null when its
// runs differ or some have no size of their own.
export function uniformSize(block: PMNode): string | null | undefined {
  let size: string | null | undefined;
  block.forEach((child) => {
    if (size === null || !child.isText) return;
    const mark = child.marks.find((m) => m.type.name === 'textStyle');
    const own = (mark?.attrs.fontSize as string | null | undefined) || null;
    if (!own || (size !== undefined && size !== own)) size = null;
    else size = own;
  });
  return size;
}

function sized(pos: number, node: PMNode, size: string): Decoration {
  return Decoration.node(pos, pos + node.nodeSize, { style: `font-size: ${size}` });
}

function parseSize(size: string): number {
  const m = /^([\d.]+)(pt|px)$/.exec(size.trim());
  if (!m) return NaN;
  return m[2] === 'pt' ? parseFloat(m[1]) : (parseFloat(m[1]) * 72) / 96;
}

// The decorations of one top-level block at pos.
function decorateBlock(block: PMNode, pos: number, out: Decoration[]): void {
  const rows: Array<{ node: PMNode; pos: number }> = [];
  const visit = (node: PMNode, at: number) => {
    if (node.type.name === 'tableRow') {
      rows.push({ node, pos: at });
      return false;
    }
    if (node.type.name === 'paragraph') {
      const size = uniformSize(node);
      if (size) out.push(sized(at, node, size));
      return false;
    }
    return !node.isTextblock && !node.isAtom;
  };
  if (visit(block, pos)) block.descendants((node, offset) => visit(node, pos + 1 + offset));

  // Rows of tables inside cells join the list as they are met.
  for (let r = 0; r < rows.length; r++) {
    const row = rows[r];
    const empty: Array<{ node: PMNode; pos: number }> = [];
    let largest: string | null = null;
    let allSized = true;
    row.node.descendants((node, offset) => {
      const at = row.pos + 1 + offset;
      if (node.type.name === 'tableRow') {
        rows.push({ node, pos: at });
        return false;
      }
      if (!node.isTextblock) return !node.isAtom;
      const size = node.type.name === 'paragraph' ? uniformSize(node) : null;
      if (size === undefined) empty.push({ node, pos: at });
      else if (size === null) allSized = false;
      else {
        out.push(sized(at, node, size));
        if (!largest || parseSize(size) > parseSize(largest)) largest = size;
      }
      return false;
    });
    if (allSized && largest && Number.isFinite(parseSize(largest))) {
      for (const e of empty) out.push(sized(e.pos, e.node, largest));
    }
  }
}

export function lineSizes(doc: PMNode): DecorationSet {
  const out: Decoration[] = [];
  doc.forEach((block, offset) => decorateBlock(block, offset, out));
  return DecorationSet.create(doc, out);
}

// Top-level blocks an edit touched, as [from, to) in the new document.
function touchedBlocks(tr: Transaction): Array<[number, number]> {
  const doc = tr.doc;
  const ranges: Array<[number, number]> = [];
  tr.steps.forEach((step, i) => {
    const after = tr.mapping.slice(i + 1);
    step.getMap().forEach((_oldStart, _oldEnd, newStart, newEnd) => {
      ranges.push([after.map(newStart, -1), after.map(newEnd, 1)]);
    });
    // Mark and attribute steps move nothing, so their map is empty: take where they apply.
    const at = step as unknown as { from?: number; to?: number; pos?: number };
    const from = at.from ?? at.pos;
    if (typeof from === 'number') {
      const to = typeof at.to === 'number' ? at.to : from;
      const through = tr.mapping.slice(i);
      ranges.push([through.map(from, -1), through.map(to, 1)]);
    }
  });
  const blocks: Array<[number, number]> = [];
  for (const [a, b] of ranges) {
    const from = Math.max(0, Math.min(a, doc.content.size));
    const to = Math.max(from, Math.min(b, doc.content.size));
    const $from = doc.resolve(from);
    // A join or split changes the blocks on either side of the edit too.
    const start = Math.max(0, $from.index(0) - 1);
    const end = Math.min(doc.resolve(to).index(0) + 1, doc.childCount - 1);
    let pos = $from.posAtIndex(start, 0);
    for (let k = start; k <= end; k++) {
      const size = doc.child(k).nodeSize;
      blocks.push([pos, pos + size]);
      pos += size;
    }
  }
  return blocks;
}

export const LineSize = Extension.create({
  name: 'ovLineSize',
  addProseMirrorPlugins() {
    return [
      new Plugin<DecorationSet>({
        key: lineSizeKey,
        state: {
          init: (_, state) => lineSizes(state.doc),
          apply(tr, set) {
            if (!tr.docChanged) return set;
            // Only the blocks an edit landed in are looked at again.
            let next = set.map(tr.mapping, tr.doc);
            const seen = new Set<number>();
            for (const [from, to] of touchedBlocks(tr)) {
              if (seen.has(from)) continue;
              seen.add(from);
              next = next.remove(next.find(from, to).filter((d) => d.from >= from && d.to <= to));
              const out: Decoration[] = [];
              decorateBlock(tr.doc.nodeAt(from)!, from, out);
              next = next.add(tr.doc, out);
            }
            return next;
          },
        },
        props: {
          decorations: (state) => lineSizeKey.getState(state),
        },
      }),
    ];
  },
});
