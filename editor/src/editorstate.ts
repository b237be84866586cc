import type { Editor } from '@tiptap/core';
import { redoDepth, undoDepth } from '@tiptap/pm/history';

import { contributeState } from './commands/registry';
import type { StateMessage } from './host/channel';
import { objectState } from './objects/model';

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

// The formatting at the caret, in the key names the program reads.
export function editorState(editor: Editor, font: DefaultFont, zoom = 1): StateMessage {
  const { state } = editor;
  const sel = state.selection;
  const ts = editor.getAttributes('textStyle');
  const block = sel.$from.parent;
  const s: StateMessage = {
    type: 'state',
    bold: editor.isActive('bold'),
    italic: editor.isActive('italic'),
    underline: editor.isActive('underline'),
    strike: editor.isActive('strike'),
    superscript: editor.isActive('superscript'),
    subscript: editor.isActive('subscript'),
    fontFamily: firstFamily(ts.fontFamily) ?? font.family,
    fontSize: toPoints(ts.fontSize) ?? font.sizePt,
    align: (block.attrs.textAlign as string | null) ?? 'left',
    heading: block.type.name === 'heading' ? Number(block.attrs.level) || 0 : 0,
    bulletList: editor.isActive('bulletList'),
    orderedList: editor.isActive('orderedList'),
    paragraphBorder: block.attrs.border === true,
    inTable: editor.isActive('table'),
    inCadre: false,
    object: objectState(editor, zoom),
    hasSelection: !sel.empty,
    // Read from the history itself: a dry run of the commands costs a transaction each.
    canUndo: undoDepth(state) > 0,
    canRedo: redoDepth(state) > 0,
  };
  if (ts.color) s.color = String(ts.color);
  if (editor.isActive('highlight')) s.highlight = String(editor.getAttributes('highlight').color ?? '#FFFF00');
  if (typeof block.attrs.lineHeight === 'number') s.lineHeight = block.attrs.lineHeight;
  const link = editor.getAttributes('link').href;
  if (typeof link === 'string' && link) s.link = link;
  contributeState(editor, s);
  return s;
}
