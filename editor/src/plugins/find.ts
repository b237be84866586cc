import { Extension, type Editor } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';
import { Plugin, PluginKey, TextSelection } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';

import { registerCommands, registerRequests } from '../commands/registry';
import type { RequestArgs } from '../host/protocol';

// Search, highlighting and replacement for the program's find panel. Matches are found once
// per request and then mapped through edits; typing never searches the document again.

export interface FindOptions {
  query: string;
  caseSensitive: boolean;
  wholeWord: boolean;
}

export interface Match {
  from: number;
  to: number;
}

interface FindState {
  opts: FindOptions | null;
  matches: Match[];
  current: number; // index into matches, -1 when none
  deco: DecorationSet;
}

export const findKey = new PluginKey<FindState>('ovFind');
const EMPTY: FindState = { opts: null, matches: [], current: -1, deco: DecorationSet.empty };

function escapeRegExp(s: string): string {
  return s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

export function buildPattern(o: FindOptions): RegExp | null {
  if (!o.query) return null;
  let src = escapeRegExp(o.query);
  if (o.wholeWord) src = `(?<![\\p{L}\\p{N}_])${src}(?![\\p{L}\\p{N}_])`;
  return new RegExp(src, o.caseSensitive ? 'gu' : 'giu');
}

// Matches inside each text block; pictures and line breaks count as one object character,
// so a match never spans them.
export function findMatches(doc: PMNode, o: FindOptions): Match[] {
  const re = buildPattern(o);
  if (!re) return [];
  const out: Match[] = [];
  doc.descendants((node, pos) => {
    if (!node.isTextblock) return true;
    let text = '';
    const starts: number[] = [];
    node.forEach((child, offset) => {
      const s = child.isText ? child.text! : '\uFFFC';
      for (let i = 0; i < s.length; i++) starts.push(pos + 1 + offset + i);
      text += s;
    });
    re.lastIndex = 0;
    for (let m = re.exec(text); m; m = re.exec(text)) {
      if (m[0].length === 0) {
        re.lastIndex++;
        continue;
      }
      out.push({ from: starts[m.index], to: starts[m.index + m[0].length - 1] + 1 });
    }
    return false;
  });
  return out;
}

function decorate(doc: PMNode, matches: Match[], current: number): DecorationSet {
  return DecorationSet.create(doc, matches.map((m, i) =>
    Decoration.inline(m.from, m.to, { class: i === current ? 'ov-find ov-find-current' : 'ov-find' })));
}

type FindArgs = RequestArgs<'find'>;
type ReplaceArgs = RequestArgs<'replace'>;

function readOptions(args: FindArgs): FindOptions {
  return {
    query: args.query,
    caseSensitive: args.caseSensitive === true,
    wholeWord: args.wholeWord === true,
  };
}

function sameOptions(a: FindOptions | null, b: FindOptions): boolean {
  return !!a && a.query === b.query && a.caseSensitive === b.caseSensitive
    && a.wholeWord === b.wholeWord;
}

function publish(editor: Editor, next: FindState, select: boolean): void {
  const tr = editor.state.tr.setMeta(findKey, next).setMeta('addToHistory', false);
  if (select && next.current >= 0) {
    const m = next.matches[next.current];
    tr.setSelection(TextSelection.create(tr.doc, m.from, m.to)).scrollIntoView();
  }
  editor.view.dispatch(tr);
}

function answer(s: FindState) {
  return { count: s.matches.length, current: s.current + 1 };
}

type Direction = 'first' | 'next' | 'previous';

function search(editor: Editor, args: FindArgs, dir: Direction) {
  const opts = readOptions(args);
  const old = findKey.getState(editor.state) ?? EMPTY;
  const fresh = !sameOptions(old.opts, opts) || dir === 'first';
  const matches = fresh ? findMatches(editor.state.doc, opts) : old.matches;
  const n = matches.length;
  let current = -1;
  if (n) {
    const caret = editor.state.selection.from;
    if (!fresh && old.current >= 0) {
      current = (old.current + (dir === 'previous' ? n - 1 : 1)) % n;
    } else if (dir === 'previous') {
      const before = matches.filter((m) => m.from < caret).length;
      current = (before - 1 + n) % n;
    } else {
      const at = matches.findIndex((m) => m.from >= caret);
      current = at < 0 ? 0 : at;
    }
  }
  const next: FindState = { opts, matches, current, deco: decorate(editor.state.doc, matches, current) };
  publish(editor, next, true);
  return answer(next);
}

function replaceCurrent(editor: Editor, args: ReplaceArgs) {
  const { replacement } = args;
  const opts = readOptions(args);
  let s = findKey.getState(editor.state) ?? EMPTY;
  if (!sameOptions(s.opts, opts) || s.current < 0) {
    search(editor, args, 'first');
    s = findKey.getState(editor.state)!;
    if (s.current < 0) return answer(s);
  }
  const m = s.matches[s.current];
  const tr = editor.state.tr.insertText(replacement, m.from, m.to);
  editor.view.dispatch(tr);
  const matches = findMatches(editor.state.doc, opts);
  const after = tr.mapping.map(m.to);
  let current = matches.findIndex((x) => x.from >= after);
  if (current < 0) current = matches.length ? 0 : -1;
  const next: FindState = { opts, matches, current, deco: decorate(editor.state.doc, matches, current) };
  publish(editor, next, true);
  return answer(next);
}

function replaceAll(editor: Editor, args: ReplaceArgs): number {
  const { replacement } = args;
  const opts = readOptions(args);
  const matches = findMatches(editor.state.doc, opts);
  if (!matches.length) return 0;
  const tr = editor.state.tr;
  for (const m of [...matches].reverse()) tr.insertText(replacement, m.from, m.to);
  editor.view.dispatch(tr);
  publish(editor, { opts, matches: [], current: -1, deco: DecorationSet.empty }, false);
  return matches.length;
}

registerRequests({
  find: (editor, args) => search(editor, args, 'first'),
  findNext: (editor, args) => search(editor, args, 'next'),
  findPrevious: (editor, args) => search(editor, args, 'previous'),
  replace: replaceCurrent,
  replaceAll,
});

registerCommands({
  findClear: (editor) => publish(editor, EMPTY, false),
});

export const FindHighlight = Extension.create({
  name: 'ovFind',
  addProseMirrorPlugins() {
    return [
      new Plugin<FindState>({
        key: findKey,
        state: {
          init: () => EMPTY,
          apply(tr, value) {
            const meta = tr.getMeta(findKey) as FindState | undefined;
            if (meta) return meta;
            if (!tr.docChanged || !value.opts) return value;
            const matches = value.matches
              .map((m) => ({ from: tr.mapping.map(m.from, 1), to: tr.mapping.map(m.to, -1) }))
              .filter((m) => m.to > m.from);
            const current = Math.min(value.current, matches.length - 1);
            return { ...value, matches, current, deco: value.deco.map(tr.mapping, tr.doc) };
          },
        },
        props: {
          decorations: (state) => findKey.getState(state)?.deco ?? DecorationSet.empty,
        },
      }),
    ];
  },
});
