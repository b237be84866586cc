import type { Editor } from '@tiptap/core';
import { redoDepth, undoDepth } from '@tiptap/pm/history';
import { NodeSelection } from '@tiptap/pm/state';

import { contributeState } from './commands/registry';

export interface DefaultFont {
  family: string;
  sizePt: number;
}

// "12pt", "16px", "1.2em" → points; unknown units give nothing.
export function toPoints(size: unknown): number | undefined {
  if (typeof size !== 'string') return undefined;
  const m = /^([\d.]+)\s*(pt|px)?$/.exec(size.trim());
  if (!m) return undefined;
  const v = parseFloat(m[1]);
  if (!Number.isFinite(v)) return undefined;
  return m[2] === 'px' ? Math.round(v * 0.75 * 10) / 10 : v;
}

export function firstFamily(css: unknown): string | undefined {
  if (typeof css !== 'string' || !css.trim()) return undefined;
  return css.split(',')[0].trim().replace(/^['"]|['"]$/g, '');
}

const PX_PER_CM = 96 / 2.54;

function widthCm(editor: Editor, pos: number, width: unknown, zoom: number): number | undefined {
  if (typeof width === 'string') {
    const cm = /^([\d.]+)cm$/.exec(width);
    if (cm) return parseFloat(cm[1]);
  }
  const dom = editor.view.nodeDOM(pos);
  if (dom instanceof HTMLElement) {
    const w = dom.getBoundingClientRect().width / (zoom || 1);
    if (w > 0) return Math.round((w / PX_PER_CM) * 100) / 100;
  }
  return undefined;
}

// The formatting at the caret, in the key names the program reads.
export function editorState(editor: Editor, font: DefaultFont, zoom = 1): Record<string, unknown> {
  const { state } = editor;
  const sel = state.selection;
  const s: Record<string, unknown> = { type: 'state' };
  for (const m of ['bold', 'italic', 'underline', 'strike', 'superscript', 'subscript']) {
    s[m] = editor.isActive(m);
  }
  const ts = editor.getAttributes('textStyle');
  s.fontFamily = firstFamily(ts.fontFamily) ?? font.family;
  s.fontSize = toPoints(ts.fontSize) ?? font.sizePt;
  if (ts.color) s.color = String(ts.color);
  const hl = editor.getAttributes('highlight');
  if (editor.isActive('highlight')) s.highlight = String(hl.color ?? '#FFFF00');
  const block = sel.$from.parent;
  s.align = (block.attrs.textAlign as string | null) ?? 'left';
  s.heading = block.type.name === 'heading' ? Number(block.attrs.level) || 0 : 0;
  if (typeof block.attrs.lineHeight === 'number') s.lineHeight = block.attrs.lineHeight;
  s.bulletList = editor.isActive('bulletList');
  s.orderedList = editor.isActive('orderedList');
  s.paragraphBorder = block.attrs.border === true;
  s.inTable = editor.isActive('table');
  const onImage = sel instanceof NodeSelection && sel.node.type.name === 'image';
  s.onImage = onImage;
  s.onMath = false;
  s.onShape = false;
  s.onArtText = false;
  s.inCadre = false;
  if (onImage) {
    const node = (sel as NodeSelection).node;
    s.objectWrap = node.attrs.wrap ?? 'inline';
    const cm = widthCm(editor, sel.from, node.attrs.width, zoom);
    if (cm !== undefined) s.objectWidthCm = cm;
  }
  const link = editor.getAttributes('link').href;
  if (typeof link === 'string' && link) s.link = link;
  s.hasSelection = !sel.empty;
  // Read from the history itself: a dry run of the commands costs a transaction each.
  s.canUndo = undoDepth(state) > 0;
  s.canRedo = redoDepth(state) > 0;
  contributeState(editor, s);
  return s;
}
