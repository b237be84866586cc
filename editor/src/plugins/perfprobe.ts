import type { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';

import { ArgumentError, argNumber, argOneOf } from '../commands/registry';
import type { RequestArgs } from '../host/protocol';
import type { Layout } from '../layout/paginate';

// Measurements for benchmarks and tests; the program itself never sends these.

export interface ProbeTarget {
  readonly editor: Editor;
  readonly paginator: { current(): Layout | null };
  readonly pageView: { zoom: number; readingMode: boolean };
  afterLayout(): Promise<void>;
}

// Resolves once the frame that follows has been produced: rAF runs before painting, the message
// posted from it is handled after.
function nextPaint(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => {
    afterThisFrame().then(resolve);
  }));
}

// From inside a frame (a rAF callback or its microtasks): resolves once that frame has been drawn.
function afterThisFrame(): Promise<void> {
  return new Promise((resolve) => {
    const ch = new MessageChannel();
    ch.port1.onmessage = () => resolve();
    ch.port2.postMessage(0);
  });
}

// Resolves at the start of the next frame, before it is drawn.
function frameStart(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => resolve()));
}

function caretFor(editor: Editor, where: 'end' | 'middle'): number {
  const doc = editor.state.doc;
  const blocks: number[] = [];
  doc.descendants((node, pos) => {
    if (node.isTextblock) {
      blocks.push(pos + node.nodeSize - 1);
      return false;
    }
    return true;
  });
  if (!blocks.length) return 1;
  return where === 'end' ? blocks[blocks.length - 1] : blocks[Math.floor(blocks.length / 2)];
}

function typeKey(editor: Editor, ch: string): void {
  const view = editor.view;
  const { from, to } = view.state.selection;
  // Input rules and the other text-input handlers see the key as they would from the keyboard.
  const deflt = () => view.state.tr.insertText(ch, from, to);
  const handled = view.someProp('handleTextInput', (f) => f(view, from, to, ch, deflt));
  if (!handled) view.dispatch(view.state.tr.insertText(ch, from, to));
}

export async function perfProbe(app: ProbeTarget, args: RequestArgs<'perfProbe'>): Promise<unknown> {
  if (args.action === 'layoutInfo') {
    await app.afterLayout();
    const layout = app.paginator.current();
    return {
      pages: layout?.pages ?? 1,
      blocks: app.editor.state.doc.childCount,
      sheets: document.querySelectorAll('.ov-sheet').length,
      spacers: document.querySelectorAll('.ov-page-gap').length,
      zoom: app.pageView.zoom,
      readingMode: app.pageView.readingMode,
    };
  }
  // Typing needs where and how many; 'caret' types where the selection already is.
  const where = argOneOf(args, 'where', ['end', 'middle', 'caret']);
  // 'afterPaint': each key right after the previous key's frame, so it also waits for the next
  // frame to begin. 'frameStart': each key as a frame begins, so the time is that frame's own
  // work: the key, the repagination, style, layout and paint.
  const at = args.at ?? 'afterPaint';
  const keys = Math.trunc(argNumber(args, 'keys'));
  if (!app.editor.state.doc.childCount) throw new ArgumentError('empty document');
  const view = app.editor.view;
  if (where !== 'caret') {
    const caret = TextSelection.create(view.state.doc, caretFor(app.editor, where));
    view.dispatch(view.state.tr.setSelection(caret));
  }
  await app.afterLayout();
  await nextPaint();
  const text = 'Lorem ipsum dolor sit amet ';
  const keyToPaintMs: number[] = [];
  // The page's own share of each key: the edit, the state message and the repagination.
  const scriptMs: number[] = [];
  const round = (v: number) => Math.round(v * 1000) / 1000;
  for (let i = 0; i < keys; i++) {
    if (at === 'frameStart') await frameStart();
    const t0 = performance.now();
    typeKey(app.editor, text[i % text.length]);
    await app.afterLayout();
    scriptMs.push(round(performance.now() - t0));
    await (at === 'frameStart' ? afterThisFrame() : nextPaint());
    keyToPaintMs.push(round(performance.now() - t0));
  }
  return { keyToPaintMs, scriptMs, pages: app.paginator.current()?.pages ?? 1 };
}
