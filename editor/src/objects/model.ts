import type { Editor } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';
import { NodeSelection } from '@tiptap/pm/state';

import { ArgumentError, registerCommands } from '../commands/registry';
import type { ObjectState } from '../host/channel';
import { isFloating, isWrapMode, roundOffset, type SharedAttr, type WrapMode } from './attributes';

// One model for every object that sits in the text and may float: pictures today, equations,
// shapes and OrvelArt later. A kind registers its node type and which of the shared attributes
// (width, wrap, position, stacking) it has; the commands below and the state's "object" then
// work for it without knowing it. Position and stacking only apply while the object floats.

export interface ObjectKind {
  // The name the program reads in the state's "object".
  readonly kind: string;
  readonly nodeType: string;
  readonly shared: readonly SharedAttr[];
  // The width as laid out, in cm; undefined while it cannot be known.
  widthCm?(editor: Editor, pos: number, node: PMNode, zoom: number): number | undefined;
  // Members of its own in the state's "object".
  state?(node: PMNode): Record<string, unknown>;
}

export interface SelectedObject {
  readonly kind: ObjectKind;
  readonly node: PMNode;
  readonly pos: number;
}

const kinds = new Map<string, ObjectKind>();

export function registerObjectKind(kind: ObjectKind): void {
  kinds.set(kind.nodeType, kind);
}

export function objectKindOf(node: PMNode): ObjectKind | undefined {
  return kinds.get(node.type.name);
}

export function selectedObject(editor: Editor): SelectedObject | null {
  const sel = editor.state.selection;
  if (!(sel instanceof NodeSelection)) return null;
  const kind = objectKindOf(sel.node);
  return kind ? { kind, node: sel.node, pos: sel.from } : null;
}

function requireObject(editor: Editor, attr: SharedAttr): SelectedObject {
  const obj = selectedObject(editor);
  if (!obj) throw new ArgumentError('no object is selected');
  if (!obj.kind.shared.includes(attr)) throw new ArgumentError(`a ${obj.kind.kind} has no ${attr}`);
  return obj;
}

function setObjectAttrs(editor: Editor, obj: SelectedObject, attrs: Record<string, unknown>): void {
  const tr = editor.state.tr.setNodeMarkup(obj.pos, undefined, { ...obj.node.attrs, ...attrs });
  tr.setSelection(NodeSelection.create(tr.doc, obj.pos));
  editor.view.dispatch(tr);
}

const PX_PER_CM = 96 / 2.54;

// A width set in cm is taken as it is; any other is measured on screen, at zoom 1.
export function renderedWidthCm(editor: Editor, pos: number, node: PMNode, zoom: number): number | undefined {
  const width: unknown = node.attrs.width;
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

// The state's "object": null unless an object of a registered kind is selected.
export function objectState(editor: Editor, zoom: number): ObjectState | null {
  const obj = selectedObject(editor);
  if (!obj) return null;
  const { kind, node, pos } = obj;
  const wrap: WrapMode = isWrapMode(node.attrs.wrap) ? node.attrs.wrap : 'inline';
  const cm = kind.widthCm?.(editor, pos, node, zoom);
  // A kind's own members never replace the shared ones.
  return {
    ...kind.state?.(node),
    kind: kind.kind,
    wrap,
    ...(cm === undefined ? {} : { widthCm: cm }),
    x: Number(node.attrs.x) || 0,
    y: Number(node.attrs.y) || 0,
    z: Math.trunc(Number(node.attrs.z) || 0),
  };
}

function stackingRange(editor: Editor): { min: number; max: number } {
  let max = 0;
  let min = Infinity;
  editor.state.doc.descendants((n) => {
    if (objectKindOf(n)?.shared.includes('z')) {
      max = Math.max(max, n.attrs.z ?? 0);
      min = Math.min(min, n.attrs.z ?? 0);
    }
  });
  return { min, max };
}

registerCommands({
  imageWidth: (editor, { percent }) => {
    setObjectAttrs(editor, requireObject(editor, 'width'), { width: `${Math.round(percent)}%` });
  },
  imageWidthCm: (editor, { cm }) => {
    const obj = requireObject(editor, 'width');
    if (cm <= 0) throw new ArgumentError('argument "cm" must be greater than 0');
    setObjectAttrs(editor, obj, { width: `${Math.round(Math.min(cm, 100) * 100) / 100}cm` });
  },
  // An inline object aligns its paragraph; a square-wrapped one also moves to that side (the
  // centre has no square wrap, so it comes back into the line).
  imageAlign: (editor, { value }) => {
    const obj = selectedObject(editor);
    if (!obj) throw new ArgumentError('no object is selected');
    const tr = editor.state.tr;
    const wrap = obj.node.attrs.wrap;
    if (wrap === 'squareLeft' || wrap === 'squareRight') {
      const next = value === 'left' ? 'squareLeft' : value === 'right' ? 'squareRight' : 'inline';
      tr.setNodeMarkup(obj.pos, undefined, { ...obj.node.attrs, wrap: next });
    }
    const $pos = tr.doc.resolve(obj.pos);
    const para = $pos.parent;
    if (para.isTextblock) tr.setNodeMarkup($pos.before(), undefined, { ...para.attrs, textAlign: value });
    if (!tr.docChanged) return;
    tr.setSelection(NodeSelection.create(tr.doc, obj.pos));
    editor.view.dispatch(tr);
  },
  objectWrap: (editor, { mode }) => {
    const obj = requireObject(editor, 'wrap');
    const z = obj.node.attrs.z;
    const free = mode === 'front' || mode === 'behind';
    setObjectAttrs(editor, obj, z === undefined ? { wrap: mode } : { wrap: mode, z: free ? Math.max(1, z) : z });
  },
  objectOrder: (editor, { op }) => {
    const obj = requireObject(editor, 'z');
    const { min, max } = stackingRange(editor);
    const z = obj.node.attrs.z ?? 0;
    const next = op === 'forward' ? z + 1 : op === 'backward' ? Math.max(0, z - 1)
      : op === 'toFront' ? max + 1 : Math.max(0, min - 1);
    setObjectAttrs(editor, obj, { z: next });
  },
  objectPosition: (editor, { x, y }) => {
    const obj = requireObject(editor, 'position');
    if (!isFloating(obj.node.attrs.wrap)) throw new ArgumentError('an object in the line has no position');
    // Kept as the saved HTML will say, so the state shows what a reload gives.
    setObjectAttrs(editor, obj, { x: roundOffset(x), y: roundOffset(y) });
  },
});
