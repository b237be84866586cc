import type { Editor } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';
import { TextSelection, type Transaction } from '@tiptap/pm/state';

import { INDENT_STEP_CM, MAX_INDENT, TEXT_BLOCKS } from '../schema/blockattrs';
import { SAFE_LINK } from '../schema/extensions';
import { changeCase } from './changecase';
import type { CaseMode, CommandArgs, CommandName } from '../host/protocol';
import { ArgumentError, registerCommands, type CommandTable } from './registry';

// Text blocks touched by the selection, with their positions.
export function selectedTextBlocks(editor: Editor): Array<{ node: PMNode; pos: number }> {
  const { from, to } = editor.state.selection;
  const out: Array<{ node: PMNode; pos: number }> = [];
  editor.state.doc.nodesBetween(from, to, (node, pos) => {
    if (TEXT_BLOCKS.includes(node.type.name)) {
      out.push({ node, pos });
      return false;
    }
    return true;
  });
  return out;
}

function setBlockAttrs(editor: Editor, attrs: (node: PMNode) => Record<string, unknown>): void {
  const tr = editor.state.tr;
  for (const { node, pos } of selectedTextBlocks(editor)) {
    tr.setNodeMarkup(pos, undefined, { ...node.attrs, ...attrs(node) });
  }
  if (tr.docChanged) editor.view.dispatch(tr);
}

function inList(editor: Editor): boolean {
  return editor.isActive('listItem');
}

function applyCase(editor: Editor, mode: CaseMode): void {
  const state = editor.state;
  let { from, to } = state.selection;
  if (from === to) {
    // No selection: the word at the caret.
    const $pos = state.selection.$from;
    const text = $pos.parent.textContent;
    const off = $pos.parentOffset;
    let a = off;
    let b = off;
    while (a > 0 && /[\p{L}\p{N}'’]/u.test(text[a - 1])) a--;
    while (b < text.length && /[\p{L}\p{N}'’]/u.test(text[b])) b++;
    if (a === b) return;
    from = $pos.start() + a;
    to = $pos.start() + b;
  }
  const tr = state.tr;
  const pieces: Array<{ from: number; to: number; node: PMNode }> = [];
  state.doc.nodesBetween(from, to, (node, pos) => {
    if (node.isText) {
      pieces.push({ from: Math.max(from, pos), to: Math.min(to, pos + node.nodeSize), node });
    }
    return true;
  });
  // Back to front so earlier positions stay valid.
  for (const p of pieces.reverse()) {
    const $p = state.doc.resolve(p.from);
    const before = $p.parent.textBetween(0, $p.parentOffset, undefined, ' ');
    const text = state.doc.textBetween(p.from, p.to);
    const next = changeCase(text, mode, before);
    if (next !== text) tr.replaceWith(p.from, p.to, state.schema.text(next, p.node.marks));
  }
  if (tr.docChanged) {
    tr.setSelection(TextSelection.create(tr.doc, tr.mapping.map(from, -1), tr.mapping.map(to)));
    editor.view.dispatch(tr);
  }
}

async function clipboard(editor: Editor, action: 'copy' | 'cut' | 'paste'): Promise<void> {
  editor.view.focus();
  if (action !== 'paste') {
    if (document.execCommand(action)) return;
    const { from, to } = editor.state.selection;
    const text = editor.state.doc.textBetween(from, to, '\n');
    await navigator.clipboard.writeText(text);
    if (action === 'cut') editor.commands.deleteSelection();
    return;
  }
  if (document.execCommand('paste')) return;
  // Without the engine's paste, read the clipboard (the program grants this to its own page).
  if (navigator.clipboard.read) {
    for (const item of await navigator.clipboard.read()) {
      if (item.types.includes('text/html')) {
        const html = await (await item.getType('text/html')).text();
        editor.view.pasteHTML(html);
        return;
      }
      if (item.types.includes('text/plain')) {
        editor.view.pasteText(await (await item.getType('text/plain')).text());
        return;
      }
    }
  }
  editor.view.pasteText(await navigator.clipboard.readText());
}

function insertPageBreak(editor: Editor): void {
  const state = editor.state;
  const $from = state.selection.$from;
  const tr: Transaction = state.tr.deleteSelection();
  const $pos = tr.doc.resolve(tr.mapping.map($from.pos));
  const top = $pos.depth >= 1 ? $pos.node(1) : null;
  if (top && $pos.depth === 1 && top.isTextblock) {
    // Cut the paragraph at the caret; its second half starts the next sheet.
    const cut = $pos.pos;
    tr.split(cut);
    const start = cut + 1;
    const node = tr.doc.nodeAt(start);
    if (node) tr.setNodeMarkup(start, undefined, { ...node.attrs, pageBreakBefore: true });
    tr.setSelection(TextSelection.create(tr.doc, start + 1));
  } else {
    // Inside a list or a table: a new empty paragraph after the whole block.
    const end = $pos.depth >= 1 ? $pos.after(1) : tr.doc.content.size;
    const para = state.schema.nodes.paragraph.create({ pageBreakBefore: true });
    tr.insert(end, para);
    tr.setSelection(TextSelection.create(tr.doc, end + 1));
  }
  editor.view.dispatch(tr.scrollIntoView());
}

function insertLink(editor: Editor, args: CommandArgs<'insertLink'>): void {
  const href = args.href.trim();
  if (!SAFE_LINK.test(href) && !/^[\w.-]+\.[a-z]{2,}/i.test(href)) {
    throw new ArgumentError('link addresses must be http, https or mailto');
  }
  const url = SAFE_LINK.test(href) ? href : `https://${href}`;
  const text = args.text || null;
  const { empty } = editor.state.selection;
  if (text || empty) {
    const content = text ?? url;
    const { from } = editor.state.selection;
    const tr = editor.state.tr.insertText(content, from, editor.state.selection.to);
    const mark = editor.schema.marks.link.create({ href: url });
    tr.addMark(from, from + content.length, mark);
    tr.removeStoredMark(editor.schema.marks.link);
    editor.view.dispatch(tr);
  } else {
    editor.chain().extendMarkRange('link').setLink({ href: url }).run();
  }
}

// Commands that run one editor command of the same meaning.
const TOGGLES: Partial<Record<CommandName, string>> = {
  bold: 'toggleBold', italic: 'toggleItalic', underline: 'toggleUnderline',
  strike: 'toggleStrike', subscript: 'toggleSubscript', superscript: 'toggleSuperscript',
  bulletList: 'toggleBulletList', orderedList: 'toggleOrderedList', undo: 'undo', redo: 'redo',
  addRowBefore: 'addRowBefore', addRowAfter: 'addRowAfter',
  addColumnBefore: 'addColumnBefore', addColumnAfter: 'addColumnAfter',
  deleteRow: 'deleteRow', deleteColumn: 'deleteColumn', deleteTable: 'deleteTable',
  mergeCells: 'mergeCells', splitCell: 'splitCell', toggleHeaderRow: 'toggleHeaderRow',
  insertHorizontalRule: 'setHorizontalRule', deleteSelection: 'deleteSelection',
};

const toggleCommands: CommandTable = Object.fromEntries(Object.entries(TOGGLES).map(([name, cmd]) => [
  name,
  (editor: Editor) => {
    (editor.commands as unknown as Record<string, () => boolean>)[cmd]();
  },
]));

registerCommands({
  ...toggleCommands,
  fontFamily: (editor, args) => {
    const v = args.value;
    if (v === null || v === '') editor.chain().unsetFontFamily().run();
    else editor.chain().setFontFamily(v.replace(/[;{}<>"]/g, '')).run();
  },
  fontSize: (editor, args) => {
    const pt = Math.round(args.pt * 2) / 2;
    editor.chain().setFontSize(`${pt}pt`).run();
  },
  color: (editor, args) => {
    const c = args.value;
    if (c) editor.chain().setColor(c).run();
    else editor.chain().unsetColor().run();
  },
  highlight: (editor, args) => {
    const c = args.value;
    if (c) editor.chain().setHighlight({ color: c }).run();
    else editor.chain().unsetHighlight().run();
  },
  clearFormat: (editor) => {
    const { from, to } = editor.state.selection;
    const tr = editor.state.tr;
    for (const mark of Object.values(editor.schema.marks)) {
      if (mark.name !== 'link') tr.removeMark(from, to, mark);
    }
    tr.setStoredMarks([]);
    for (const { node, pos } of selectedTextBlocks(editor)) {
      tr.setNodeMarkup(pos, editor.schema.nodes.paragraph, {
        pageBreakBefore: node.attrs.pageBreakBefore,
      });
    }
    editor.view.dispatch(tr);
  },
  changeCase: (editor, args) => applyCase(editor, args.mode),
  copy: (editor) => void clipboard(editor, 'copy'),
  cut: (editor) => void clipboard(editor, 'cut'),
  paste: (editor) => void clipboard(editor, 'paste'),
  indent: (editor) => {
    if (inList(editor)) editor.commands.sinkListItem('listItem');
    else setBlockAttrs(editor, (n) => ({ indent: Math.min(MAX_INDENT, (n.attrs.indent ?? 0) + 1) }));
  },
  outdent: (editor) => {
    if (inList(editor)) editor.commands.liftListItem('listItem');
    else setBlockAttrs(editor, (n) => ({ indent: Math.max(0, (n.attrs.indent ?? 0) - 1) }));
  },
  lineHeight: (editor, args) => {
    const v = args.value;
    setBlockAttrs(editor, () => ({ lineHeight: v }));
  },
  align: (editor, args) => {
    editor.commands.setTextAlign(args.value);
  },
  paragraphBorder: (editor, args) => {
    const on = args.on;
    setBlockAttrs(editor, () => ({ border: on }));
  },
  paragraphShading: (editor, args) => {
    const c = args.value;
    setBlockAttrs(editor, () => ({ shading: c }));
  },
  heading: (editor, args) => {
    const level = Math.trunc(args.level);
    const { paragraph, heading } = editor.schema.nodes;
    const tr = editor.state.tr;
    for (const { node, pos } of selectedTextBlocks(editor)) {
      if (level === 0) tr.setNodeMarkup(pos, paragraph, { ...node.attrs });
      else tr.setNodeMarkup(pos, heading, { ...node.attrs, level });
    }
    if (tr.docChanged) editor.view.dispatch(tr);
  },
  insertText: (editor, args) => {
    const text = args.text;
    if (!text) return;
    const { from, to } = editor.state.selection;
    editor.view.dispatch(editor.state.tr.insertText(text, from, to).scrollIntoView());
  },
  insertLink: insertLink,
  removeLink: (editor) => {
    editor.chain().extendMarkRange('link').unsetLink().run();
  },
  insertPageBreak: insertPageBreak,
  insertTable: (editor, args) => {
    const rows = Math.trunc(args.rows);
    const cols = Math.trunc(args.cols);
    editor.chain().insertTable({ rows, cols, withHeaderRow: false }).run();
  },
  cellColor: (editor, args) => {
    editor.commands.setCellAttribute('background', args.value);
  },
  tableBorders: (editor, args) => {
    const on = args.on;
    const $from = editor.state.selection.$from;
    for (let d = $from.depth; d > 0; d--) {
      const node = $from.node(d);
      if (node.type.name === 'table') {
        const pos = $from.before(d);
        editor.view.dispatch(editor.state.tr.setNodeMarkup(pos, undefined, { ...node.attrs, borders: on }));
        return;
      }
    }
  },
});

export { INDENT_STEP_CM };
