import { Node, type Editor } from '@tiptap/core';
import { toggleMark } from '@tiptap/pm/commands';
import { redo, undo } from '@tiptap/pm/history';
import { keymap } from '@tiptap/pm/keymap';
import type { Node as PMNode, Schema } from '@tiptap/pm/model';
import { EditorState, Selection, type Command, type Transaction } from '@tiptap/pm/state';
import { StepMap } from '@tiptap/pm/transform';
import { EditorView, type NodeView } from '@tiptap/pm/view';

// Footnotes and endnotes: a character of the text (its number) that carries the note's text.
// The page's HTML writes one as <span data-ov-footnote="foot">note text</span>; LibreOffice's
// HTML as an anchor in the text and the note's body in a <div> at the end, which is what it is
// given back on saving.

export type NoteKind = 'foot' | 'end';

export const NOTE_ATTR = 'data-ov-footnote';

function kindOf(value: string | null): NoteKind {
  return value === 'end' ? 'end' : 'foot';
}

// The number shown for the n-th note of a kind (1-based): endnotes count in small roman
// numerals, as LibreOffice and Word number them by default.
export function noteLabel(kind: NoteKind, n: number): string {
  if (kind === 'foot') return String(n);
  const digits: Array<[number, string]> = [
    [1000, 'm'], [900, 'cm'], [500, 'd'], [400, 'cd'], [100, 'c'], [90, 'xc'],
    [50, 'l'], [40, 'xl'], [10, 'x'], [9, 'ix'], [5, 'v'], [4, 'iv'], [1, 'i'],
  ];
  let out = '';
  let rest = n;
  for (const [value, text] of digits) {
    while (rest >= value) {
      out += text;
      rest -= value;
    }
  }
  return out;
}

// The number of the note at `pos`, counted in document order among notes of its kind.
export function noteNumberAt(doc: PMNode, pos: number): number {
  const kind = doc.nodeAt(pos)?.attrs.kind;
  let n = 0;
  doc.nodesBetween(0, pos + 1, (node, at) => {
    if (node.type.name === 'footnote' && node.attrs.kind === kind && at <= pos) n++;
    return node.type.name !== 'footnote';
  });
  return n;
}

// The document as plain text: each note's number where it stands, the notes after the text
// (footnotes, then endnotes), one a line after its number, as word processors save notes.
export function plainText(editor: Editor): string {
  const notes: Record<NoteKind, string[]> = { foot: [], end: [] };
  const text = editor.getText({
    blockSeparator: '\n',
    textSerializers: {
      footnote: ({ node }) => {
        const kind = kindOf(node.attrs.kind);
        const label = noteLabel(kind, notes[kind].length + 1);
        notes[kind].push(`${label} ${node.textBetween(0, node.content.size, undefined, ' ')}`);
        return label;
      },
    },
  });
  const all = [...notes.foot, ...notes.end];
  return all.length ? `${text}\n\n${all.join('\n')}` : text;
}

// --- LibreOffice's HTML -----------------------------------------------------------------------

const ANCHOR_HREF = /^#sd(foot|end)note(\d+)sym$/i;
const SYMBOL_HREF = /^#sd(foot|end)note\d+anc$/i;
const NOTE_BODY = 'div[id^="sdfootnote"], div[id^="sdendnote"]';
const NOTE_BLOCKS = 'p, h1, h2, h3, h4, h5, h6, li, td, th';

// White space and line breaks at one end of a note's content.
function trimEdge(root: DocumentFragment, fromStart: boolean): void {
  for (;;) {
    const walker = root.ownerDocument.createTreeWalker(root, 1 | 4 /* elements, text */);
    const nodes: globalThis.Node[] = [];
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      if (n.nodeType === 3 || (n as Element).localName === 'br') nodes.push(n);
    }
    const edge = fromStart ? nodes[0] : nodes[nodes.length - 1];
    if (!edge) return;
    if (edge.nodeType !== 3) {
      edge.parentNode!.removeChild(edge);
      continue;
    }
    const text = edge.nodeValue ?? '';
    const trimmed = fromStart ? text.replace(/^\s+/, '') : text.replace(/\s+$/, '');
    if (trimmed) {
      edge.nodeValue = trimmed;
      return;
    }
    edge.parentNode!.removeChild(edge);
  }
}

// A note body's text as inline content: its number dropped, one line per paragraph.
function noteContent(body: Element): DocumentFragment {
  const doc = body.ownerDocument;
  const out = doc.createDocumentFragment();
  body.querySelectorAll('a[href]').forEach((a) => {
    const symbol = SYMBOL_HREF.test(a.getAttribute('href')!.trim())
      || /\bsd(foot|end)notesym/i.test(a.className);
    if (symbol) a.remove();
  });
  const blocks = Array.from(body.querySelectorAll(NOTE_BLOCKS))
    .filter((b) => !b.parentElement?.closest(NOTE_BLOCKS));
  for (const block of blocks.length ? blocks : [body]) {
    if (out.childNodes.length) out.append(doc.createElement('br'));
    if (/^(p|h\d|li)$/.test(block.localName)) out.append(...Array.from(block.childNodes));
    else out.append(block.textContent ?? '');
  }
  trimEdge(out, true);
  trimEdge(out, false);
  return out;
}

// LibreOffice's note anchors whose body is in the document become the page's notes, and the
// bodies leave the end of the document. An anchor without its body stays a plain link.
export function readOfficeNotes(root: ParentNode): void {
  const doc = (root as globalThis.Node).ownerDocument ?? (root as Document);
  const bodies = new Map<string, Element>();
  root.querySelectorAll(NOTE_BODY).forEach((b) => {
    if (!bodies.has(b.id)) bodies.set(b.id, b);
  });
  if (!bodies.size) return;
  const used = new Set<Element>();
  for (const a of Array.from(root.querySelectorAll('a[href]'))) {
    const m = ANCHOR_HREF.exec(a.getAttribute('href')!.trim());
    if (!m || !/\bsd(foot|end)noteanc/i.test(a.className) || a.closest(NOTE_BODY)) continue;
    const kind = kindOf(m[1].toLowerCase());
    const body = bodies.get(`sd${m[1].toLowerCase()}note${m[2]}`);
    if (!body || used.has(body)) continue;
    const note = doc.createElement('span');
    note.setAttribute(NOTE_ATTR, kind);
    note.append(noteContent(body));
    a.replaceWith(note);
    used.add(body);
  }
  for (const body of used) body.remove();
}

// The page's notes in the form LibreOffice's HTML import makes real notes of: each anchor
// numbered in document order, the bodies at the end of the body.
export function writeOfficeNotes(body: HTMLElement): void {
  const doc = body.ownerDocument;
  const count: Record<NoteKind, number> = { foot: 0, end: 0 };
  const bodies: HTMLElement[] = [];
  // Anchors that came without their note stay for the converter's pipeline to clean; the
  // page's notes take other names, so that no such anchor finds a body.
  const taken = new Set<string>();
  body.querySelectorAll('a[href]').forEach((a) => {
    const m = ANCHOR_HREF.exec(a.getAttribute('href')!.trim());
    if (m) taken.add(`sd${m[1].toLowerCase()}note${m[2]}`);
  });
  const nextId = (kind: NoteKind): string => {
    let n = 1;
    while (taken.has(`sd${kind}note${n}`)) n++;
    taken.add(`sd${kind}note${n}`);
    return `sd${kind}note${n}`;
  };
  for (const note of Array.from(body.querySelectorAll(`span[${NOTE_ATTR}]`))) {
    const kind = kindOf(note.getAttribute(NOTE_ATTR));
    const id = nextId(kind);
    const label = noteLabel(kind, ++count[kind]);
    const anchor = doc.createElement('a');
    anchor.className = `sd${kind}noteanc`;
    anchor.setAttribute('name', `${id}anc`);
    anchor.setAttribute('href', `#${id}sym`);
    anchor.append(doc.createElement('sup'));
    anchor.firstChild!.textContent = label;
    const symbol = doc.createElement('a');
    symbol.className = `sd${kind}notesym`;
    symbol.setAttribute('name', `${id}sym`);
    symbol.setAttribute('href', `#${id}anc`);
    symbol.textContent = label;
    const p = doc.createElement('p');
    // The class gives the note LibreOffice's note paragraph style.
    p.className = `sd${kind}note`;
    p.append(symbol, ...Array.from(note.childNodes));
    const div = doc.createElement('div');
    div.id = id;
    div.append(p);
    bodies.push(div);
    note.replaceWith(anchor);
  }
  body.append(...bodies);
}

// --- the node and its view --------------------------------------------------------------------

// The note's own little editor, shown under its number while the number is selected: every
// change made there is a change of the document (undo included).
class NoteView implements NodeView {
  readonly dom: HTMLElement;
  private inner: EditorView | null = null;

  constructor(
    private node: PMNode,
    private readonly outer: EditorView,
    private readonly getPos: () => number | undefined,
  ) {
    this.dom = document.createElement('span');
    this.dom.className = 'ov-footnote';
    this.dom.setAttribute(NOTE_ATTR, node.attrs.kind);
    this.dom.title = node.textContent;
    // A click on the number selects the note (the outer editor does that first): its text
    // then takes the keys, the caret at its end.
    this.dom.addEventListener('click', (event) => {
      const inner = this.inner;
      if (!inner || inner.dom.contains(event.target as globalThis.Node)) return;
      inner.dispatch(inner.state.tr.setSelection(Selection.atEnd(inner.state.doc)));
      inner.focus();
    });
  }

  selectNode(): void {
    this.dom.classList.add('ProseMirror-selectednode');
    if (!this.inner) this.open();
  }

  deselectNode(): void {
    this.dom.classList.remove('ProseMirror-selectednode');
    if (this.inner) this.close();
  }

  private open(): void {
    const box = document.createElement('span');
    box.className = 'ov-footnote-box';
    const pos = this.getPos();
    if (pos !== undefined) {
      const n = noteNumberAt(this.outer.state.doc, pos);
      box.setAttribute('data-number', noteLabel(this.node.attrs.kind, n));
    }
    this.dom.append(box);
    this.dom.classList.add('ov-open');
    const schema = this.node.type.schema;
    this.inner = new EditorView(box, {
      state: EditorState.create({ doc: this.node, plugins: [keymap(this.keys(schema))] }),
      dispatchTransaction: (tr) => this.dispatchInner(tr),
      editable: () => this.outer.editable,
      handleDOMEvents: {
        mousedown: () => {
          // A click in the box while the text has the focus moves the focus into the note.
          if (this.inner && this.outer.hasFocus()) this.inner.focus();
          return false;
        },
      },
    });
  }

  private close(): void {
    this.inner?.destroy();
    this.inner = null;
    this.dom.querySelector('.ov-footnote-box')?.remove();
    this.dom.classList.remove('ov-open');
  }

  private keys(schema: Schema): Record<string, Command> {
    const outerCommand = (cmd: Command): Command => () => cmd(this.outer.state, this.outer.dispatch);
    const leave: Command = () => {
      const pos = this.getPos();
      if (pos === undefined) return false;
      const { tr } = this.outer.state;
      this.outer.dispatch(tr.setSelection(Selection.near(tr.doc.resolve(pos + this.node.nodeSize), 1)));
      this.outer.focus();
      return true;
    };
    const keys: Record<string, Command> = {
      'Mod-z': outerCommand(undo),
      'Mod-y': outerCommand(redo),
      'Shift-Mod-z': outerCommand(redo),
      Escape: leave,
      Enter: leave,
    };
    const hardBreak = schema.nodes.hardBreak;
    if (hardBreak) {
      keys['Shift-Enter'] = (state, dispatch) => {
        dispatch?.(state.tr.replaceSelectionWith(hardBreak.create()).scrollIntoView());
        return true;
      };
    }
    for (const [key, mark] of [['Mod-b', 'bold'], ['Mod-i', 'italic'], ['Mod-u', 'underline']]) {
      if (schema.marks[mark]) keys[key] = toggleMark(schema.marks[mark]);
    }
    return keys;
  }

  private dispatchInner(tr: Transaction): void {
    if (!this.inner) return;
    const { state, transactions } = this.inner.state.applyTransaction(tr);
    this.inner.updateState(state);
    const pos = this.getPos();
    if (tr.getMeta('fromOutside') || pos === undefined) return;
    const outerTr = this.outer.state.tr;
    const offset = StepMap.offset(pos + 1);
    for (const t of transactions) {
      for (const step of t.steps) {
        const mapped = step.map(offset);
        if (mapped) outerTr.step(mapped);
      }
    }
    if (outerTr.docChanged) this.outer.dispatch(outerTr);
  }

  update(node: PMNode): boolean {
    if (!node.sameMarkup(this.node)) return false;
    this.node = node;
    this.dom.title = node.textContent;
    if (this.inner) {
      const state = this.inner.state;
      const start = node.content.findDiffStart(state.doc.content);
      if (start != null) {
        let { a: endA, b: endB } = node.content.findDiffEnd(state.doc.content)!;
        const overlap = start - Math.min(endA, endB);
        if (overlap > 0) {
          endA += overlap;
          endB += overlap;
        }
        const tr = state.tr.replace(start, endB, node.slice(start, endA));
        this.inner.dispatch(tr.setMeta('fromOutside', true));
      }
    }
    return true;
  }

  destroy(): void {
    if (this.inner) this.close();
  }

  stopEvent(event: Event): boolean {
    return !!this.inner && this.inner.dom.contains(event.target as globalThis.Node);
  }

  ignoreMutation(): boolean {
    return true;
  }
}

export const Footnote = Node.create({
  name: 'footnote',
  group: 'inline',
  inline: true,
  atom: true,
  selectable: true,
  content: '(text | hardBreak)*',

  addAttributes() {
    return {
      kind: {
        default: 'foot',
        parseHTML: (el) => kindOf(el.getAttribute(NOTE_ATTR)),
        renderHTML: () => ({}),
      },
    };
  },

  parseHTML() {
    // Before the text style's span.
    return [{ tag: `span[${NOTE_ATTR}]`, priority: 100 }];
  },

  renderHTML({ node }) {
    return ['span', { [NOTE_ATTR]: node.attrs.kind }, 0];
  },

  addNodeView() {
    return ({ node, view, getPos }) => new NoteView(node, view, getPos as () => number | undefined);
  },
});
